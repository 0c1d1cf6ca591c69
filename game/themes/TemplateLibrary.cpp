/*
 * Turns JSON object templates into trees of nodes and builds scene objects from those trees on
 * demand. Parsing does the costly work once: each mesh, material or component description becomes
 * a closure that adds one component to an object, and building a template replays those closures.
 * Problems are gathered in a shared error list, and much of the code detects failure by comparing
 * that list's size before and after a step. Parsed nodes are held as shared constants, so
 * libraries and scene registrations can use the same tree. Meshes, and the templates of files that
 * take nothing from the theme, are kept in static caches that outlive any single library.
 */
#include "game/themes/TemplateLibrary.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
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

// One parsed object of a template with everything below it. The closures in `components` run in
// the order they were pushed, so that order is the order in which components are added to the
// object.
struct TemplateLibrary::Node {
    std::string name;
    glm::vec3 position{0.0f};
    // Empty when no rotation was authored; the build then leaves the new object's rotation alone.
    std::optional<glm::vec3> euler;
    glm::vec3 scale{1.0f};
    bool active = true;
    std::vector<Maker> components;
    std::vector<Node> children;
};

namespace {

using Engine::Above;
using Engine::AtLeast;
using Engine::FieldContext;
using Engine::Fields;
using Engine::Range;
using Engine::Required;

// What one template file is read with: the errors, and the theme whose colours
// "theme:<name>" names.
struct Reading {
    // Both references are borrowed from the caller, so a Reading is good only during the parse and
    // no closure kept in a node may hold on to it.
    Engine::ContentErrors& errors;
    const Theme& theme;
    std::function<std::optional<glm::vec4>(const JsonReader&)> themeColor;
    // The context points at this object's own themeColor, so it must not outlive the Reading it
    // came from.
    FieldContext context() const { return FieldContext{errors, nullptr, nullptr, &themeColor}; }
};

// "theme:<name>" or {"theme"|"color": ..., "alpha": a, "brightness": b}; nothing for a plain colour.
std::optional<glm::vec4> ThemeColor(const JsonReader& v, const Theme& theme) {
    const nlohmann::json& j = v.json();
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // Any other string is left to the caller, which reads it as a plain colour. For
        // "theme:PlatformColor1" the six characters of the prefix are cut and "PlatformColor1" is
        // looked up.
        if (s.rfind("theme:", 0) != 0) return std::nullopt;
        if (auto c = theme.NamedColor(s.substr(6))) return *c;
        v.FailHere("a colour of the theme (\"theme:PlatformColor1\", a palette name, ...)");
    }
    if (!j.is_object()) return std::nullopt;
    for (const auto& [key, value] : v.Members())
        if (key != "theme" && key != "color" && key != "alpha" && key != "brightness")
            v.Fail(key, "one of the fields theme, color, alpha, brightness", "an unknown key");
    glm::vec4 c;
    // When both "theme" and "color" are given, "theme" wins and "color" is not read.
    if (v.Has("theme")) {
        const JsonReader name = v.At("theme");
        auto named = theme.NamedColor(name.AsString());
        if (!named) name.FailHere("the name of a theme colour or palette entry");
        c = *named;
    } else {
        const JsonReader color = v.At("color");
        // The inner colour may itself be a "theme:" string or another such object, so brightness
        // and alpha can be nested; a plain colour comes back empty and is parsed by AsColor.
        const std::optional<glm::vec4> named = ThemeColor(color, theme);
        c = named ? *named : color.AsColor();
    }
    // Brightness scales red, green and blue without clamping: 0.8 at brightness 1.5 becomes 1.2.
    // Alpha is kept out of the product, and an authored alpha replaces the colour's own instead of
    // multiplying it.
    c = glm::vec4(glm::vec3(c) * v.Float("brightness", 1.0f), c.a);
    if (v.Has("alpha")) c.a = v.At("alpha").AsFloat();
    return c;
}

