/*
 * Stores a material as a shader kind, a blend mode and one list of named vec4 values that colours,
 * floats and vectors share. The property setters go through Set, which raises version_ when
 * something changes; RefreshInputs compares nothing itself but stamps its cached result with that
 * version. FromJson reads a MaterialFile first and then replays it through the same setters, so
 * authored materials follow the same rules as those built in code.
 */
#include "engine/render/Material.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Content.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {
// Answers for properties that were never set. GetFloat reads the x of this, which is why the
// pattern default of 1 sits there.
glm::vec4 DefaultOf(std::string_view name) {
    if (name == "_Color" || name == "_Color1") return glm::vec4(1.0f);
    if (name == "_Pattern") return glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::vec4(0.0f);
}
}  // namespace

Material::Material(ShaderKind shader, std::string name)
    : name_(std::move(name)),
      shader_(shader),
      blend_(shader == ShaderKind::Particle ? BlendMode::Additive
             : shader == ShaderKind::Text   ? BlendMode::Alpha
                                            : BlendMode::Opaque) {}

std::shared_ptr<Material> Material::Create(ShaderKind shader, std::string name) {
    return std::make_shared<Material>(shader, std::move(name));
}

// The blend mode is copied by hand because the constructor picks the default of the shader, which
// may have been overridden. The texture is shared with the original, not duplicated, and the
// version of the copy starts afresh.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(shader_, name_ + " (Instance)");
    copy->blend_ = blend_;
    copy->properties_ = properties_;
    copy->mainTexture = mainTexture;
    return copy;
}

// The blend mode stays as it was; only the constructor derives it from the shader.
void Material::SetShader(ShaderKind shader) {
    shader_ = shader;
    ++version_;
}

void Material::SetBlendMode(BlendMode mode) {
    blend_ = mode;
    ++version_;
}

Material::Property* Material::Find(std::string_view name) {
    for (auto& p : properties_)
        if (p.name == name) return &p;
    return nullptr;
}

const Material::Property* Material::Find(std::string_view name) const {
    for (const auto& p : properties_)
        if (p.name == name) return &p;
    return nullptr;
}

void Material::Set(std::string_view name, const glm::vec4& value) {
    if (Property* p = Find(name)) {
        // Writing the same value again keeps the version, so renderers need not rebuild. A first
        // write is stored even if it equals the default, and HasProperty then answers true.
        if (p->value == value) return;
        p->value = value;
    } else {
        properties_.push_back({std::string(name), value});
    }
    ++version_;
}

void Material::SetColor(std::string_view name, const glm::vec4& color) {
    Set(name, color);
}

glm::vec4 Material::GetColor(std::string_view name) const {
    if (const Property* p = Find(name)) return p->value;
    // The second gradient colour follows the first until it is set, so setting "_Color1" alone
    // gives a plain colour. The fallback sits here because DefaultOf cannot see other properties.
    if (name == "_Color2") return GetColor("_Color1");
    return DefaultOf(name);
}

void Material::SetFloat(std::string_view name, float value) {
    // Floats live in x of the shared list, so a float and a colour of the same name overwrite each
    // other.
    Set(name, glm::vec4(value, 0.0f, 0.0f, 0.0f));
}

float Material::GetFloat(std::string_view name) const {
    if (const Property* p = Find(name)) return p->value.x;
    return DefaultOf(name).x;
}

void Material::SetVector(std::string_view name, const glm::vec4& value) {
    Set(name, value);
}

glm::vec4 Material::GetVector(std::string_view name) const {
    if (const Property* p = Find(name)) return p->value;
    return DefaultOf(name);
}

bool Material::HasProperty(std::string_view name) const {
    return Find(name) != nullptr;
}

// Const callers land here through inputs(), hence the mutable cache. The returned reference points
// at that cache, so its contents change with the next refresh.
const Material::Inputs& Material::RefreshInputs() const {
    inputs_.color = GetColor("_Color");
    inputs_.color1 = GetColor("_Color1");
    inputs_.color2 = GetColor("_Color2");
    inputs_.additive = GetColor("_ColorAdditive");
    inputs_.uvOffset = GetFloat("_UVOffset");
    inputs_.pattern = GetFloat("_Pattern");
    // The stamp starts at 0 and version_ at 1, so the first call to inputs() always resolves.
    inputsVersion_ = version_;
    return inputs_;
}

namespace {

constexpr std::pair<std::string_view, ShaderKind> kShaders[] = {{"lit", ShaderKind::Lit},
                                                                {"unlit", ShaderKind::Unlit},
                                                                {"sky", ShaderKind::Sky},
                                                                {"particle", ShaderKind::Particle},
                                                                {"text", ShaderKind::Text}};
constexpr std::pair<std::string_view, BlendMode> kBlends[] = {
    {"opaque", BlendMode::Opaque}, {"alpha", BlendMode::Alpha}, {"additive", BlendMode::Additive}};

// A material as content writes it.
struct MaterialFile {
    ShaderKind shader = ShaderKind::Lit;
    std::string name = "Material";
    // Left empty when the content names no blend, which keeps the default the constructor chose
    // for the shader.
    std::optional<BlendMode> blend;
    std::map<std::string, glm::vec4, std::less<>> colors;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, glm::vec4, std::less<>> vectors;

    static const Fields<MaterialFile>& AuthoredFields() {
        static const Fields<MaterialFile> fields = Fields<MaterialFile>()
                                                       .Add("shader", &MaterialFile::shader)
                                                       .Add("name", &MaterialFile::name)
                                                       .Add("blend", &MaterialFile::blend)
                                                       .Add("colors", &MaterialFile::colors)
                                                       .Add("floats", &MaterialFile::floats)
                                                       .Add("vectors", &MaterialFile::vectors);
        return fields;
    }
};

}  // namespace

// The argument only picks the overload by its type; its value is unused.
EnumNames<ShaderKind> FieldEnumNames(ShaderKind) {
    return {kShaders};
}

EnumNames<BlendMode> FieldEnumNames(BlendMode) {
    return {kBlends};
}

std::shared_ptr<Material> Material::FromJson(const JsonReader& r, ContentErrors& errors) {
    MaterialFile file;
    if (!MaterialFile::AuthoredFields().Apply(r, file, errors)) return nullptr;
    auto m = Create(file.shader, file.name);
    // Set after Create, so that an authored blend replaces the default. For a name present in
    // several maps the later loop wins: vectors over floats, floats over colours.
    if (file.blend) m->SetBlendMode(*file.blend);
    for (const auto& [name, c] : file.colors) m->SetColor(name, c);
    for (const auto& [name, f] : file.floats) m->SetFloat(name, f);
    for (const auto& [name, v] : file.vectors) m->SetVector(name, v);
    return m;
}

}  // namespace Engine
