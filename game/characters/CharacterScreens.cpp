/*
 * Connects the character menus to the running game through one component that serves two
 * interfaces: the stage the character screens act on, and the menu access used from the main menu.
 * Its methods keep no state; each looks up the current carousel, theme builder, camera or screens
 * and does nothing when that object is absent. BuildCharacterScreens creates this component first,
 * then the carousel and the unlock machine on the canvas.
 */
#include "game/characters/CharacterScreens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/themes/ThemeBuilder.h"
#include "game/ui/ICharacterMenus.h"
#include "modules/character/CharacterItem.h"
#include "modules/character/CharacterSelect.h"
#include "modules/character/CharacterUnlockMachine.h"
#include "modules/character/ICharacterStage.h"

namespace Zentrova::Torvella {

namespace {

using Module::Character::CharacterItem;

class CharacterStage : public Engine::Component, public Module::Character::ICharacterStage, public UI::ICharacterMenus {
public:
    // The main menu's character control opens the carousel, the only place of the
    // coin-bought random unlock.
    void OpenCharacterMenu() override {
        if (auto* select = Module::Character::CharacterSelect::instance.get()) select->OpenMenu();
    }
    bool IsOpen() const override {
        const auto* select = Module::Character::CharacterSelect::instance.get();
        return select && select->isOn;
    }
    // The carousel shows the catalogue as it is on opening: nothing waits to be shown.
    void OnMainMenuOpened(bool) override {}

    // May return null: the character's own template is tried first, then the builder's default
    // model. Callers have to handle a figure that could not be made.
    Engine::GameObject* CreateFigure(const CharacterItem& c, Engine::Transform& parent) override {
        // The template alone is the look: the player, its body and collider are added
        // only to the figure the theme builder places for a run.
        Engine::GameObject* figure = scene().Instantiate(c.Model, &parent);
        if (!figure) {
            Themes::ThemeBuilder* b = Themes::ThemeBuilder::instance.Get();
            Engine::Log::Warning("Character screens: no figure template \"" + c.Model + "\"");
            // The default is tried only if it is named and differs from the template that just
            // failed, since asking for the same name again would gain nothing.
            if (b && !b->characterModel.empty() && b->characterModel != c.Model)
                figure = scene().Instantiate(b->characterModel, &parent);
        }
        return figure;
    }
    void MoveCamera(std::string_view animation) override {
        if (auto* follow = Gameplay::CameraFollow::instance.get())
            follow->StartAnimationFromCurrentPosition(std::string(animation));
    }
    // Hides the figure instead of destroying it, so the builder still refers to it and
    // PlaceSelectedFigure can show a figure again.
    void RemovePlayerFigure() override {
        Themes::ThemeBuilder* b = Themes::ThemeBuilder::instance.Get();
        if (Engine::GameObject* f = b ? b->currentFigure.Get() : nullptr) f->SetActive(false);
    }
    void PlaceSelectedFigure() override {
        Themes::ThemeBuilder* b = Themes::ThemeBuilder::instance.Get();
        if (!b) return;
        // The selection is applied before currentFigure is read, so the figure activated is the
        // one the builder holds afterwards. The activation is needed because RemovePlayerFigure
        // may have left that figure hidden.
        b->ShowSelection();
        if (Engine::GameObject* f = b->currentFigure.Get()) f->SetActive(true);
    }
    void ShowThemeOf(const CharacterItem& c) override {
        Themes::ThemeBuilder* b = Themes::ThemeBuilder::instance.Get();
        if (!b) return;
        // The character's category number doubles as the theme ID: category 2 looks for the theme
        // with ID 2. If there is none, or it is already the current theme, nothing is changed.
        if (std::shared_ptr<Themes::Theme> t = b->ThemeWithID(c.CategoryInt); t && t != b->currentTheme) b->setTheme(t);
    }
    void OpenMainMenu() override {
        if (Gameplay::IScreens* s = Gameplay::GameplayLinks::screens) s->OpenMainMenu();
    }

protected:
    void Awake() override {
        // The same component is registered once per interface, so a lookup of either one arrives
        // at this object.
        Engine::Provide<Module::Character::ICharacterStage>(*this, this);
        Engine::Provide<UI::ICharacterMenus>(*this, this);
    }
};

}  // namespace

void BuildCharacterScreens(Engine::Scene& scene, Engine::Transform& canvas) {
    scene.CreateObject("CharacterStage")->AddComponent<CharacterStage>();
    auto* select = Module::Character::CharacterSelect::Create(scene, canvas);
    Module::Character::CharacterUnlockMachine::Create(scene, canvas);
    (void)select;
}

}  // namespace Zentrova::Torvella
