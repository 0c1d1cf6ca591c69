#include "game/themes/TemplateLibrary.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Content.h"
#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Gradient.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/AuthoredTween.h"
#include "engine/tween/TweenAnimation.h"
#include "game/fx/BlockLook.h"
#include "game/fx/EffectPlayer.h"
#include "game/fx/EffectTweens.h"
#include "game/fx/GroundedShadow.h"
#include "game/fx/LandingSquash.h"
#include "game/fx/PerfectJumpParticles.h"
#include "game/fx/SpinAndBob.h"
#include "game/themes/Theme.h"

namespace Zentrova::Torvella::Themes {

using Engine::JsonReader;
using Maker = std::function<void(Engine::GameObject&)>;

struct TemplateLibrary::Node {
    std::string name;
    glm::vec3 position{0.0f};
    std::optional<glm::vec3> euler;
    glm::vec3 scale{1.0f};
    bool active = true;
    std::vector<Maker> components;
    std::vector<Node> children;
};

namespace {

// ---- reading helpers ------------------------------------------------------

JsonReader At(const JsonReader& r, std::string_view key) {
    return JsonReader(r.json()[std::string(key)], r.file(), r.path() + "/" + std::string(key));
}

// A misspelt key would otherwise be ignored silently and the effect would just
// look wrong: refuse it with its path.
void CheckKeys(const JsonReader& r, std::initializer_list<std::string_view> allowed) {
    if (!r.json().is_object()) r.FailHere("an object");
    for (auto it = r.json().begin(); it != r.json().end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
        std::string list;
        for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        r.Fail(it.key(), "one of the keys " + list, "an unknown key");
    }
}

float Positive(const JsonReader& r, std::string_view key, float def) {
    float v = r.Float(key, def);
    if (!(v > 0.0f)) r.Fail(key, "a number above 0", std::to_string(v));
    return v;
}

float NonNegative(const JsonReader& r, std::string_view key, float def) {
    float v = r.Float(key, def);
    if (!(v >= 0.0f)) r.Fail(key, "a number of 0 or more", std::to_string(v));
    return v;
}

int Segments(const JsonReader& r, std::string_view key, int def, int minimum) {
    int v = r.Int(key, def);
    if (v < minimum || v > 256)
        r.Fail(key, "a segment count in " + std::to_string(minimum) + "..256", std::to_string(v));
    return v;
}

glm::vec3 ReadScale(const JsonReader& r, std::string_view key) {
    if (!r.Has(key)) return glm::vec3(1.0f);
    const nlohmann::json& v = r.json()[std::string(key)];
    if (v.is_number()) return glm::vec3(v.get<float>());
    return r.Vec3(key);
}

// "#RRGGBB", [r, g, b, a], "theme:<name>" or {"theme"|"color": ..., "alpha": a, "brightness": b}.
glm::vec4 ParseColor(const JsonReader& v, const Theme& theme) {
    const nlohmann::json& j = v.json();
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.rfind("theme:", 0) == 0) {
            if (auto c = theme.NamedColor(s.substr(6))) return *c;
            v.FailHere("a colour of the theme (\"theme:PlatformColor1\", a palette name, ...)");
        }
    }
    if (j.is_object()) {
        CheckKeys(v, {"theme", "color", "alpha", "brightness"});
        glm::vec4 c;
        if (v.Has("theme")) {
            JsonReader name = At(v, "theme");
            if (!name.json().is_string()) name.FailHere("the name of a theme colour");
            auto named = theme.NamedColor(name.AsString());
            if (!named) name.FailHere("the name of a theme colour or palette entry");
            c = *named;
        } else {
            c = ParseColor(At(v, "color"), theme);
        }
        c = glm::vec4(glm::vec3(c) * v.Float("brightness", 1.0f), c.a);
        if (v.Has("alpha")) c.a = v.Float("alpha");
        return c;
    }
    bool ok = false;
    glm::vec4 c = JsonReader::ParseColor(j, ok);
    if (!ok) v.FailHere("a colour (\"#RRGGBB\", \"#RRGGBBAA\", [r, g, b, a] or \"theme:<name>\")");
    return c;
}

glm::vec4 ReadColor(const JsonReader& r, std::string_view key, const Theme& theme, const glm::vec4& def) {
    return r.Has(key) ? ParseColor(At(r, key), theme) : def;
}

