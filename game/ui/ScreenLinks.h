#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/gameplay/GameplayLinks.h"

namespace Zentrova::Framework::Menu {
class MenuFront;
class MenuHighScore;
class MenuSettings;
}  // namespace Zentrova::Framework::Menu

namespace Zentrova::Torvella::UI {

// The run's view of the screens (GameplayLinks::screens) while the front menu is the
// game's first screen: it opens and closes the front menu, answers the tap test and
// takes the Back key. The in-run overlay calls do nothing here; the main menu's screens
// take this slot over when they arrive.
class ScreenLinks : public Engine::Component, public Gameplay::IScreens {
public:
    Engine::Weak<Framework::Menu::MenuFront> front;
    Engine::Weak<Framework::Menu::MenuHighScore> highScore;
    Engine::Weak<Framework::Menu::MenuSettings> settings;

    bool IsMainMenuOpen() const override;
    void OpenMainMenu() override;
    void CloseMainMenu() override;
    void OpenLevelSelect() override { OpenMainMenu(); }
    void OnLevelExit() override {}
    void ShowCurrencyPanel() override {}
    void ShowCurrencyReward(int) override {}
    void ShowPerfectCounter(int count) override;
    void HidePerfectCounter() override;
    bool ContinueFromEndScreen() override;
    void ShowScore(int) override {}
    bool IsPointerOverUI(float x, float y) const override;

    // The start control: closes the front menu and starts an endless run.
    void StartRun();
    // The run's own score counter (in the scene) stands down while the front menu,
    // which shows the scores itself, is open.
    void ShowRunScore(bool show);

    // The menus' buttons.
    void OpenSettings();
    void CloseSettings();
    void CloseHighScore();
    void RateUs();
    void LikeUs();
    void FollowUs();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace Zentrova::Torvella::UI