// A component made from its authored fields: a detached prototype read once,
// copied into every instance.
template <class C>
std::optional<Maker> Prototype(const JsonReader& r, const Reading& in) {
    // The closure shares ownership of the prototype, so it lives as long as the node that holds
    // the closure. The JSON is not needed again when instances are made.
    auto proto = std::make_shared<C>();
    if (!C::AuthoredFields().Apply(r, *proto, in.context())) return std::nullopt;
    return Maker([proto](Engine::GameObject& o) { C::AuthoredFields().Copy(*proto, *o.AddComponent<C>()); });
}

// ---- meshes ---------------------------------------------------------------

enum class Shape { BevelledBox, Box, Sphere, Capsule, Cylinder, Plane, Quad, Torus };
// The words content may use for "shape"; a new shape needs an entry here as well as a case in
// MakeMesh.
constexpr std::pair<std::string_view, Shape> kShapes[] = {{"bevelledBox", Shape::BevelledBox},
                                                          {"box", Shape::Box},
                                                          {"sphere", Shape::Sphere},
                                                          {"capsule", Shape::Capsule},
                                                          {"cylinder", Shape::Cylinder},
                                                          {"plane", Shape::Plane},
                                                          {"quad", Shape::Quad},
                                                          {"torus", Shape::Torus}};
// The argument's value is unused; its type alone picks this overload for the field reader.
Engine::EnumNames<Shape> FieldEnumNames(Shape) {
    return {kShapes};
}

const auto kSegments = Range(1, 256);

// A procedural mesh as content describes it. Sizes and counts left out take
// the shape's own default.
struct MeshEntry {
    Shape shape = Shape::Box;
    // Two numbers for a plane or quad, three for a box or bevelled box. Left out, a plane is 10 on
    // each side and the others are 1.
    std::optional<std::vector<float>> size;
    float bevel = 0.1f;
    // Optional because the default depends on the shape: 3 for a bevelled box, 16 for a capsule,
    // 24 for a sphere or cylinder and 32 for a torus.
    std::optional<int> segments;
    std::optional<float> radius;
    // Left out, a capsule is 2 high and a cylinder 1.
    std::optional<float> height;
    float rimWidth = 0.0f, rimDepth = 0.0f;
    int subdivisions = 1;
    float majorRadius = 0.5f, minorRadius = 0.15f;
    int minorSegments = 12;
    int latitudeSegments = 16;
    std::optional<glm::vec3> offset;

    static const Fields<MeshEntry>& AuthoredFields() {
        using M = MeshEntry;
        // Built on the first call and reused for each later mesh. The per-field checks see one
        // value at a time; the rules at the end see the whole entry and handle limits that depend
        // on the shape.
        static const Fields<M> fields =
            Fields<M>()
                .Add("shape", &M::shape, Required())
                .Add("size", &M::size, Engine::Each{Above(0)})
                .Add("bevel", &M::bevel, AtLeast(0))
                .Add("segments", &M::segments,
                     Engine::Expect{"a segment count in 3..256 (1..256 for a bevelled box)",
                                    [](const std::optional<int>& n) { return !n || (*n >= 1 && *n <= 256); }})
                .Add("radius", &M::radius,
                     Engine::Expect{"a number above 0", [](const std::optional<float>& v) { return !v || *v > 0; }})
                .Add("height", &M::height,
                     Engine::Expect{"a number above 0", [](const std::optional<float>& v) { return !v || *v > 0; }})
                .Add("rimWidth", &M::rimWidth, AtLeast(0))
                .Add("rimDepth", &M::rimDepth, AtLeast(0))
                .Add("subdivisions", &M::subdivisions, kSegments)
                .Add("majorRadius", &M::majorRadius, Above(0))
                .Add("minorRadius", &M::minorRadius, Above(0))
                .Add("minorSegments", &M::minorSegments, Range(3, 256))
                .Add("latitudeSegments", &M::latitudeSegments, Range(2, 256))
                .Add("offset", &M::offset)
                .Rule("size",
                      [](const M& m) -> std::optional<std::string> {
                          if (!m.size) return std::nullopt;
                          const bool flat = m.shape == Shape::Plane || m.shape == Shape::Quad;
                          const bool sized = flat || m.shape == Shape::Box || m.shape == Shape::BevelledBox;
                          if (!sized) return std::nullopt;
                          // MakeMesh indexes the list without checking its length, so this rule
                          // must hold first. A plane with [4, 2] passes and one with [4, 1, 2] is
                          // refused; shapes that take no size return above without complaint.
                          if (m.size->size() != (flat ? 2u : 3u))
                              return flat ? "two sizes above 0" : "three sizes above 0";
                          return std::nullopt;
                      })
                .Rule("segments",
                      [](const M& m) -> std::optional<std::string> {
                          // The field's own check has to let 1 and 2 through for the bevelled box.
                          // Here a cylinder with 2 segments is refused, while a bevelled box with
                          // 2 is accepted.
                          if (m.segments && m.shape != Shape::BevelledBox && *m.segments < 3)
                              return "a segment count in 3..256";
                          return std::nullopt;
                      })
                .Rule("height", [](const M& m) -> std::optional<std::string> {
                    // The height includes both round ends, so it can't be less than two radii.
                    // Defaults count too: a radius of 1.2 with no height compares 2.0 with 2.4 and
                    // is refused.
                    if (m.shape == Shape::Capsule && m.height.value_or(2.0f) < 2.0f * m.radius.value_or(0.5f))
                        return "at least twice the radius";
                    return std::nullopt;
                });
        return fields;
    }
};