Engine::FloatRange ReadRange(const JsonReader& r, std::string_view key, Engine::FloatRange def) {
    if (!r.Has(key)) return def;
    const nlohmann::json& v = r.json()[std::string(key)];
    if (v.is_number()) return Engine::FloatRange(v.get<float>());
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
        return Engine::FloatRange(v[0].get<float>(), v[1].get<float>());
    r.Fail(key, "a number or [min, max]", JsonReader::Describe(v));
}

Engine::BlendMode ReadBlend(const JsonReader& r, std::string_view key, Engine::BlendMode def) {
    if (!r.Has(key)) return def;
    std::string s = r.String(key);
    if (s == "opaque") return Engine::BlendMode::Opaque;
    if (s == "alpha") return Engine::BlendMode::Alpha;
    if (s == "additive") return Engine::BlendMode::Additive;
    r.Fail(key, "one of opaque, alpha, additive", "\"" + s + "\"");
}

// ---- meshes ---------------------------------------------------------------

std::shared_ptr<Engine::Mesh> MakeMesh(const JsonReader& m, glm::vec3* meshScale = nullptr) {
    CheckKeys(m, {"shape", "size", "bevel", "segments", "radius", "height", "rimWidth", "rimDepth", "subdivisions",
                  "majorRadius", "minorRadius", "minorSegments", "latitudeSegments", "offset"});
    // Every instance of every template that asks for the same shape draws the
    // same mesh, so they batch together.
    static std::map<std::string, std::shared_ptr<Engine::Mesh>> cache;
    nlohmann::json keyJson = m.json();
    // Spheres of every size share one unit mesh per tessellation, scaled by
    // the renderer: the figure's eyes, cheeks and the trees' crowns batch.
    const bool unitSphere = meshScale && m.String("shape") == "sphere" && !m.Has("offset");
    if (unitSphere) {
        float radius = Positive(m, "radius", 0.5f);
        *meshScale = glm::vec3(radius);
        keyJson["radius"] = 1.0;
    }
    std::string key = keyJson.dump();
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    std::string shape = m.String("shape");
    std::shared_ptr<Engine::Mesh> mesh;
    auto size3 = [&](glm::vec3 def) {
        glm::vec3 s = m.Vec3("size", def);
        if (!(s.x > 0 && s.y > 0 && s.z > 0))
            m.Fail("size", "three sizes above 0", JsonReader::Describe(m.json()["size"]));
        return s;
    };
    auto size2 = [&](glm::vec2 def) {
        glm::vec2 s = m.Vec2("size", def);
        if (!(s.x > 0 && s.y > 0)) m.Fail("size", "two sizes above 0", JsonReader::Describe(m.json()["size"]));
        return s;
    };
    if (shape == "bevelledBox") {
        mesh = Engine::Mesh::BevelledBox(size3(glm::vec3(1.0f)), NonNegative(m, "bevel", 0.1f),
                                         Segments(m, "segments", 3, 1));
    } else if (shape == "box") {
        mesh = Engine::Mesh::Cube(size3(glm::vec3(1.0f)));
    } else if (shape == "sphere") {
        float radius = unitSphere ? 1.0f : Positive(m, "radius", 0.5f);
        mesh = Engine::Mesh::UvSphere(radius, Segments(m, "segments", 24, 3), Segments(m, "latitudeSegments", 16, 2));
    } else if (shape == "capsule") {
        float radius = Positive(m, "radius", 0.5f);
        float height = Positive(m, "height", 2.0f);
        if (height < 2.0f * radius) m.Fail("height", "at least twice the radius", std::to_string(height));
        mesh = Engine::Mesh::Capsule(radius, height, Segments(m, "segments", 16, 3));
    } else if (shape == "cylinder") {
        mesh = Engine::Mesh::Cylinder(Positive(m, "radius", 0.5f), Positive(m, "height", 1.0f),
                                      Segments(m, "segments", 24, 3), NonNegative(m, "rimWidth", 0.0f),
                                      NonNegative(m, "rimDepth", 0.0f));
    } else if (shape == "plane") {
        mesh = Engine::Mesh::Plane(size2(glm::vec2(10.0f)), Segments(m, "subdivisions", 1, 1));
    } else if (shape == "quad") {
        mesh = Engine::Mesh::Quad(size2(glm::vec2(1.0f)));
    } else if (shape == "torus") {
        mesh = Engine::Mesh::Torus(Positive(m, "majorRadius", 0.5f), Positive(m, "minorRadius", 0.15f),
                                   Segments(m, "segments", 32, 3), Segments(m, "minorSegments", 12, 3));
    } else {
        m.Fail("shape", "one of bevelledBox, box, sphere, capsule, cylinder, plane, quad, torus", "\"" + shape + "\"");
    }
    if (m.Has("offset")) {
        // A pivot away from the body: blocks turn about the tower axis while
        // their body sits out at the tower's radius.
        glm::vec3 offset = m.Vec3("offset");
        std::vector<Engine::Vertex> vertices = mesh->vertices();
        for (Engine::Vertex& v : vertices) v.position += offset;
        auto moved = std::make_shared<Engine::Mesh>(mesh->name());
        moved->SetGeometry(std::move(vertices), mesh->indices());
        mesh = std::move(moved);
    }
    mesh->SetName(shape);
    cache[key] = mesh;
    return mesh;
}

