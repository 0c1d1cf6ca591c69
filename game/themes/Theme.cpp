#include "game/themes/Theme.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

namespace Zentrova::Torvella::Themes {

namespace {

// Theme colours are plain sRGB: anything outside 0..1 is a typo, not HDR.
glm::vec4 ReadColor(const Engine::JsonReader& r, std::string_view key) {
    glm::vec4 c = r.Color(key);
    for (int i = 0; i < 4; ++i)
        if (!(c[i] >= 0.0f && c[i] <= 1.0f))
            r.Fail(key, "a colour with every channel in 0..1",
                   Engine::JsonReader::Describe(r.json()[std::string(key)]));
    return c;
}

glm::vec4 ReadColor(const Engine::JsonReader& r, std::string_view key, const glm::vec4& def) {
    return r.Has(key) ? ReadColor(r, key) : def;
}

std::vector<std::string> ReadNames(const Engine::JsonReader& r, std::string_view key, bool required) {
    std::vector<std::string> out;
    if (!required && !r.Has(key)) return out;
    for (const Engine::JsonReader& e : r.Array(key)) {
        if (!e.json().is_string() || e.AsString().empty()) e.FailHere("a template name");
        out.push_back(e.AsString());
    }
    return out;
}

}  // namespace

const std::shared_ptr<Engine::Material>& Theme::PlatformMaterial(int variant) const {
    if (platformMaterials.empty()) return platformMaterial;
    int n = static_cast<int>(platformMaterials.size());
    int i = ((variant % n) + n) % n;
    return platformMaterials[static_cast<size_t>(i)];
}

std::optional<glm::vec4> Theme::NamedColor(std::string_view colorName) const {
    struct Field {
        std::string_view name;
        const glm::vec4 Theme::*member;
    };
    static constexpr Field kFields[] = {
        {"fogColor", &Theme::fogColor},
        {"scoreCounterColor", &Theme::scoreCounterColor},
        {"scoreCounterShadowColor", &Theme::scoreCounterShadowColor},
        {"levelCompleteColor", &Theme::levelCompleteColor},
        {"levelIncompleteColor", &Theme::levelIncompleteColor},
        {"Color1", &Theme::Color1},
        {"Color2", &Theme::Color2},
        {"Color3", &Theme::Color3},
        {"PlatformColor1", &Theme::PlatformColor1},
        {"PlatformColor2", &Theme::PlatformColor2},
        {"skyHorizonColor", &Theme::skyHorizonColor},
    };
    for (const Field& f : kFields)
        if (f.name == colorName) return this->*(f.member);
    for (const auto& [key, value] : palette)
        if (key == colorName) return value;
    return std::nullopt;
}

void Theme::RefreshMaterials() const {
    if (skybox) {
        skybox->SetColor("_TopColor", Color1);
        skybox->SetColor("_HorizonColor", skyHorizonColor);
        skybox->SetColor("_BottomColor", Color3);
    }
    if (spriteGradientMaterial) {
        spriteGradientMaterial->SetColor("_TopColor", Color2);
        spriteGradientMaterial->SetColor("_BottomColor", Color3);
    }
    if (platformMaterial) {
        platformMaterial->SetColor("_Color1", PlatformColor1);
        platformMaterial->SetColor("_Color2", PlatformColor2);
    }
    for (size_t i = 0; i < platformVariants.size() && i + 1 < platformMaterials.size(); ++i) {
        const auto& [first, second] = platformVariants[i];
        platformMaterials[i + 1]->SetColor("_Color1", NamedColor(first).value_or(PlatformColor1));
        platformMaterials[i + 1]->SetColor("_Color2", NamedColor(second).value_or(PlatformColor2));
    }
}

void Theme::ApplyTo(Engine::RenderSettings& settings) const {
    // Without a sky material the gradient falls back to the plain settings,
    // kept in the theme's colours so the sky still matches the fog.
    settings.skybox = skybox;
    settings.skyTopColor = Color1;
    settings.skyHorizonColor = skyHorizonColor;
    settings.skyBottomColor = Color3;
    settings.fogColor = fogColor;
    settings.lightDirection = lighting.lightDirection;
    settings.lightColor = lighting.lightColor;
    settings.lightIntensity = lighting.lightIntensity;
    settings.rimStrength = lighting.rimStrength;
    settings.ambientSkyColor = lighting.ambientSkyColor;
    settings.ambientGroundColor = lighting.ambientGroundColor;
}

std::shared_ptr<Theme> Theme::FromJson(const Engine::JsonReader& r) {
    if (!r.json().is_object()) r.FailHere("a theme object");
    auto t = std::make_shared<Theme>();
    t->ID = r.Int("ID");
    if (t->ID < 0) r.Fail("ID", "a theme id of 0 or more", std::to_string(t->ID));
    t->name = r.String("name");
    if (t->name.empty()) r.Fail("name", "a theme name", "an empty text");
    t->preview = r.String("preview", "");

    t->Color1 = ReadColor(r, "Color1");
    t->Color2 = ReadColor(r, "Color2");
    t->Color3 = ReadColor(r, "Color3");
    t->fogColor = ReadColor(r, "fogColor");
    t->skyHorizonColor = ReadColor(r, "skyHorizonColor", t->fogColor);
    t->PlatformColor1 = ReadColor(r, "PlatformColor1");
    t->PlatformColor2 = ReadColor(r, "PlatformColor2");
    t->scoreCounterColor = ReadColor(r, "scoreCounterColor");
    t->scoreCounterShadowColor = ReadColor(r, "scoreCounterShadowColor");
    t->levelCompleteColor = ReadColor(r, "levelCompleteColor");
    // The level select colours unfinished levels with it: every theme says how.
    t->levelIncompleteColor = ReadColor(r, "levelIncompleteColor");
    t->DiffusePlatformTexture = r.String("DiffusePlatformTexture", "");

    // A theme without blocks cannot build a tower: refuse it here rather than
    // at the first run.
    t->stackObjects = ReadNames(r, "stackObjects", true);
    if (t->stackObjects.empty()) r.Fail("stackObjects", "at least one block template", "an empty list");
    t->leftStackObjects = ReadNames(r, "leftStackObjects", false);
    t->rightStackObjects = ReadNames(r, "rightStackObjects", false);
    t->environmentObjects = ReadNames(r, "environmentObjects", false);
    t->cameraObjects = ReadNames(r, "cameraObjects", false);

    if (auto pal = r.OptionalChild("palette"))
        for (const auto& [key, value] : pal->Members()) t->palette.emplace_back(key, ReadColor(*pal, key));

    if (auto light = r.OptionalChild("lighting")) {
        ThemeLighting& l = t->lighting;
        glm::vec3 dir = light->Vec3("lightDirection", l.lightDirection);
        if (!(glm::length(dir) > 1e-4f)) light->Fail("lightDirection", "a direction that is not zero", "a zero vector");
        l.lightDirection = glm::normalize(dir);
        l.lightColor = ReadColor(*light, "lightColor", l.lightColor);
        l.lightIntensity = light->Float("lightIntensity", l.lightIntensity);
        if (!(l.lightIntensity >= 0.0f))
            light->Fail("lightIntensity", "a number of 0 or more", std::to_string(l.lightIntensity));
        l.rimStrength = light->Float("rimStrength", l.rimStrength);
        l.ambientSkyColor = ReadColor(*light, "ambientSkyColor", l.ambientSkyColor);
        l.ambientGroundColor = ReadColor(*light, "ambientGroundColor", l.ambientGroundColor);
    }

    // Materials belong to the theme, named after it for the logs.
    if (r.Has("skybox") && !r.json()["skybox"].is_null()) {
        Engine::JsonReader sky = r.Child("skybox");
        t->skybox = Engine::Material::Create(Engine::ShaderKind::Sky, sky.String("name", t->name + " Sky"));
    }
    if (r.Has("spriteGradientMaterial") && !r.json()["spriteGradientMaterial"].is_null()) {
        Engine::JsonReader grad = r.Child("spriteGradientMaterial");
        t->spriteGradientMaterial =
            Engine::Material::Create(Engine::ShaderKind::Unlit, grad.String("name", t->name + " Gradient"));
    }

    Engine::JsonReader block = r.Child("platformMaterial");
    t->platformMaterial = Engine::Material::Create(Engine::ShaderKind::Lit, block.String("name", t->name + " Blocks"));
    float pattern = block.Float("pattern", 0.35f);
    if (!(pattern >= 0.0f && pattern <= 1.0f))
        block.Fail("pattern", "a pattern strength in 0..1", std::to_string(pattern));
    t->platformMaterial->SetFloat("_Pattern", pattern);
    t->platformMaterials.push_back(t->platformMaterial);
    if (block.Has("variants")) {
        for (const Engine::JsonReader& v : block.Array("variants")) {
            if (!v.json().is_array() || v.json().size() != 2) v.FailHere("a pair of theme colour names");
            std::vector<Engine::JsonReader> pair = v.Elements();
            for (const Engine::JsonReader& e : pair)
                if (!e.json().is_string() || !t->NamedColor(e.AsString()))
                    e.FailHere("the name of a theme colour or palette entry");
            t->platformVariants.emplace_back(pair[0].AsString(), pair[1].AsString());
            auto m = Engine::Material::Create(Engine::ShaderKind::Lit, t->platformMaterial->name() + " " +
                                                                           std::to_string(t->platformMaterials.size()));
            m->SetFloat("_Pattern", pattern);
            t->platformMaterials.push_back(std::move(m));
        }
    }

    if (auto u = r.OptionalChild("unlockRequirements")) {
        UnlockRequirements& q = t->unlockRequirements;
        q.UnlockRequirement = u->Bool("UnlockRequirement", false);
        q.StatisticInt = u->Int("StatisticInt", 0);
        q.Statistic = u->String("Statistic", "");
        q.Value = u->Int("Value", 0);
        q.UnlockDescription1 = u->String("UnlockDescription1", "");
        q.UnlockDescription2 = u->String("UnlockDescription2", "");
    }

    t->RefreshMaterials();
    return t;
}

std::shared_ptr<Theme> Theme::Load(const std::string& relative) {
    nlohmann::json j = Engine::Content::Load(relative);
    return FromJson(Engine::JsonReader(j, "content/" + relative));
}

std::shared_ptr<Theme> Theme::Fallback() {
    auto t = std::make_shared<Theme>();
    t->name = "Fallback";
    t->Color1 = {0.42f, 0.66f, 0.98f, 1.0f};
    t->Color2 = {0.62f, 0.78f, 0.98f, 1.0f};
    t->Color3 = {0.86f, 0.90f, 0.97f, 1.0f};
    t->fogColor = t->Color3;
    t->skyHorizonColor = t->Color3;
    t->PlatformColor1 = {0.95f, 0.55f, 0.45f, 1.0f};
    t->PlatformColor2 = {0.98f, 0.80f, 0.45f, 1.0f};
    t->levelCompleteColor = t->PlatformColor1;
    t->levelIncompleteColor = {0.7f, 0.72f, 0.78f, 1.0f};
    t->stackObjects = {"Block"};
    t->environmentObjects = {"Ground"};
    // The names the game's templates refer to.
    const glm::vec4 white{1.0f}, green{0.50f, 0.78f, 0.50f, 1.0f}, earth{0.75f, 0.60f, 0.48f, 1.0f},
        gold{1.0f, 0.86f, 0.40f, 1.0f}, red{1.0f, 0.35f, 0.40f, 1.0f};
    t->palette = {{"ground", green},
                  {"groundSide", earth},
                  {"groundDeep", {0.64f, 0.51f, 0.41f, 1.0f}},
                  {"foliage", green},
                  {"foliageLight", green},
                  {"trunk", earth},
                  {"rock", {0.85f, 0.85f, 0.88f, 1.0f}},
                  {"dust", white},
                  {"burst", white},
                  {"burstAccent", gold},
                  {"burstHot", red},
                  {"fever", red},
                  {"feverAccent", gold},
                  {"sparkle", gold},
                  {"bonusText", white},
                  {"altTop", gold},
                  {"altBottom", {0.95f, 0.62f, 0.35f, 1.0f}},
                  {"bonusShadow", {0.0f, 0.0f, 0.0f, 0.4f}}};
    t->skybox = Engine::Material::Create(Engine::ShaderKind::Sky, "Fallback Sky");
    t->platformMaterial = Engine::Material::Create(Engine::ShaderKind::Lit, "Fallback Blocks");
    t->platformMaterial->SetFloat("_Pattern", 0.35f);
    t->platformMaterials = {t->platformMaterial};
    t->platformVariants = {{"altTop", "altBottom"}};
    t->platformMaterials.push_back(Engine::Material::Create(Engine::ShaderKind::Lit, "Fallback Blocks 1"));
    t->platformMaterials.back()->SetFloat("_Pattern", 0.35f);
    t->RefreshMaterials();
    return t;
}

}  // namespace Zentrova::Torvella::Themes
