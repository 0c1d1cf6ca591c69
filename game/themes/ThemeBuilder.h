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
class Graphic;
class Material;
class MeshRenderer;
class ParticleSystem;
class TextMesh;
}  // namespace Engine

namespace Zentrova::Module::Character {
class CharacterItem;
}

namespace Zentrova::Torvella::Themes {

class Theme;

// Owns the list of themes, applies one to the scene (sky, fog, light, block
// materials, decorations, templates, the score's and the menus' accent colours) and
// places the figure of a character. The theme at position c of `themes` belongs to
// character category c; by default the scene shows the theme of the current
// character's category, or the theme the player chose.
//
// Content: content/themes/catalogue.json lists the theme files in order and
// the builder's authored values; it is read when the builder wakes unless
// `themes` was filled before.
class ThemeBuilder : public Engine::Component, public Gameplay::IThemeBlocks {
public:
    using CharacterItem = Module::Character::CharacterItem;
    static inline Engine::SceneService<ThemeBuilder> instance;

    std::vector<std::shared_ptr<Theme>> themes;
    // When set, every change by index shows this theme (a development aid).
    std::shared_ptr<Theme> testTheme;
    Engine::Weak<Engine::Camera> mainCamera;
    // Score texts of the run: colour and shadow follow the theme.
    Engine::Weak<Engine::TextMesh> scoreCounter;
    Engine::Weak<Engine::TextMesh> scoreIndicator;
    // Score sprites and their shadows (their own material's "_Color").
    std::vector<Engine::Weak<Engine::MeshRenderer>> scoreImages;
    std::vector<Engine::Weak<Engine::MeshRenderer>> scoreImagesShadow;
    std::vector<Engine::Weak<Engine::ParticleSystem>> scoreParticles;
    // Interface graphics in the theme's accent colour (levelCompleteColor), each keeping
    // its own alpha.
    std::vector<Engine::Weak<Engine::Graphic>> uiColor;
    // Where to find them on the first frame: an object's name, or a name followed by
    // the names of children down to the graphic ("BestColumn/Value").
    std::vector<std::string> uiColorPaths;
    // Parent of the decorations; an object named "Environment" (made when missing).
    Engine::Weak<Engine::GameObject> environmentContainer;
    std::shared_ptr<Theme> currentTheme;
    int currentThemeIdx = 0;
    glm::vec3 defaultCameraPosition{0.0f};
    std::string lastBlock;

    // The character whose figure is in the scene.
    std::shared_ptr<const CharacterItem> currentChar;
    // The figure's template when there is no character selection at all (a scene
    // without the catalogue, a broken catalogue).
    std::string characterModel = "Player";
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
    // figureRotation, patternDriftSpeed, "uiColor" (uiColorPaths).
    static const Engine::Fields<ThemeBuilder>& AuthoredFields();
    static constexpr const char* kCatalogueFile = "themes/catalogue.json";
    // Reads the catalogue and its themes. A theme file that cannot be read is
    // replaced by the built-in fallback, so positions keep matching
    // categories; every problem is a line in `errors`. Answers whether
    // everything loaded.
    bool LoadCatalogue(const std::string& relative, Engine::ContentErrors& errors);

    // Applies a theme; none: a random unlocked theme.
    void setTheme(std::shared_ptr<Theme> t);
    // Adds a graphic to uiColor (once) and gives it the current accent at once.
    void RegisterUiColor(Engine::Graphic* graphic);
    // The player's own theme, as opening the main menu shows it: the chosen theme, else
    // the one of the current character's category (testTheme when set).
    std::shared_ptr<Theme> PlayerTheme() const;
    // Replaces the figure with c's; none: the selected character's (nothing when the
    // random character is selected).
    void setCharacter(std::shared_ptr<const CharacterItem> c = nullptr);
    // The theme at currentThemeIdx (or testTheme) and/or the figure.
    void changeTheme(bool doChar, bool doTheme, std::shared_ptr<const CharacterItem> specificChar = nullptr);
    // currentThemeIdx from a character's category (clamped into the list), then
    // changeTheme. None: the selected character, or a random unlocked one when the
    // random character is selected (only when placing the figure).
    void handleTheme(bool doChar, bool doTheme, std::shared_ptr<const CharacterItem> specific = nullptr);
    // What opening the main menu shows: the chosen theme with the selected figure, or,
    // with the random theme, the figure's own theme.
    void ShowSelection();
    // The builder's theme with that id; none when there is none.
    std::shared_ptr<Theme> ThemeWithID(int id) const;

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
    void Recolor(const Theme& theme);
    void FindUiColor();
    std::string Draw(const std::vector<std::string>& list);

    std::shared_ptr<Theme> templatesFor_;
    // What this builder placed: only these are replaced by the next theme, so
    // other children of the camera (the score) or of the environment (its
    // ground collider's helpers) stay.
    std::vector<Engine::Weak<Engine::GameObject>> decorations_;
};

}  // namespace Zentrova::Torvella::Themes