// Returns null when the entry has errors. `meshScale` is written only for a sphere that uses the
// shared unit mesh, so the caller must set it to 1 beforehand.
std::shared_ptr<Engine::Mesh> MakeMesh(const JsonReader& r, const Reading& in, glm::vec3* meshScale) {
    MeshEntry m;
    if (!MeshEntry::AuthoredFields().Apply(r, m, in.context())) return nullptr;
    // Every instance of every template that asks for the same shape draws the
    // same mesh, so they batch together.
    static std::map<std::string, std::shared_ptr<Engine::Mesh>> cache;
    // The key is the authored JSON itself. Objects are dumped with sorted keys, so the order in
    // the file doesn't matter, but a default that is spelled out does: a box with size [1, 1, 1]
    // and a box with no size get separate meshes.
    nlohmann::json keyJson = r.json();
    // Spheres of every size share one unit mesh per tessellation, scaled by
    // the renderer: the figure's eyes, cheeks and the trees' crowns batch.
    const bool unitSphere = meshScale && m.shape == Shape::Sphere && !m.offset;
    // Spheres of radius 0.2 and 0.05 with equal segment counts both get the key radius 1.0 and
    // differ only in the scale handed back. A sphere with an offset is left out, because scaling
    // the mesh would scale its offset as well.
    if (unitSphere) {
        *meshScale = glm::vec3(m.radius.value_or(0.5f));
        keyJson["radius"] = 1.0;
    }
    const std::string key = keyJson.dump();
    // The lookup comes after the scale has been written, so a sphere found in the cache still gets
    // its own radius.
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    // Reached only after the size rule has passed, so a given size has three elements for the
    // shapes that call this, and two for those that call size2.
    auto size3 = [&](float def) {
        return m.size ? glm::vec3((*m.size)[0], (*m.size)[1], (*m.size)[2]) : glm::vec3(def);
    };
    auto size2 = [&](float def) { return m.size ? glm::vec2((*m.size)[0], (*m.size)[1]) : glm::vec2(def); };
    std::shared_ptr<Engine::Mesh> mesh;
    switch (m.shape) {
        case Shape::BevelledBox:
            mesh = Engine::Mesh::BevelledBox(size3(1.0f), m.bevel, m.segments.value_or(3));
            break;
        case Shape::Box:
            mesh = Engine::Mesh::Cube(size3(1.0f));
            break;
        case Shape::Sphere:
            // The shared sphere is built with radius 1, which makes the scale equal to the
            // authored radius.
            mesh = Engine::Mesh::UvSphere(unitSphere ? 1.0f : m.radius.value_or(0.5f), m.segments.value_or(24),
                                          m.latitudeSegments);
            break;
        case Shape::Capsule:
            mesh = Engine::Mesh::Capsule(m.radius.value_or(0.5f), m.height.value_or(2.0f), m.segments.value_or(16));
            break;
        case Shape::Cylinder:
            mesh = Engine::Mesh::Cylinder(m.radius.value_or(0.5f), m.height.value_or(1.0f), m.segments.value_or(24),
                                          m.rimWidth, m.rimDepth);
            break;
        case Shape::Plane:
            mesh = Engine::Mesh::Plane(size2(10.0f), m.subdivisions);
            break;
        case Shape::Quad:
            mesh = Engine::Mesh::Quad(size2(1.0f));
            break;
        case Shape::Torus:
            mesh = Engine::Mesh::Torus(m.majorRadius, m.minorRadius, m.segments.value_or(32), m.minorSegments);
            break;
    }
    if (m.offset) {
        // A pivot away from the body: blocks turn about the tower axis while
        // their body sits out at the tower's radius.
        std::vector<Engine::Vertex> vertices = mesh->vertices();
        // Only positions move; the triangles join the same vertices, so the index list is reused
        // as it is.
        for (Engine::Vertex& v : vertices) v.position += *m.offset;
        auto moved = std::make_shared<Engine::Mesh>(mesh->name());
        moved->SetGeometry(std::move(vertices), mesh->indices());
        mesh = std::move(moved);
    }
    mesh->SetName(std::string(r.At("shape").AsString()));
    // Stored after the offset has been applied. The offset is part of the key, so shifted and
    // unshifted versions of a shape don't replace each other.
    cache[key] = mesh;
    return mesh;
}

