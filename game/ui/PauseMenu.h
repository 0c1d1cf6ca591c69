#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"

namespace Engine {
class Button;
class GameObject;
enum class LifecycleEvent;
}  // namespace Engine

namespace Zentrova::Torvella::UI {

// The pause over a run: time stops (time scale 0) and a panel offers to go on or to leave
// the run. It opens from the run's pause control, the Back key, a controller's start
// button, and when the game loses focus, is minimised or goes to the background; on the
// menus nothing pauses. Resuming gives back the time scale the run had, or the mode's
// when that was none.
class PauseMenu : public Engine::Component {
public:
    static inline Engine::SceneService<PauseMenu> instance;

    Engine::Weak<Engine::GameObject> content;
    Engine::Weak<Engine::Button> closeButton;
    float saveTimeScale = 1.0f;

    // Pauses a run that is going; nothing when there is none or it is paused already.
    void OpenMenu();
    // Resumes; nothing when not paused.
    void CloseMenu();
    // Resumes and leaves the run (the pause menu's home control).
    void LeaveRun();
    bool IsPaused() const { return paused_; }
    // A run that can be paused: started and not yet ending.
    static bool RunGoing();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnBackPressed();
    void OnLifecycle(Engine::LifecycleEvent event);
    void Hide();
    bool paused_ = false;
    bool subscribed_ = false;
};

// The run's pause control: shown while a run is going and not paused.
class PauseButton : public Engine::Component {
public:
    Engine::Weak<Engine::GameObject> button;  // first child when not set

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace Zentrova::Torvella::UI
