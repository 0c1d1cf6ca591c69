#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"

namespace Engine {
class CanvasGroup;
class GameObject;
class Text;
class TweenAnimation;
}  // namespace Engine

namespace Zentrova::Torvella::UI {

// The game's first screen, over the playing field between runs: the best and the last
// score, the start control, the level select and the settings. It opens on its first
// frame and at the end of every run; it moves away with its tween animations when a run
// starts. Back while it is open asks whether to quit.
class MainMenu : public Engine::Component {
public:
    static inline Engine::SceneService<MainMenu> instance;
    static constexpr std::string_view MainMenu_ChallengesExpanded = "MainMenu_ChallengesExpanded";

    // What is shown while the menu is open (the component's own object stays on).
    Engine::Weak<Engine::GameObject> content;
    // Shown when the menu closes into a run, hidden when it opens (the run's score).
    std::vector<Engine::Weak<Engine::GameObject>> enableOnClose;
    Engine::Weak<Engine::Text> HighScore;
    Engine::Weak<Engine::Text> LastScore;  // optional
    bool hasStarted = false;
    bool firstOpen = true;
    bool isOpen = false;
    bool challengeExpanded = false;
    std::vector<Engine::Weak<Engine::TweenAnimation>> openMainMenuAnimations;
    bool openMainMenu = false;
    Engine::Weak<Engine::CanvasGroup> canvasGroup;
    std::string stringYes;
    bool isShowingCrossPromo = false;
    // How the quit question's "Yes" ends the game.
    std::function<void()> quitApplication;

    void Open();
    void Close();
    void DoClose();
    void CancelClose();
    // Shows enableOnClose when a run has started (a run started with the menu already gone,
    // from the level select, gets them at once).
    void ShowRunPieces();
    void OpenCloseMainMenu();
    void OpenCharacterMenu();
    void DeleteSaves();
    // Both set and store the challenge panel's state.
    void SetChallengesExpanded(bool expanded);
    void SetChallengeExpanded(bool expanded) { SetChallengesExpanded(expanded); }
    void Load();
    void Save() const;
    // The quit question's answer: the translated "Yes" quits.
    void OnQuitRequest(const std::string& answer);

    // A closing on its way (the menu still shown).
    bool IsClosing() const;
    // Open and not moving out.
    bool IsShown() const { return isOpen && !IsClosing(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnBackPressed();
    void AskQuit();
    void RefreshScores();
    void RefreshTheme();
    std::vector<Engine::TweenAnimation*> Tweens();
    Engine::Routine CloseAfter(float seconds);

    Engine::RoutineHandle closing_;
    bool subscribed_ = false;
};

}  // namespace Zentrova::Torvella::UI