// ---- materials ------------------------------------------------------------

// A template's own material; colours may name the theme's.
struct MaterialEntry {
    // When empty, the material takes the name of its node.
    std::string name;
    Engine::ShaderKind shader = Engine::ShaderKind::Lit;
    Engine::BlendMode blend = Engine::BlendMode::Opaque;
    glm::vec4 color{1.0f};
    // Left empty, these are not set at all and the material keeps whatever it was created with.
    std::optional<glm::vec4> color1, color2, additive;
    // Only blocks carry the surface pattern unless a material asks for it.
    float pattern = 0.0f;
    float uvOffset = 0.0f;

    static const Fields<MaterialEntry>& AuthoredFields() {
        using M = MaterialEntry;
        static const Fields<M> fields = Fields<M>()
                                            .Add("name", &M::name)
                                            .Add("shader", &M::shader,
                                                 Engine::Expect{"one of lit, unlit, particle",
                                                                [](Engine::ShaderKind k) {
                                                                    // Other shader kinds are refused for templates even
                                                                    // where the enum has a name for them.
                                                                    return k == Engine::ShaderKind::Lit ||
                                                                           k == Engine::ShaderKind::Unlit ||
                                                                           k == Engine::ShaderKind::Particle;
                                                                }})
                                            .Add("blend", &M::blend)
                                            .Add("color", &M::color)
                                            .Add("color1", &M::color1)
                                            .Add("color2", &M::color2)
                                            .Add("additive", &M::additive)
                                            .Add("pattern", &M::pattern)
                                            .Add("uvOffset", &M::uvOffset);
        return fields;
    }
};

// Each material object in content yields a new material, with no cache as there is for meshes.
// Instances of one template still share it, because it is made at parse time and captured by the
// closure.
std::shared_ptr<Engine::Material> MakeMaterial(const JsonReader& m, const Reading& in, const std::string& nodeName) {
    if (m.json().is_string()) {
        // The platform material belongs to the theme and is used directly, not copied, so a change
        // made to it shows on each object that uses it.
        if (m.AsString() == "platform") return in.theme.PlatformMaterial(0);
        m.FailHere("\"platform\" (the theme's block material) or a material object");
    }
    MaterialEntry e;
    if (!MaterialEntry::AuthoredFields().Apply(m, e, in.context())) return nullptr;
    auto mat = Engine::Material::Create(e.shader, e.name.empty() ? nodeName : e.name);
    mat->SetBlendMode(e.blend);
    mat->SetColor("_Color", e.color);
    if (e.color1) mat->SetColor("_Color1", *e.color1);
    if (e.color2) mat->SetColor("_Color2", *e.color2);
    if (e.additive) mat->SetColor("_ColorAdditive", *e.additive);
    mat->SetFloat("_Pattern", e.pattern);
    mat->SetFloat("_UVOffset", e.uvOffset);
    return mat;
}

