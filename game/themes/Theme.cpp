/*
 * Turns an authored JSON object into the colours, lighting and materials of one scene look, then
 * pushes them on into materials and render settings. FromJson applies the field tables to a fresh
 * theme, fills in what was derived rather than authored, and lets RefreshMaterials write the
 * colours. The table order matters: the material readers run last because they use the name,
 * colours and palette already stored in the theme. Fallback builds a comparable theme in code,
 * without any file. ApplyTo hands the sky, fog and light values to the scene, and NamedColor
 * resolves the colour names that block variants are written with.
 */
#include "game/themes/Theme.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

namespace Zentrova::Torvella::Themes {

namespace {

using Engine::Each;
using Engine::Expect;
using Engine::NonEmpty;
using Engine::Required;

// Theme colours are plain sRGB: anything outside 0..1 is a typo, not HDR.
bool InUnitRange(const glm::vec4& c) {
    // The range is tested as a negated whole, so a NaN channel, which fails both comparisons, is
    // refused as well. Alpha is held to the same 0..1 as the colour channels.
    for (int i = 0; i < 4; ++i)
        if (!(c[i] >= 0.0f && c[i] <= 1.0f)) return false;
    return true;
}
const auto kUnitColor = Expect{"a colour with every channel in 0..1", &InUnitRange};

// A material of the theme as the file writes it.
struct MaterialEntry {
    // Empty when left out; the readers below then make a name from the theme's name.
    std::string name;
    // Stays at 0.35 when "pattern" is not authored. Fallback sets the same number by hand, so the
    // two need changing together.
    float pattern = 0.35f;
    // Each inner list is one extra block material: entry 0 names its "_Color1", entry 1 its
    // "_Color2".
    std::vector<std::vector<std::string>> variants;

