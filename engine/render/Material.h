#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EnumNames.h"

namespace Engine {

class ContentErrors;
class JsonReader;
class Texture;

// What program draws a material.
//   Lit:      the blocks and figures: key light, cool ambient, rim, fog, and
//             the block inputs "_Color", "_Color1"/"_Color2" (two-colour
//             gradient), "_ColorAdditive" (added on top: the landing flash),
//             "_UVOffset" (moves the subtle surface pattern), "_Pattern"
//             (pattern strength 0..1).
//   Unlit:    "_Color" with fog, no lighting.
//   Sky:      "_TopColor", "_HorizonColor" (optional), "_BottomColor".
//   Particle: camera-facing soft discs, "_Color" tints.
//   Text:     glyph atlas alpha times the text colour.
enum class ShaderKind { Lit, Unlit, Sky, Particle, Text };
enum class BlendMode { Opaque, Alpha, Additive };
// "lit", "unlit", "sky", "particle", "text"; "opaque", "alpha", "additive".
EnumNames<ShaderKind> FieldEnumNames(ShaderKind);
EnumNames<BlendMode> FieldEnumNames(BlendMode);

// A shader kind and named properties. Shared between renderers through
// std::shared_ptr (changing a shared material changes every renderer using
// it); MeshRenderer::material() makes a per-renderer copy on first access.
// Reading a property that was never set answers its default: "_Color" and
// "_Color1" white, "_Color2" = "_Color1", other colours and vectors zero,
// floats zero (except "_Pattern", 1).
class Material {
public:
    explicit Material(ShaderKind shader = ShaderKind::Lit, std::string name = "Material");

    static std::shared_ptr<Material> Create(ShaderKind shader, std::string name = "Material");
    // An independent copy named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    ShaderKind shader() const { return shader_; }
    void SetShader(ShaderKind shader);
    BlendMode blendMode() const { return blend_; }
    void SetBlendMode(BlendMode mode);

    void SetColor(std::string_view name, const glm::vec4& color);
    glm::vec4 GetColor(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetVector(std::string_view name, const glm::vec4& value);
    glm::vec4 GetVector(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    // "_Color" shortcut, like the usual engine's material.color.
    glm::vec4 color() const { return GetColor("_Color"); }
    void SetColor(const glm::vec4& c) { SetColor("_Color", c); }

    std::shared_ptr<Texture> mainTexture;

    // Bumped on every change; renderers compare it to skip rebuilding their draw data.
    unsigned version() const { return version_; }

    // {"shader": "lit|unlit|sky|particle|text", "blend": "opaque|alpha|additive",
    //  "colors": {"_Color": "#RRGGBB", ...}, "floats": {"_Pattern": 0.5}, "vectors": {...}}.
    // Null when it is wrong, with each problem a line in `errors`.
    static std::shared_ptr<Material> FromJson(const JsonReader& r, ContentErrors& errors);

    // Resolved inputs of the lit/unlit programs, cached until the next change.
    struct Inputs {
        glm::vec4 color{1.0f};
        glm::vec4 color1{1.0f};
        glm::vec4 color2{1.0f};
        glm::vec4 additive{0.0f};
        float uvOffset = 0;
        float pattern = 1;
    };
    const Inputs& inputs() const { return inputsVersion_ == version_ ? inputs_ : RefreshInputs(); }

private:
    struct Property {
        std::string name;
        glm::vec4 value{0.0f};
    };
    Property* Find(std::string_view name);
    const Property* Find(std::string_view name) const;
    void Set(std::string_view name, const glm::vec4& value);
    const Inputs& RefreshInputs() const;

    std::string name_;
    ShaderKind shader_;
    BlendMode blend_;
    std::vector<Property> properties_;
    unsigned version_ = 1;
    mutable unsigned inputsVersion_ = 0;
    mutable Inputs inputs_;
};

}  // namespace Engine