// ---- components -----------------------------------------------------------

std::optional<Maker> MakeParticles(const JsonReader& p, const Reading& in) {
    // Follows the same pattern as Prototype, written out because each instance also needs a seed
    // of its own.
    auto proto = std::make_shared<Engine::ParticleSystem>();
    if (!Engine::ParticleSystem::AuthoredFields().Apply(p, *proto, in.context())) return std::nullopt;
    return Maker([proto](Engine::GameObject& o) {
        // Each instance its own sequence, so two puffs side by side differ.
        static uint64_t seed = 0x9E3779B9ull;
        auto* ps = o.AddComponent<Engine::ParticleSystem>();
        Engine::ParticleSystem::AuthoredFields().Copy(*proto, *ps);
        // The counter is shared by all particle templates and advances before use, so the seed
        // depends on the order in which instances are created. It is set after the copy so that
        // nothing copied from the prototype can replace it.
        ps->SetSeed(seed += 0x632BE59Bull);
    });
}

std::optional<Maker> MakeAnimator(const JsonReader& a, const Reading& in) {
    const std::string relative = a.AsString();
    // Checked first so that a wrong path is reported at the place in the template that names it.
    if (!Engine::Content::Exists(relative)) a.FailHere("the content path of an animator (\"anim/figure.json\")");
    const size_t before = in.errors.size();
    auto controller = Engine::AnimatorController::Load(relative, in.errors);
    // The loader reports through the shared list, so a longer list means this controller must not
    // be used, whatever was returned.
    if (in.errors.size() != before) return std::nullopt;
    return Maker([controller](Engine::GameObject& o) { o.AddComponent<Engine::Animator>(controller); });
}

// A copy of the object without its "type", for the component's own fields.
std::optional<Maker> MakeEffectComponent(const JsonReader& c, const Reading& in) {
    const std::string type = c.String("type");
    nlohmann::json rest = c.json();
    rest.erase("type");
    // The copy keeps the file and path of the original, so an error in a field still points to its
    // place in the content.
    const JsonReader fields(rest, c.file(), c.path());
    if (type == "BlockLook") {
        struct Look {
            int colorIndex = 0;
        };
        static const auto lookFields = Fields<Look>().Add("colorIndex", &Look::colorIndex);
        Look look;
        if (!lookFields.Apply(fields, look, in.context())) return std::nullopt;
        // A copy of the list, taken because the theme is only borrowed during the parse. The
        // shared pointers keep the materials alive for as long as the template can still build
        // objects.
        std::vector<std::shared_ptr<Engine::Material>> variants = in.theme.platformMaterials;
        return Maker([index = look.colorIndex, variants](Engine::GameObject& o) {
            auto* l = o.AddComponent<FX::BlockLook>();
            // The variants go in before the index that chooses among them.
            l->SetVariants(variants);
            l->SetColorIndex(index);
        });
    }
    if (type == "SpinAndBob") return Prototype<FX::SpinAndBob>(fields, in);
    if (type == "PerfectJumpParticles") return Prototype<FX::PerfectJumpParticles>(fields, in);
    if (type == "LandingSquash") return Prototype<FX::LandingSquash>(fields, in);
    if (type == "GroundedShadow") return Prototype<FX::GroundedShadow>(fields, in);
    if (type == "EffectPlayer") return Prototype<FX::EffectPlayer>(fields, in);
    // Fail throws, which is why nothing is returned after it; Push catches the error and records
    // it.
    c.Fail("type", "one of BlockLook, SpinAndBob, PerfectJumpParticles, LandingSquash, GroundedShadow, EffectPlayer",
           "\"" + type + "\"");
}

