#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {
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

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(shader_, name_ + " (Instance)");
    copy->blend_ = blend_;
    copy->properties_ = properties_;
    copy->mainTexture = mainTexture;
    return copy;
}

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
    if (name == "_Color2") return GetColor("_Color1");
    return DefaultOf(name);
}

void Material::SetFloat(std::string_view name, float value) {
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

const Material::Inputs& Material::RefreshInputs() const {
    inputs_.color = GetColor("_Color");
    inputs_.color1 = GetColor("_Color1");
    inputs_.color2 = GetColor("_Color2");
    inputs_.additive = GetColor("_ColorAdditive");
    inputs_.uvOffset = GetFloat("_UVOffset");
    inputs_.pattern = GetFloat("_Pattern");
    inputsVersion_ = version_;
    return inputs_;
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, const std::string& where) {
    JsonReader r(j, where);
    if (!j.is_object()) r.FailHere("a material object");
    std::string shaderName = r.String("shader", "lit");
    ShaderKind shader;
    if (shaderName == "lit")
        shader = ShaderKind::Lit;
    else if (shaderName == "unlit")
        shader = ShaderKind::Unlit;
    else if (shaderName == "sky")
        shader = ShaderKind::Sky;
    else if (shaderName == "particle")
        shader = ShaderKind::Particle;
    else if (shaderName == "text")
        shader = ShaderKind::Text;
    else
        r.Fail("shader", "one of lit, unlit, sky, particle, text", "\"" + shaderName + "\"");
    auto m = Create(shader, r.String("name", "Material"));
    if (r.Has("blend")) {
        std::string blend = r.String("blend");
        if (blend == "opaque")
            m->SetBlendMode(BlendMode::Opaque);
        else if (blend == "alpha")
            m->SetBlendMode(BlendMode::Alpha);
        else if (blend == "additive")
            m->SetBlendMode(BlendMode::Additive);
        else
            r.Fail("blend", "one of opaque, alpha, additive", "\"" + blend + "\"");
    }
    if (auto colors = r.OptionalChild("colors"))
        for (auto& [name, value] : colors->Members()) m->SetColor(name, colors->Color(name));
    if (auto floats = r.OptionalChild("floats"))
        for (auto& [name, value] : floats->Members()) m->SetFloat(name, floats->Float(name));
    if (auto vectors = r.OptionalChild("vectors"))
        for (auto& [name, value] : vectors->Members()) m->SetVector(name, vectors->Color(name));
    return m;
}

}  // namespace Engine
