#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/gameplay/GameplayLinks.h"

namespace Engine {
enum class LifecycleEvent;
}

namespace Zentrova::Framework::Menu {
class MenuDialog;
class MenuHighScore;
class MenuSettings;
}  // namespace Zentrova::Framework::Menu

class CurrencyRewardText;

namespace Zentrova::Torvella::UI {

class LevelSelectMenu;
class MainMenu;
class PauseMenu;
class CurrencyPanel;

// The run's one view of the game's screens (GameplayLinks::screens): the main menu, the
// level select, the pause menu, the coin pieces, the end-of-run screen and the settings,
// and the actions the menus' controls are wired to by name. It also answers the Back key
// for the framework's screens (settings, the new-best screen) and gives a controller's
// south button to the control in front: the dialog's first answer, resume, continue,
// play.
class GameScreens : public Engine::Component, public Gameplay::IScreens {
public:
    Engine::Weak<MainMenu> mainMenu;
    Engine::Weak<LevelSelectMenu> levelSelect;
    Engine::Weak<PauseMenu> pauseMenu;
    Engine::Weak<Framework::Menu::MenuHighScore> highScore;
    Engine::Weak<Framework::Menu::MenuSettings> settings;

    bool IsMainMenuOpen() const override;
    bool IsAnyMenuOpen() const override;
    bool BlocksRunInput() const override;
    bool StartRun() override;
    bool StartLevel(int category, int level) override;
    void OpenMainMenu() override;
    void CloseMainMenu() override;
    void OpenLevelSelect() override;
    void OnLevelExit() override;
    void ShowCurrencyPanel() override;
    void ShowCurrencyReward(int amount) override;
    void ShowPerfectCounter(int count) override;
    void HidePerfectCounter() override;
    bool ContinueFromEndScreen() override;
    void ShowScore(int) override {}
    bool IsPointerOverUI(float x, float y) const override;

    // The controls' actions.
    void OpenSettings();
    void CloseSettings();
    void CloseHighScore();
    void RateUs();
    void LikeUs();
    void FollowUs();
    void OpenCharacterMenu();
    void CloseLevelSelect();
    void PageLeft();
    void PageRight();
    void Pause();
    void Resume();
    void LeaveRun();

    // The action a control's content names ("Start", "OpenSettings", ...), bound to this
    // screens object; none for a name there is no action of.
    std::optional<std::function<void()>> Action(std::string_view name);
    // The names there are, for content errors: "Start, OpenSettings, ... or LeaveRun".
    static std::string ActionNames();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnBackPressed();
    void OnLifecycle(Engine::LifecycleEvent event);
    void FrontControl();
    bool subscribed_ = false;
};

}  // namespace Zentrova::Torvella::UI