// ---- materials ------------------------------------------------------------

std::shared_ptr<Engine::Material> MakeMaterial(const JsonReader& r, std::string_view key, const Theme& theme,
                                               const std::string& nodeName) {
    JsonReader m = At(r, key);
    if (m.json().is_string()) {
        if (m.AsString() == "platform") return theme.PlatformMaterial(0);
        m.FailHere("\"platform\" (the theme's block material) or a material object");
    }
    CheckKeys(m, {"name", "shader", "blend", "color", "color1", "color2", "additive", "pattern", "uvOffset"});
    Engine::ShaderKind shader = Engine::ShaderKind::Lit;
    std::string s = m.String("shader", "lit");
    if (s == "lit")
        shader = Engine::ShaderKind::Lit;
    else if (s == "unlit")
        shader = Engine::ShaderKind::Unlit;
    else if (s == "particle")
        shader = Engine::ShaderKind::Particle;
    else
        m.Fail("shader", "one of lit, unlit, particle", "\"" + s + "\"");
    auto mat = Engine::Material::Create(shader, m.String("name", nodeName));
    mat->SetBlendMode(ReadBlend(m, "blend", Engine::BlendMode::Opaque));
    mat->SetColor("_Color", ReadColor(m, "color", theme, glm::vec4(1.0f)));
    if (m.Has("color1")) mat->SetColor("_Color1", ReadColor(m, "color1", theme, glm::vec4(1.0f)));
    if (m.Has("color2")) mat->SetColor("_Color2", ReadColor(m, "color2", theme, glm::vec4(1.0f)));
    if (m.Has("additive")) mat->SetColor("_ColorAdditive", ReadColor(m, "additive", theme, glm::vec4(0.0f)));
    // Only blocks carry the surface pattern unless a material asks for it.
    mat->SetFloat("_Pattern", m.Float("pattern", 0.0f));
    mat->SetFloat("_UVOffset", m.Float("uvOffset", 0.0f));
    return mat;
}

// ---- components -----------------------------------------------------------

Maker MakeShadow(const JsonReader& s) {
    CheckKeys(s, {"radius", "opacity", "offset", "fadeHeight"});
    float radius = Positive(s, "radius", 0.8f);
    float opacity = s.Float("opacity", 0.35f);
    if (!(opacity >= 0.0f && opacity <= 1.0f)) s.Fail("opacity", "a number in 0..1", std::to_string(opacity));
    float offset = s.Float("offset", 0.02f);
    float fade = Positive(s, "fadeHeight", 6.0f);
    return [=](Engine::GameObject& o) {
        auto* b = o.AddComponent<Engine::BlobShadow>();
        b->radius = radius;
        b->opacity = opacity;
        b->offset = offset;
        b->fadeHeight = fade;
    };
}

