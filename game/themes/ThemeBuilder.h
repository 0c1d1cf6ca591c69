#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"
#include "game/gameplay/GameplayLinks.h"

namespace Engine {
class ContentErrors;
template <class T>
class Fields;
class Camera;
class GameObject;
class Material;
class ParticleSystem;
class TextMesh;
}  // namespace Engine

namespace Zentrova::Torvella::Themes {

class Theme;

// Owns the list of themes, applies one to the scene (sky, fog, light, block
// materials, decorations, templates) and places the player figure. The theme
// at position c of `themes` belongs to character category c.
//
// Content: content/themes/catalogue.json lists the theme files in order and
// the builder's authored values; it is read when the builder wakes unless
// `themes` was filled before.
class ThemeBuilder : public Engine::Component, public Gameplay::IThemeBlocks {
public:
    static inline Engine::SceneService<ThemeBuilder> instance;

    std::vector<std::shared_ptr<Theme>> themes;
    // When set, every change by index shows this theme (a development aid).
    std::shared_ptr<Theme> testTheme;
    Engine::Weak<Engine::Camera> mainCamera;
    // Parent of the decorations; an object named "Environment" (made when missing).
    Engine::Weak<Engine::GameObject> environmentContainer;
    // The run's score texts: they take the theme's score colour and shadow colour.
    Engine::Weak<Engine::TextMesh> scoreCounter;
    Engine::Weak<Engine::TextMesh> scoreIndicator;
    std::vector<Engine::Weak<Engine::ParticleSystem>> scoreParticles;
    std::shared_ptr<Theme> currentTheme;
    int currentThemeIdx = 0;
    glm::vec3 defaultCameraPosition{0.0f};
    std::string lastBlock;

    // The figure. Until the character catalogue exists there is one
    // character, whose model is this template.
    std::string characterModel = "Player";
    std::string currentChar;
    Engine::Weak<Engine::GameObject> currentFigure;
    glm::vec3 figurePosition{0.0f, 0.0f, -8.7f};
    glm::vec3 figureRotation{0.0f, 180.0f, 0.0f};
    // Gameplay turns a new figure into the player (its player component, a
    // kinematic rigid body): the templates carry only what is seen.
    std::function<void(Engine::GameObject& figure)> onFigureCreated;

    // Which themes count as unlocked (the theme manager's answer); without
    // it every theme does.
    std::function<bool(int themeId)> isThemeUnlocked;

    // How fast the block pattern drifts, "_UVOffset" units per second.
    float patternDriftSpeed = 0.015f;

    // The catalogue's fields: "themes" (theme files in category order),
    // "testTheme" (a file or null), characterModel, figurePosition,
    // figureRotation, patternDriftSpeed.
    static const Engine::Fields<ThemeBuilder>& AuthoredFields();
    static constexpr const char* kCatalogueFile = "themes/catalogue.json";
    // Reads the catalogue and its themes. A theme file that cannot be read is
    // replaced by the built-in fallback, so positions keep matching
    // categories; every problem is a line in `errors`. Answers whether
    // everything loaded.
    bool LoadCatalogue(const std::string& relative, Engine::ContentErrors& errors);

    // Applies a theme; none: a random unlocked theme.
    void setTheme(std::shared_ptr<Theme> t);
    // Replaces the figure; an empty model means the selected character's.
    void setCharacter(const std::string& model = {});
    // The theme at currentThemeIdx (or testTheme) and/or the figure.
    void changeTheme(bool doChar, bool doTheme);
    // currentThemeIdx from a character category (clamped into the list), then changeTheme.
    void handleTheme(bool doChar, bool doTheme, int categoryInt);

    int getTheme() const { return currentThemeIdx; }
    std::shared_ptr<Theme> getActiveTheme() const { return currentTheme; }
    std::shared_ptr<Engine::Material> getPlatformMaterial() const;
    // A block template of the current theme, avoiding the last one drawn.
    std::string getRandomThemeBlock();
    // A random template of the left (dir < 0) or right side; empty when none.
    std::string getDirectionBlock(int dir);
    bool HasDirectionBlocks() const;
    // `str` with "{X}" replaced by the theme number (currentThemeIdx + 1).
    static std::string ThemeString(std::string_view str);
    std::shared_ptr<Theme> GetRandomAvailableTheme();

    // Gameplay's view of the theme.
    int ThemeIndex() const override { return currentThemeIdx; }
    std::string ThemeName() const override;
    std::vector<std::string> StackObjects() const override;
    std::vector<std::string> LeftStackObjects() const override;
    std::vector<std::string> RightStackObjects() const override;
    std::string GetRandomThemeBlock() override { return getRandomThemeBlock(); }
    std::string GetDirectionBlock(int direction) override { return getDirectionBlock(direction); }
    // The theme's block material; a block with a BlockLook keeps its colour variant.
    void ApplyBlockMaterial(Engine::GameObject& block) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void EnsureTemplates(const std::shared_ptr<Theme>& theme);
    void PlaceDecorations(const Theme& theme);
    std::string Draw(const std::vector<std::string>& list);

    std::shared_ptr<Theme> templatesFor_;
    // What this builder placed: only these are replaced by the next theme, so
    // other children of the camera (the score) or of the environment (its
    // ground collider's helpers) stay.
    std::vector<Engine::Weak<Engine::GameObject>> decorations_;
};

}  // namespace Zentrova::Torvella::Themes