    // The size check on "variants" is what lets ReadPlatformMaterial index entries 0 and 1 of a
    // pair without testing the length again.
    static const Engine::Fields<MaterialEntry>& AuthoredFields() {
        static const Engine::Fields<MaterialEntry> fields =
            Engine::Fields<MaterialEntry>()
                .Add("name", &MaterialEntry::name)
                .Add("pattern", &MaterialEntry::pattern, Engine::Range(0, 1))
                .Add("variants", &MaterialEntry::variants,
                     Each{Expect{"a pair of theme colour names",
                                 [](const std::vector<std::string>& v) { return v.size() == 2; }}});
        return fields;
    }
};

// "skybox": {"name"} or null; the material is named after the theme when the name is left out.
Engine::Fields<Theme>::Reader NamedMaterial(std::shared_ptr<Engine::Material> Theme::*member, Engine::ShaderKind shader,
                                            std::string suffix) {
    // Captured by value because the returned reader is stored in a static table and runs long
    // after this call has ended.
    return [member, shader, suffix](const Engine::JsonReader& v, Theme& t, const Engine::FieldContext& ctx) {
        // An explicit null is a valid way to have no such material: the pointer stays empty and no
        // error is added.
        if (v.json().is_null()) return;
        // Only "name" is accepted here, unlike the block material's table. One static serves the
        // sky and the gradient reader alike, which works because it depends on none of the
        // captures.
        static const auto nameOnly = Engine::Fields<MaterialEntry>().Add("name", &MaterialEntry::name);
        MaterialEntry e;
        if (!nameOnly.Apply(v, e, ctx)) return;
        // With no authored name, a theme called "Dawn" gets "Dawn Sky" or "Dawn Gradient", so the
        // theme's own name must have been read by now.
        t.*member = Engine::Material::Create(shader, e.name.empty() ? t.name + suffix : e.name);
    };
}

// Builds the base block material plus one material per authored pair, keeping platformVariants[i]
// matched to platformMaterials[i + 1]: two pairs give two variants and three materials. Only the
// pattern is set here; the colours come later from RefreshMaterials.
void ReadPlatformMaterial(const Engine::JsonReader& v, Theme& t, const Engine::FieldContext& ctx) {
    MaterialEntry e;
    if (!MaterialEntry::AuthoredFields().Apply(v, e, ctx)) return;
    // The same array is read a second time as raw elements, so that an error can point at the
    // exact string in the file and not just at the list.
    const std::vector<Engine::JsonReader> variants =
        v.Has("variants") ? v.At("variants").Elements() : std::vector<Engine::JsonReader>{};
    // An unknown colour name adds a line and the loop goes on, so one load reports every bad name.
    // The lookup sees the theme's colours and palette because the table reads those first.
    for (size_t i = 0; i < e.variants.size(); ++i) {
        const std::vector<Engine::JsonReader> pair = variants[i].Elements();
        for (size_t k = 0; k < 2; ++k)
            if (!t.NamedColor(e.variants[i][k]))
                ctx.errors.Add(pair[k].ErrorHere("the name of a theme colour or palette entry"));
    }
    t.platformMaterial =
        Engine::Material::Create(Engine::ShaderKind::Lit, e.name.empty() ? t.name + " Blocks" : e.name);
    t.platformMaterial->SetFloat("_Pattern", e.pattern);
    // Slot 0 is the base material itself, not a copy, so recolouring platformMaterial recolours
    // variant 0 too.
    t.platformMaterials = {t.platformMaterial};
    t.platformVariants.clear();
    for (const auto& pair : e.variants) {
        t.platformVariants.emplace_back(pair[0], pair[1]);
        // The suffix is the list size before the push: after "Dawn Blocks" come "Dawn Blocks 1"
        // and "Dawn Blocks 2", matching their index in platformMaterials.
        auto m = Engine::Material::Create(
            Engine::ShaderKind::Lit, t.platformMaterial->name() + " " + std::to_string(t.platformMaterials.size()));
        m->SetFloat("_Pattern", e.pattern);
        t.platformMaterials.push_back(std::move(m));
    }
}

}  // namespace

// No key is required here, so whatever a file leaves out keeps the default given in the struct.
const Engine::Fields<UnlockRequirements>& UnlockRequirements::AuthoredFields() {
    using U = UnlockRequirements;
    static const Engine::Fields<U> fields = Engine::Fields<U>()
                                                .Add("UnlockRequirement", &U::UnlockRequirement)
                                                .Add("StatisticInt", &U::StatisticInt)
                                                .Add("Statistic", &U::Statistic)
                                                .Add("Value", &U::Value)
                                                .Add("UnlockDescription1", &U::UnlockDescription1)
                                                .Add("UnlockDescription2", &U::UnlockDescription2);
    return fields;
}

const Engine::Fields<ThemeLighting>& ThemeLighting::AuthoredFields() {
    using L = ThemeLighting;
    // The direction must have a length above 0.0001 because FromJson normalises it, and a zero
    // vector would turn into NaN. Intensity may be 0 but not negative; the rim strength has no
    // range.
    static const Engine::Fields<L> fields =
        Engine::Fields<L>()
            .Add("lightDirection", &L::lightDirection,
                 Expect{"a direction that is not zero", [](const glm::vec3& d) { return glm::length(d) > 1e-4f; }})
            .Add("lightColor", &L::lightColor, kUnitColor)
            .Add("lightIntensity", &L::lightIntensity, Engine::AtLeast(0))
            .Add("rimStrength", &L::rimStrength)
            .Add("ambientSkyColor", &L::ambientSkyColor, kUnitColor)
            .Add("ambientGroundColor", &L::ambientGroundColor, kUnitColor);
    return fields;
}

const Engine::Fields<Theme>& Theme::AuthoredFields() {
    using T = Theme;
    // Shared by the five template lists: an entry may not be an empty string. Only "stackObjects"
    // must also be present and hold at least one entry.
    const auto names = Each{NonEmpty()};
    static const Engine::Fields<T> fields =
        Engine::Fields<T>()
            .Add("ID", &T::ID, Required(), Engine::AtLeast(0))
            .Add("name", &T::name, Required(), NonEmpty())
            .Add("preview", &T::preview)
            .Add("Color1", &T::Color1, Required(), kUnitColor)
            .Add("Color2", &T::Color2, Required(), kUnitColor)
            .Add("Color3", &T::Color3, Required(), kUnitColor)
            .Add("fogColor", &T::fogColor, Required(), kUnitColor)
            .Add("skyHorizonColor", &T::skyHorizonColor, kUnitColor)
            .Add("PlatformColor1", &T::PlatformColor1, Required(), kUnitColor)
            .Add("PlatformColor2", &T::PlatformColor2, Required(), kUnitColor)
            .Add("scoreCounterColor", &T::scoreCounterColor, Required(), kUnitColor)
            .Add("scoreCounterShadowColor", &T::scoreCounterShadowColor, Required(), kUnitColor)
            .Add("levelCompleteColor", &T::levelCompleteColor, Required(), kUnitColor)
            // The level select colours unfinished levels with it: every theme says how.
            .Add("levelIncompleteColor", &T::levelIncompleteColor, Required(), kUnitColor)
            .Add("DiffusePlatformTexture", &T::DiffusePlatformTexture)
            // A theme without blocks cannot build a tower: refuse it here rather
            // than at the first run.
            .Add("stackObjects", &T::stackObjects, Required(), NonEmpty(), names)
            .Add("leftStackObjects", &T::leftStackObjects, names)
            .Add("rightStackObjects", &T::rightStackObjects, names)
            .Add("environmentObjects", &T::environmentObjects, names)
            .Add("cameraObjects", &T::cameraObjects, names)
            .Add("palette", &T::palette,
                 Each{Expect{"a colour with every channel in 0..1",
                             [](const std::pair<std::string, glm::vec4>& e) { return InUnitRange(e.second); }}})
            .Add("lighting", &T::lighting)
            .Add("unlockRequirements", &T::unlockRequirements)
            // Materials belong to the theme, named after it for the logs; after the
            // colours and the palette, which the block variants name.
            .Custom("skybox", NamedMaterial(&T::skybox, Engine::ShaderKind::Sky, " Sky"))
            .Custom("spriteGradientMaterial",
                    NamedMaterial(&T::spriteGradientMaterial, Engine::ShaderKind::Unlit, " Gradient"))
            .Custom("platformMaterial", &ReadPlatformMaterial, "the block material {\"name\", \"pattern\"}");
    return fields;
}

// Takes any integer, so a caller can pass a running block count. The reference points into the
// theme and must not outlive it or a rebuild of its material list.
const std::shared_ptr<Engine::Material>& Theme::PlatformMaterial(int variant) const {
    // A theme without an authored block material has an empty list; returning here also keeps the
    // modulo below from dividing by zero. The result may then be null.
    if (platformMaterials.empty()) return platformMaterial;
    int n = static_cast<int>(platformMaterials.size());
    // The remainder of a negative number is negative in C++, hence the second step: with 3
    // materials, variant -1 gives -1, then 2, and variant 4 gives 1.
    int i = ((variant % n) + n) % n;
    return platformMaterials[static_cast<size_t>(i)];
}

// Fields are searched before the palette, so a palette entry with the name of a field is never
// reached. Names must match exactly, including case.
std::optional<glm::vec4> Theme::NamedColor(std::string_view colorName) const {
    struct Field {
        std::string_view name;
        const glm::vec4 Theme::*member;
    };
    // A new colour member can be named by variants only once it has a row here.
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
    // If the palette holds a name twice, the first entry wins.
    for (const auto& [key, value] : palette)
        if (key == colorName) return value;
    return std::nullopt;
}

// Can be const because it changes the materials pointed to, not the theme. Every renderer sharing
// those materials changes with them, and a colour edited later shows up in them only after another
// call.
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
    // Both bounds are tested so that a list of variants longer than the materials cannot index
    // past the end. With two variants, i = 0 and 1 write to materials 1 and 2; slot 0 was done
    // above.
    for (size_t i = 0; i < platformVariants.size() && i + 1 < platformMaterials.size(); ++i) {
        const auto& [first, second] = platformVariants[i];
        // A name that resolves to nothing falls back to the plain block colour of the same input,
        // so the material is still in the theme's colours.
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

// The theme is returned only after the whole table has been applied successfully; otherwise the
// half-filled object is dropped and the reasons are in `errors`.
std::shared_ptr<Theme> Theme::FromJson(const Engine::JsonReader& r, Engine::ContentErrors& errors) {
    auto t = std::make_shared<Theme>();
    if (!AuthoredFields().Apply(r, *t, errors)) return nullptr;
    // Where the sky meets the fog follows the fog unless authored.
    if (!r.Has("skyHorizonColor")) t->skyHorizonColor = t->fogColor;
    // Fallback does not pass through here, but its default direction already has a length of about
    // 1.001.
    t->lighting.lightDirection = glm::normalize(t->lighting.lightDirection);
    // Comes after the horizon colour is settled, since the sky material takes "_HorizonColor" from
    // it.
    t->RefreshMaterials();
    return t;
}

std::shared_ptr<Theme> Theme::Load(const std::string& relative, Engine::ContentErrors& errors) {
    // Nothing is returned for a file that cannot be loaded, which becomes a null theme below.
    std::optional<nlohmann::json> j = Engine::Content::LoadChecked(relative, errors);
    return j ? FromJson(Engine::JsonReader(*j, Engine::Content::Name(relative)), errors) : nullptr;
}

// Bypasses the field tables, so the rules they enforce are kept by hand. The ID stays 0 until a
// caller sets it, and there is no gradient material.
std::shared_ptr<Theme> Theme::Fallback() {
    auto t = std::make_shared<Theme>();
    t->name = "Fallback";
    t->Color1 = {0.42f, 0.66f, 0.98f, 1.0f};
    t->Color2 = {0.62f, 0.78f, 0.98f, 1.0f};
    t->Color3 = {0.86f, 0.90f, 0.97f, 1.0f};
    // Fog, horizon and sky bottom share one colour, so the lower sky runs into the fog without an
    // edge.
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
    // Keeps the same pairing as ReadPlatformMaterial: the base in slot 0, then one material for
    // the single variant, whose two names are palette entries above.
    t->platformMaterials = {t->platformMaterial};
    t->platformVariants = {{"altTop", "altBottom"}};
    t->platformMaterials.push_back(Engine::Material::Create(Engine::ShaderKind::Lit, "Fallback Blocks 1"));
    t->platformMaterials.back()->SetFloat("_Pattern", 0.35f);
    t->RefreshMaterials();
    return t;
}

}  // namespace Zentrova::Torvella::Themes