Maker MakeParticles(const JsonReader& p, const Theme& theme) {
    CheckKeys(p, {"duration",
                  "looping",
                  "playOnAwake",
                  "startDelay",
                  "startLifetime",
                  "startSpeed",
                  "startSize",
                  "startRotation",
                  "angularVelocity",
                  "startColor",
                  "gravityModifier",
                  "drag",
                  "simulationSpace",
                  "useUnscaledTime",
                  "maxParticles",
                  "rateOverTime",
                  "bursts",
                  "shape",
                  "radius",
                  "angle",
                  "boxSize",
                  "emitFromSurface",
                  "colorOverLifetime",
                  "sizeOverLifetime",
                  "blend",
                  "softness"});
    // A detached particle system holds the parsed settings; it never joins a
    // scene, each instance gets a copy of its fields.
    auto proto = std::make_shared<Engine::ParticleSystem>();
    Engine::ParticleSystem& s = *proto;
    s.duration = Positive(p, "duration", 1.0f);
    s.looping = p.Bool("looping", false);
    s.playOnAwake = p.Bool("playOnAwake", false);
    s.startDelay = ReadRange(p, "startDelay", 0.0f);
    s.startLifetime = ReadRange(p, "startLifetime", 1.0f);
    if (!(s.startLifetime.min > 0.0f && s.startLifetime.max >= s.startLifetime.min))
        p.Fail("startLifetime", "seconds above 0, min not above max", JsonReader::Describe(p.json()["startLifetime"]));
    s.startSpeed = ReadRange(p, "startSpeed", 5.0f);
    s.startSize = ReadRange(p, "startSize", 0.3f);
    s.startRotation = ReadRange(p, "startRotation", 0.0f);
    s.angularVelocity = ReadRange(p, "angularVelocity", 0.0f);
    if (p.Has("startColor")) {
        JsonReader c = At(p, "startColor");
        if (c.json().is_object() && (c.Has("from") || c.Has("to"))) {
            CheckKeys(c, {"from", "to"});
            s.startColor = Engine::ColorRange(ParseColor(At(c, "from"), theme), ParseColor(At(c, "to"), theme));
        } else {
            s.startColor = Engine::ColorRange(ParseColor(c, theme));
        }
    }
    s.gravityModifier = p.Float("gravityModifier", 0.0f);
    s.drag = NonNegative(p, "drag", 0.0f);
    std::string space = p.String("simulationSpace", "local");
    if (space == "local")
        s.simulationSpace = Engine::ParticleSystem::Space::Local;
    else if (space == "world")
        s.simulationSpace = Engine::ParticleSystem::Space::World;
    else
        p.Fail("simulationSpace", "local or world", "\"" + space + "\"");
    s.useUnscaledTime = p.Bool("useUnscaledTime", false);
    s.maxParticles = p.Int("maxParticles", 200);
    if (s.maxParticles < 1 || s.maxParticles > 10000)
        p.Fail("maxParticles", "a count in 1..10000", std::to_string(s.maxParticles));
    s.rateOverTime = NonNegative(p, "rateOverTime", 0.0f);
    if (p.Has("bursts")) {
        for (const JsonReader& b : p.Array("bursts")) {
            CheckKeys(b, {"time", "count", "cycles", "interval"});
            Engine::ParticleSystem::Burst burst;
            burst.time = NonNegative(b, "time", 0.0f);
            burst.count = b.Int("count");
            if (burst.count < 1) b.Fail("count", "a count of 1 or more", std::to_string(burst.count));
            burst.cycles = b.Int("cycles", 1);
            if (burst.cycles < 0) b.Fail("cycles", "0 (repeat) or more", std::to_string(burst.cycles));
            burst.interval = Positive(b, "interval", 0.1f);
            s.bursts.push_back(burst);
        }
    }
    std::string shape = p.String("shape", "cone");
    if (shape == "sphere")
        s.shape = Engine::ParticleSystem::Shape::Sphere;
    else if (shape == "hemisphere")
        s.shape = Engine::ParticleSystem::Shape::Hemisphere;
    else if (shape == "cone")
        s.shape = Engine::ParticleSystem::Shape::Cone;
    else if (shape == "box")
        s.shape = Engine::ParticleSystem::Shape::Box;
    else
        p.Fail("shape", "one of sphere, hemisphere, cone, box", "\"" + shape + "\"");
    s.radius = NonNegative(p, "radius", 0.5f);
    s.angle = p.Float("angle", 25.0f);
    s.boxSize = p.Vec3("boxSize", glm::vec3(1.0f));
    s.emitFromSurface = p.Bool("emitFromSurface", false);
    if (p.Has("colorOverLifetime")) {
        s.useColorOverLifetime = true;
        s.colorOverLifetime = Engine::Gradient::FromJson(p.json()["colorOverLifetime"],
                                                         p.file() + ": " + p.path() + "/colorOverLifetime");
    }
    if (p.Has("sizeOverLifetime")) {
        s.useSizeOverLifetime = true;
        s.sizeOverLifetime =
            Engine::Curve::FromJson(p.json()["sizeOverLifetime"], p.file() + ": " + p.path() + "/sizeOverLifetime");
    }
    s.blend = ReadBlend(p, "blend", Engine::BlendMode::Additive);
    s.softness = p.Float("softness", 0.5f);
    return [proto](Engine::GameObject& o) {
        // Each instance its own sequence, so two puffs side by side differ.
        static uint64_t seed = 0x9E3779B9ull;
        auto* ps = o.AddComponent<Engine::ParticleSystem>();
        const Engine::ParticleSystem& s = *proto;
        ps->duration = s.duration;
        ps->looping = s.looping;
        ps->playOnAwake = s.playOnAwake;
        ps->startDelay = s.startDelay;
        ps->startLifetime = s.startLifetime;
        ps->startSpeed = s.startSpeed;
        ps->startSize = s.startSize;
        ps->startRotation = s.startRotation;
        ps->angularVelocity = s.angularVelocity;
        ps->startColor = s.startColor;
        ps->gravityModifier = s.gravityModifier;
        ps->drag = s.drag;
        ps->simulationSpace = s.simulationSpace;
        ps->useUnscaledTime = s.useUnscaledTime;
        ps->maxParticles = s.maxParticles;
        ps->rateOverTime = s.rateOverTime;
        ps->bursts = s.bursts;
        ps->shape = s.shape;
        ps->radius = s.radius;
        ps->angle = s.angle;
        ps->boxSize = s.boxSize;
        ps->emitFromSurface = s.emitFromSurface;
        ps->useColorOverLifetime = s.useColorOverLifetime;
        ps->colorOverLifetime = s.colorOverLifetime;
        ps->useSizeOverLifetime = s.useSizeOverLifetime;
        ps->sizeOverLifetime = s.sizeOverLifetime;
        ps->blend = s.blend;
        ps->softness = s.softness;
        ps->SetSeed(seed += 0x632BE59Bull);
    };
}

