#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class ContentErrors;
class JsonReader;
class Material;
struct RenderSettings;
template <class T>
class Fields;
}  // namespace Engine

namespace Zentrova::Torvella::Themes {

// Authoring record of how a theme is unlocked; the run does not read it.
struct UnlockRequirements {
    bool UnlockRequirement = false;
    int StatisticInt = 0;
    std::string Statistic;
    int Value = 0;
    std::string UnlockDescription1;
    std::string UnlockDescription2;

    static const Engine::Fields<UnlockRequirements>& AuthoredFields();
};

// The key light and the cool fill of a theme: the scene settings the sky and
// fog do not cover.
struct ThemeLighting {
    glm::vec3 lightDirection{-0.45f, -0.80f, 0.40f};
    glm::vec4 lightColor{1.0f, 0.95f, 0.85f, 1.0f};
    float lightIntensity = 1.0f;
    float rimStrength = 0.25f;
    glm::vec4 ambientSkyColor{0.58f, 0.66f, 0.82f, 1.0f};
    glm::vec4 ambientGroundColor{0.46f, 0.42f, 0.48f, 1.0f};

    static const Engine::Fields<ThemeLighting>& AuthoredFields();
};

// The look of the whole scene, read from content/themes/<file>.json. Themes
// are read-only at run time except for their materials, which are shared
// assets: recolouring one recolours every renderer that uses it.
class Theme {
public:
    int ID = 0;
    std::string name;
    std::string preview;
    // Sky gradient ("_TopColor", "_HorizonColor", "_BottomColor"); may be null.
    std::shared_ptr<Engine::Material> skybox;
    glm::vec4 fogColor{1.0f};
    // Block material, "_Color1" / "_Color2" the theme's two block colours.
    std::shared_ptr<Engine::Material> platformMaterial;
    // Background gradient ("_TopColor", "_BottomColor"); may be null.
    std::shared_ptr<Engine::Material> spriteGradientMaterial;
    std::vector<std::string> stackObjects;
    std::vector<std::string> leftStackObjects;
    std::vector<std::string> rightStackObjects;
    std::vector<std::string> environmentObjects;
    std::vector<std::string> cameraObjects;
    glm::vec4 scoreCounterColor{1.0f};
    glm::vec4 scoreCounterShadowColor{0.0f, 0.0f, 0.0f, 0.35f};
    glm::vec4 levelCompleteColor{1.0f};
    glm::vec4 levelIncompleteColor{1.0f};
    glm::vec4 Color1{1.0f};  // sky top
    glm::vec4 Color2{1.0f};  // background gradient top
    glm::vec4 Color3{1.0f};  // bottom of both
    glm::vec4 PlatformColor1{1.0f};
    glm::vec4 PlatformColor2{1.0f};
    std::string DiffusePlatformTexture;
    UnlockRequirements unlockRequirements;

    // Our renderer's extra inputs.
    // Where the sky meets the fog; the fog colour when not authored.
    glm::vec4 skyHorizonColor{1.0f};
    ThemeLighting lighting;
    // Named colours the templates refer to as "theme:<name>" (ground, dust,
    // burst, fever, ...), besides the fields above.
    std::vector<std::pair<std::string, glm::vec4>> palette;

    // Block material variants: [0] is platformMaterial; the others carry the
    // same two colours in another arrangement, so neighbouring blocks can
    // differ while all of them still follow the theme.
    std::vector<std::shared_ptr<Engine::Material>> platformMaterials;
    // Colour names ("_Color1", "_Color2") of platformMaterials[1..].
    std::vector<std::pair<std::string, std::string>> platformVariants;
    const std::shared_ptr<Engine::Material>& PlatformMaterial(int variant) const;

    // A field colour by its name ("PlatformColor1", "fogColor", ...) or a
    // palette entry; nothing when the name is unknown.
    std::optional<glm::vec4> NamedColor(std::string_view colorName) const;

    // Writes the theme's colours into its own materials (the "_Color1",
    // "_Color2", "_TopColor", "_BottomColor" inputs).
    void RefreshMaterials() const;
    // Sky, fog colour, light and ambient of the scene.
    void ApplyTo(Engine::RenderSettings& settings) const;

    // The theme file's fields. The materials are built from "skybox",
    // "spriteGradientMaterial" and "platformMaterial" ({"name", "pattern",
    // "variants": [[colour name, colour name], ...]}).
    static const Engine::Fields<Theme>& AuthoredFields();
    // Null when the theme is unusable; each problem is a line in `errors`
    // naming the file and the path.
    static std::shared_ptr<Theme> FromJson(const Engine::JsonReader& r, Engine::ContentErrors& errors);
    // content/<relative>, as FromJson.
    static std::shared_ptr<Theme> Load(const std::string& relative, Engine::ContentErrors& errors);
    // A plain built-in theme for when no theme file can be read: the game
    // still shows a sky, fog and blocks of the "Block" template.
    static std::shared_ptr<Theme> Fallback();
};

}  // namespace Zentrova::Torvella::Themes