// Where a node sits; what it carries is read in a fixed order after these.
struct NodeFields {
    // The ignored keys are the ones ParseNode reads itself. A new kind of node content needs its
    // key listed here and a matching step there.
    static const Fields<TemplateLibrary::Node>& Get() {
        using N = TemplateLibrary::Node;
        static const Fields<N> fields = Fields<N>()
                                            .Add("name", &N::name, Required(), Engine::NonEmpty())
                                            .Add("position", &N::position)
                                            .Add("rotation", &N::euler)
                                            .Custom("scale",
                                                    [](const JsonReader& v, N& n, const FieldContext&) {
                                                        // A single number scales evenly: 2 becomes (2, 2,
                                                        // 2).
                                                        n.scale =
                                                            v.json().is_number() ? glm::vec3(v.AsFloat()) : v.AsVec3();
                                                    })
                                            .Add("active", &N::active)
                                            .Ignore("mesh")
                                            .Ignore("material")
                                            .Ignore("shadow")
                                            .Ignore("particles")
                                            .Ignore("text")
                                            .Ignore("trail")
                                            .Ignore("animator")
                                            .Ignore("tweens")
                                            .Ignore("components")
                                            .Ignore("children");
        return fields;
    }
};

// Adds what `make` gives to the node; a failure has already named its place in `errors`.
void Push(TemplateLibrary::Node& n, const JsonReader& at, const Reading& in,
          const std::function<std::optional<Maker>()>& make) {
    std::optional<Maker> maker;
    // A thrown error and an empty result both leave the component out, and parsing goes on to the
    // next part, so one pass can report several mistakes. The incomplete node is refused later by
    // the error count in Add.
    if (in.errors.Guard(at, [&] { maker = make(); }) && maker) n.components.push_back(std::move(*maker));
}

// Returns a node even when something in it was wrong. Callers must compare the size of the error
// list before and after the call to know whether it can be used.
TemplateLibrary::Node ParseNode(const JsonReader& r, const Reading& in) {
    TemplateLibrary::Node n;
    // When the node's own fields are bad, its components and children are not read, so their
    // errors appear only once these are corrected.
    if (!NodeFields::Get().Apply(r, n, in.context())) return n;

    // Fixed order whatever the order of keys: the renderer exists before the
    // components that recolour it, the animator comes last.
    if (r.Has("mesh") != r.Has("material"))
        in.errors.Add(
            r.ErrorAt(r.Has("mesh") ? "material" : "mesh", "a mesh and a material together", "only one of them"));
    else if (r.Has("mesh"))
        Push(n, r, in, [&]() -> std::optional<Maker> {
            glm::vec3 meshScale(1.0f);
            const size_t before = in.errors.size();
            auto mesh = MakeMesh(r.At("mesh"), in, &meshScale);
            std::shared_ptr<Engine::Material> material;
            // The material has its own guard and is read even when the mesh came back null, so
            // faults in both can be reported together.
            in.errors.Guard(r.At("material"), [&] { material = MakeMaterial(r.At("material"), in, n.name); });
            if (in.errors.size() != before || !mesh || !material) return std::nullopt;
            return Maker([mesh, material, meshScale](Engine::GameObject& o) {
                // The scale is 1 except for spheres that use the shared unit mesh, where it is
                // their radius.
                o.AddComponent<Engine::MeshRenderer>(mesh, material)->SetMeshScale(meshScale);
            });
        });
    if (r.Has("shadow")) Push(n, r.At("shadow"), in, [&] { return Prototype<Engine::BlobShadow>(r.At("shadow"), in); });
    if (r.Has("particles")) Push(n, r.At("particles"), in, [&] { return MakeParticles(r.At("particles"), in); });
    if (r.Has("text")) Push(n, r.At("text"), in, [&] { return Prototype<Engine::TextMesh>(r.At("text"), in); });
    if (r.Has("trail")) Push(n, r.At("trail"), in, [&] { return Prototype<Engine::TrailRenderer>(r.At("trail"), in); });
    if (r.Has("tweens"))
        for (const JsonReader& t : r.At("tweens").Elements())
            Push(n, t, in, [&]() -> std::optional<Maker> {
                auto def = Engine::AuthoredTween::FromJson(t, in.errors);
                if (!def) return std::nullopt;
                // The definition is parsed once and shared. Each list entry adds a separate
                // TweenAnimation, so one object can carry several.
                auto shared = std::make_shared<const Engine::AuthoredTween>(std::move(*def));
                return Maker([shared](Engine::GameObject& o) { o.AddComponent<Engine::TweenAnimation>(*shared); });
            });
    if (r.Has("components"))
        for (const JsonReader& c : r.At("components").Elements())
            Push(n, c, in, [&] { return MakeEffectComponent(c, in); });
    if (r.Has("animator")) Push(n, r.At("animator"), in, [&] { return MakeAnimator(r.At("animator"), in); });
    if (r.Has("children"))
        in.errors.Guard(r.At("children"), [&] {
            // A child that only records errors doesn't stop its siblings from being read.
            for (const JsonReader& c : r.At("children").Elements()) n.children.push_back(ParseNode(c, in));
        });
    return n;
}