Maker MakeText(const JsonReader& t, const Theme& theme) {
    CheckKeys(t, {"text", "fontSize", "characterSize", "color", "anchor", "billboard", "shadow", "shadowColor",
                  "shadowOffset"});
    static const std::pair<std::string_view, Engine::TextAnchor> kAnchors[] = {
        {"UpperLeft", Engine::TextAnchor::UpperLeft},       {"UpperCenter", Engine::TextAnchor::UpperCenter},
        {"UpperRight", Engine::TextAnchor::UpperRight},     {"MiddleLeft", Engine::TextAnchor::MiddleLeft},
        {"MiddleCenter", Engine::TextAnchor::MiddleCenter}, {"MiddleRight", Engine::TextAnchor::MiddleRight},
        {"LowerLeft", Engine::TextAnchor::LowerLeft},       {"LowerCenter", Engine::TextAnchor::LowerCenter},
        {"LowerRight", Engine::TextAnchor::LowerRight}};
    std::string text = t.String("text", "");
    int fontSize = t.Int("fontSize", 64);
    if (fontSize < 8 || fontSize > 512) t.Fail("fontSize", "a pixel size in 8..512", std::to_string(fontSize));
    float characterSize = Positive(t, "characterSize", 0.03f);
    glm::vec4 color = ReadColor(t, "color", theme, glm::vec4(1.0f));
    Engine::TextAnchor anchor = Engine::TextAnchor::MiddleCenter;
    if (t.Has("anchor")) {
        std::string a = t.String("anchor");
        auto it = std::find_if(std::begin(kAnchors), std::end(kAnchors), [&](const auto& p) { return p.first == a; });
        if (it == std::end(kAnchors)) t.Fail("anchor", "an anchor such as MiddleCenter", "\"" + a + "\"");
        anchor = it->second;
    }
    bool billboard = t.Bool("billboard", true);
    bool shadow = t.Bool("shadow", true);
    glm::vec4 shadowColor = ReadColor(t, "shadowColor", theme, glm::vec4(0.0f, 0.0f, 0.0f, 0.35f));
    glm::vec2 shadowOffset = t.Vec2("shadowOffset", glm::vec2(3.0f));
    return [=](Engine::GameObject& o) {
        auto* m = o.AddComponent<Engine::TextMesh>();
        m->text = text;
        m->fontSize = fontSize;
        m->characterSize = characterSize;
        m->color = color;
        m->anchor = anchor;
        m->billboard = billboard;
        m->shadow = shadow;
        m->shadowColor = shadowColor;
        m->shadowOffset = shadowOffset;
    };
}

Maker MakeTrail(const JsonReader& t) {
    CheckKeys(t, {"time", "minVertexDistance", "widthMultiplier", "widthCurve", "colorGradient", "emitting", "blend"});
    float time = Positive(t, "time", 0.5f);
    float minDistance = NonNegative(t, "minVertexDistance", 0.1f);
    float width = Positive(t, "widthMultiplier", 0.5f);
    std::optional<Engine::Curve> curve;
    if (t.Has("widthCurve"))
        curve = Engine::Curve::FromJson(t.json()["widthCurve"], t.file() + ": " + t.path() + "/widthCurve");
    std::optional<Engine::Gradient> gradient;
    if (t.Has("colorGradient"))
        gradient = Engine::Gradient::FromJson(t.json()["colorGradient"], t.file() + ": " + t.path() + "/colorGradient");
    bool emitting = t.Bool("emitting", true);
    Engine::BlendMode blend = ReadBlend(t, "blend", Engine::BlendMode::Alpha);
    return [=](Engine::GameObject& o) {
        auto* tr = o.AddComponent<Engine::TrailRenderer>();
        tr->time = time;
        tr->minVertexDistance = minDistance;
        tr->widthMultiplier = width;
        if (curve) tr->widthCurve = *curve;
        if (gradient) tr->colorGradient = *gradient;
        tr->emitting = emitting;
        tr->blend = blend;
    };
}

Maker MakeAnimator(const JsonReader& r, std::string_view key) {
    JsonReader a = At(r, key);
    if (!a.json().is_string()) a.FailHere("the content path of an animator (\"anim/figure.json\")");
    std::string relative = a.AsString();
    if (!Engine::Content::Exists(relative)) a.FailHere("an existing content file");
    auto controller = std::make_shared<const Engine::AnimatorController>(
        Engine::AnimatorController::FromJson(Engine::Content::Load(relative), "content/" + relative));
    return [controller](Engine::GameObject& o) { o.AddComponent<Engine::Animator>(controller); };
}

Maker MakeEffectComponent(const JsonReader& c, const Theme& theme) {
    std::string type = c.String("type");
    if (type == "BlockLook") {
        CheckKeys(c, {"type", "colorIndex"});
        int index = c.Int("colorIndex", 0);
        std::vector<std::shared_ptr<Engine::Material>> variants = theme.platformMaterials;
        return [index, variants](Engine::GameObject& o) {
            auto* look = o.AddComponent<FX::BlockLook>();
            look->SetVariants(variants);
            look->SetColorIndex(index);
        };
    }
    if (type == "SpinAndBob") {
        CheckKeys(c, {"type", "degreesPerSecond", "bobHeight", "bobPeriod", "randomPhase", "unscaledTime"});
        glm::vec3 rate = c.Vec3("degreesPerSecond", glm::vec3(0.0f, 90.0f, 0.0f));
        float height = c.Float("bobHeight", 0.0f);
        float period = Positive(c, "bobPeriod", 1.0f);
        bool randomPhase = c.Bool("randomPhase", true);
        bool unscaled = c.Bool("unscaledTime", false);
        return [=](Engine::GameObject& o) {
            auto* s = o.AddComponent<FX::SpinAndBob>();
            s->degreesPerSecond = rate;
            s->bobHeight = height;
            s->bobPeriod = period;
            s->randomPhase = randomPhase;
            s->unscaledTime = unscaled;
        };
    }
    if (type == "PerfectJumpParticles") {
        CheckKeys(c, {"type", "particles"});
        std::vector<std::string> paths;
        for (const JsonReader& p : c.Array("particles")) {
            if (!p.json().is_string() || p.AsString().empty()) p.FailHere("a child path");
            paths.push_back(p.AsString());
        }
        return [paths](Engine::GameObject& o) { o.AddComponent<FX::PerfectJumpParticles>()->particlePaths = paths; };
    }
    if (type == "LandingSquash") {
        CheckKeys(c, {"type", "jumpState", "landState"});
        std::string jump = c.String("jumpState", "Jump");
        std::string land = c.String("landState", "Land");
        return [jump, land](Engine::GameObject& o) {
            auto* s = o.AddComponent<FX::LandingSquash>();
            s->jumpState = jump;
            s->landState = land;
        };
    }
    if (type == "GroundedShadow") {
        CheckKeys(c, {"type", "feetOffset", "jumpState"});
        float feet = c.Float("feetOffset", 0.0f);
        std::string jump = c.String("jumpState", "Jump");
        return [feet, jump](Engine::GameObject& o) {
            auto* g = o.AddComponent<FX::GroundedShadow>();
            g->feetOffset = feet;
            g->jumpState = jump;
        };
    }
    if (type == "EffectPlayer") {
        CheckKeys(c, {"type", "playOnEnable", "destroyWhenDone"});
        bool playOnEnable = c.Bool("playOnEnable", true);
        bool destroyWhenDone = c.Bool("destroyWhenDone", false);
        return [=](Engine::GameObject& o) {
            auto* e = o.AddComponent<FX::EffectPlayer>();
            e->playOnEnable = playOnEnable;
            e->destroyWhenDone = destroyWhenDone;
        };
    }
    c.Fail("type", "one of BlockLook, SpinAndBob, PerfectJumpParticles, LandingSquash, GroundedShadow, EffectPlayer",
           "\"" + type + "\"");
}