// Builds one object and everything below it. Only the outermost call passes `root` as true, since
// switching off the root already keeps the objects beneath it from waking.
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
    // Children are complete before this object's own components are added, so the closures run on
    // an object whose hierarchy is already in place.
    for (const TemplateLibrary::Node& c : n.children) BuildNode(c, scene, &t, false);
    for (const Maker& make : n.components) make(*o);
    // For the root this is the moment of waking. A node authored with active false stays switched
    // off, and a root like that wakes only when someone activates it.
    o->SetActive(n.active);
    return o;
}

}  // namespace

// Returns true only if the whole file was taken. Errors already in the list from other files don't
// count against this one, because only growth since the start is tested.
bool TemplateLibrary::Add(const JsonReader& file, const Theme& theme, Engine::ContentErrors& errors) {
    const size_t before = errors.size();
    Reading in{errors, theme, [&theme](const JsonReader& v) { return ThemeColor(v, theme); }};
    // Accepted templates wait here until the whole file has been read, so the library is untouched
    // if a later one fails.
    std::vector<std::pair<std::string, std::shared_ptr<const Node>>> added;
    errors.Guard(file, [&] {
        if (!file.json().is_object()) file.FailHere("an object with \"templates\"");
        for (const auto& [key, value] : file.Members())
            if (key != "templates") file.Fail(key, "the field templates", "an unknown key");
        for (const JsonReader& t : file.At("templates").Elements()) {
            const size_t start = errors.size();
            auto node = std::make_shared<const Node>(ParseNode(t, in));
            // A bad template is skipped but the loop goes on, so the errors of the remaining
            // templates are found in the same run.
            if (errors.size() != start) continue;
            // The name is compared with the library and with earlier templates of this file, which
            // are not in the library yet.
            const bool taken = Has(node->name) || std::any_of(added.begin(), added.end(),
                                                              [&](const auto& a) { return a.first == node->name; });
            if (taken) {
                errors.Add(t.At("name").ErrorHere("a template name not used by another template"));
                continue;
            }
            added.emplace_back(node->name, std::move(node));
        }
    });
    // All or nothing: a file with one bad template adds none of them.
    if (errors.size() != before) return false;
    for (auto& a : added) templates_.push_back(std::move(a));
    return true;
}

bool TemplateLibrary::AddFile(const std::string& relative, const Theme& theme, Engine::ContentErrors& errors) {
    std::optional<nlohmann::json> j = Engine::Content::LoadChecked(relative, errors);
    // When the file can't be loaded, the test of `j` stops before Add and the result is false.
    return j && Add(JsonReader(*j, Engine::Content::Name(relative)), theme, errors);
}