TemplateLibrary::Node ParseNode(const JsonReader& r, const Theme& theme) {
    CheckKeys(r, {"name", "position", "rotation", "scale", "active", "mesh", "material", "shadow", "particles", "text",
                  "trail", "animator", "tweens", "components", "children"});
    TemplateLibrary::Node n;
    n.name = r.String("name");
    if (n.name.empty()) r.Fail("name", "an object name", "an empty text");
    n.position = r.Vec3("position", glm::vec3(0.0f));
    if (r.Has("rotation")) n.euler = r.Vec3("rotation");
    n.scale = ReadScale(r, "scale");
    n.active = r.Bool("active", true);

    // Fixed order whatever the order of keys: the renderer exists before the
    // components that recolour it, the animator comes last.
    if (r.Has("mesh") != r.Has("material"))
        r.Fail(r.Has("mesh") ? "material" : "mesh", "a mesh and a material together", "only one of them");
    if (r.Has("mesh")) {
        glm::vec3 meshScale(1.0f);
        auto mesh = MakeMesh(r.Child("mesh"), &meshScale);
        auto material = MakeMaterial(r, "material", theme, n.name);
        n.components.push_back([mesh, material, meshScale](Engine::GameObject& o) {
            o.AddComponent<Engine::MeshRenderer>(mesh, material)->SetMeshScale(meshScale);
        });
    }
    if (r.Has("shadow")) n.components.push_back(MakeShadow(r.Child("shadow")));
    if (r.Has("particles")) n.components.push_back(MakeParticles(r.Child("particles"), theme));
    if (r.Has("text")) n.components.push_back(MakeText(r.Child("text"), theme));
    if (r.Has("trail")) n.components.push_back(MakeTrail(r.Child("trail")));
    if (r.Has("tweens")) {
        for (const JsonReader& t : r.Array("tweens")) {
            auto def = std::make_shared<const Engine::AuthoredTween>(Engine::AuthoredTween::FromJson(t));
            n.components.push_back([def](Engine::GameObject& o) { o.AddComponent<Engine::TweenAnimation>(*def); });
        }
    }
    if (r.Has("components"))
        for (const JsonReader& c : r.Array("components")) n.components.push_back(MakeEffectComponent(c, theme));
    if (r.Has("animator")) n.components.push_back(MakeAnimator(r, "animator"));
    if (r.Has("children"))
        for (const JsonReader& c : r.Array("children")) n.children.push_back(ParseNode(c, theme));
    return n;
}

Engine::GameObject* BuildNode(const TemplateLibrary::Node& n, Engine::Scene& scene, Engine::Transform* parent,
                              bool root) {
    Engine::GameObject* o = scene.CreateObject(n.name, parent);
    // The whole hierarchy wakes at once when the root is shown, so every
    // component finds its children (the animator its tracks) when it wakes.
    if (root) o->SetActive(false);
    Engine::Transform& t = o->transform();
    t.SetLocalPosition(n.position);
    if (n.euler) t.SetLocalEulerAngles(*n.euler);
    t.SetLocalScale(n.scale);
    for (const TemplateLibrary::Node& c : n.children) BuildNode(c, scene, &t, false);
    for (const Maker& make : n.components) make(*o);
    o->SetActive(n.active);
    return o;
}

}  // namespace