void TemplateLibrary::AddThemeFree(const std::string& relative, const std::string& text, const Theme& theme,
                                   Engine::ContentErrors& errors) {
    // Keyed by the file's text, so changed content is never served from here; what is
    // kept is immutable and the same for every theme. A file in error is not kept: it
    // says why each time it is read.
    static std::map<std::string, std::vector<std::pair<std::string, std::shared_ptr<const Node>>>, std::less<>> built;
    std::string key = relative + '\n' + text;
    // The files it names (its animators) are built into it as well: their text is part of the key.
    std::set<std::string, std::less<>> named;
    for (size_t end = text.find(".json\""); end != std::string::npos; end = text.find(".json\"", end + 6)) {
        // Finds the quote that opens the string ending in .json. In the text "anim/figure.json",
        // quotes included, the opening quote is at 0 and the dot at 12, so 16 characters from
        // position 1 give anim/figure.json. The search then resumes after the closing quote.
        const size_t open = text.rfind('"', end);
        std::string file = text.substr(open + 1, end + 5 - (open + 1));
        // A file named several times adds its text to the key once.
        if (!named.insert(file).second) continue;
        // A name that can't be read adds nothing here; should the file appear later, the key
        // changes and the template is built again.
        if (std::optional<std::string> t = Engine::Content::ReadText(file)) key += '\n' + file + '\n' + *t;
    }
    auto it = built.find(key);
    if (it == built.end()) {
        // Parsed into an empty library, so the kept result doesn't depend on what this one already
        // holds. Clashes with this library's names are checked below, on each use.
        TemplateLibrary one;
        if (!one.AddFile(relative, theme, errors)) return;
        it = built.emplace(key, std::move(one.templates_)).first;
    }
    // All or nothing, as a file read afresh.
    for (const auto& entry : it->second)
        if (Has(entry.first)) {
            errors.Add(Engine::Content::Name(relative) +
                       ": /templates: expected template names no other file uses, found \"" + entry.first + "\"");
            return;
        }
    // Copies names and shared pointers only; the node trees are the same objects in each library
    // that takes them.
    for (const auto& entry : it->second) templates_.push_back(entry);
}

// Errors from one file don't stop the others, so the result may lack some templates. The caller
// has to look at `errors`.
TemplateLibrary TemplateLibrary::LoadAll(const Theme& theme, Engine::ContentErrors& errors) {
    // Authored tweens name the text properties; they must exist before parsing.
    FX::EffectTweens::Register();
    TemplateLibrary library;
    for (const std::string& file : Engine::Content::AllFiles()) {
        if (file.rfind("templates/", 0) != 0) continue;
        // Files that take no colour or material of the theme (the figures) are built
        // once: building them again for every theme was most of a theme change.
        std::optional<std::string> text = Engine::Content::ReadText(file);
        // A plain text search that leans towards rebuilding: a node merely named "themeSign" sends
        // its file through AddFile, which costs time but gives the same templates. A file whose
        // text can't be read goes that way too.
        if (text && text->find("theme") == std::string::npos && text->find("\"platform\"") == std::string::npos)
            library.AddThemeFree(file, *text, theme, errors);
        else
            library.AddFile(file, theme, errors);
    }
    return library;
}

// The library may be destroyed after this call, as the temporary one in RegisterGameTemplates is.
// Each registered function holds its own share of the node, so building still works.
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

// Names come in the order the templates were added.
std::vector<std::string> TemplateLibrary::Names() const {
    std::vector<std::string> out;
    for (const auto& t : templates_) out.push_back(t.first);
    return out;
}

Engine::GameObject* TemplateLibrary::Build(std::string_view name, Engine::Scene& scene,
                                           Engine::Transform* parent) const {
    // Add and AddThemeFree refuse a name already present, so the first match is the only one.
    for (const auto& [key, node] : templates_)
        if (key == name) return BuildNode(*node, scene, parent, true);
    // An unknown name is logged and gives null, which the caller must be ready for.
    Engine::Log::Error("No template named \"" + std::string(name) + "\"");
    return nullptr;
}

void RegisterGameTemplates(Engine::Scene& scene, const Theme& theme) {
    Engine::ContentErrors errors;
    // Templates from files that parsed are registered before the errors are reported, so they are
    // already in the scene when Fatal is called.
    TemplateLibrary::LoadAll(theme, errors).Register(scene);
    Engine::ContentReport::Of(scene).Fatal(errors);
}

}  // namespace Zentrova::Torvella::Themes