void TemplateLibrary::Add(const JsonReader& file, const Theme& theme) {
    CheckKeys(file, {"templates"});
    std::vector<std::pair<std::string, std::shared_ptr<const Node>>> added;
    for (const JsonReader& t : file.Array("templates")) {
        auto node = std::make_shared<const Node>(ParseNode(t, theme));
        bool taken = Has(node->name) ||
                     std::any_of(added.begin(), added.end(), [&](const auto& a) { return a.first == node->name; });
        if (taken) t.Fail("name", "a template name not used by another template", "\"" + node->name + "\"");
        added.emplace_back(node->name, std::move(node));
    }
    // All or nothing: a file with one bad template adds none of them.
    for (auto& a : added) templates_.push_back(std::move(a));
}

void TemplateLibrary::AddFile(const std::string& relative, const Theme& theme) {
    nlohmann::json j = Engine::Content::Load(relative);
    Add(JsonReader(j, "content/" + relative), theme);
}

void TemplateLibrary::AddThemeFree(const std::string& relative, const std::string& text, const Theme& theme) {
    // Keyed by the file's text, so changed content is never served from here; what is
    // kept is immutable and the same for every theme.
    static std::map<std::string, std::vector<std::pair<std::string, std::shared_ptr<const Node>>>, std::less<>> built;
    const std::string key = relative + '\n' + text;
    auto it = built.find(key);
    if (it == built.end()) {
        TemplateLibrary one;
        one.AddFile(relative, theme);
        it = built.emplace(key, std::move(one.templates_)).first;
    }
    // All or nothing, as a file read afresh.
    for (const auto& entry : it->second)
        if (Has(entry.first))
            throw Engine::ContentError("content/" + relative + ": template \"" + entry.first +
                                       "\" is the name of a template of another file");
    for (const auto& entry : it->second) templates_.push_back(entry);
}

TemplateLibrary TemplateLibrary::LoadAll(const Theme& theme) {
    // Authored tweens name the text properties; they must exist before parsing.
    FX::EffectTweens::Register();
    TemplateLibrary library;
    for (const std::string& file : Engine::Content::AllFiles()) {
        if (file.rfind("templates/", 0) != 0) continue;
        try {
            // Files that take no colour or material of the theme (the figures) are built
            // once: building them again for every theme was most of a theme change.
            std::optional<std::string> text = Engine::Content::ReadText(file);
            if (text && text->find("theme") == std::string::npos && text->find("\"platform\"") == std::string::npos)
                library.AddThemeFree(file, *text, theme);
            else
                library.AddFile(file, theme);
        } catch (const Engine::ContentError& e) {
            Engine::Log::Error(e.what());
        }
    }
    return library;
}

void TemplateLibrary::Register(Engine::Scene& scene) const {
    for (const auto& [name, node] : templates_) {
        std::shared_ptr<const Node> keep = node;
        scene.RegisterTemplate(
            name, [keep](Engine::Scene& s, Engine::Transform* parent) { return BuildNode(*keep, s, parent, true); });
    }
}

bool TemplateLibrary::Has(std::string_view name) const {
    return std::any_of(templates_.begin(), templates_.end(), [&](const auto& t) { return t.first == name; });
}

std::vector<std::string> TemplateLibrary::Names() const {
    std::vector<std::string> out;
    for (const auto& t : templates_) out.push_back(t.first);
    return out;
}

Engine::GameObject* TemplateLibrary::Build(std::string_view name, Engine::Scene& scene,
                                           Engine::Transform* parent) const {
    for (const auto& [key, node] : templates_)
        if (key == name) return BuildNode(*node, scene, parent, true);
    Engine::Log::Error("No template named \"" + std::string(name) + "\"");
    return nullptr;
}

void RegisterGameTemplates(Engine::Scene& scene, const Theme& theme) {
    TemplateLibrary::LoadAll(theme).Register(scene);
}

}  // namespace Zentrova::Torvella::Themes
