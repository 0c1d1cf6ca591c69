#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"

namespace Engine {
class GameObject;
class TextMesh;
class TweenAnimation;
}  // namespace Engine

namespace Zentrova::Torvella::UI {

// The running perfect-jump streak on screen: the panel slides in with the first count
// and pulses with every further one; Hide slides it out.
class PerfectJumpCounterUI : public Engine::Component {
public:
    static inline Engine::SceneService<PerfectJumpCounterUI> instance;

    Engine::Weak<Engine::GameObject> content;       // the panel
    Engine::Weak<Engine::TweenAnimation> anim;      // pulse
    Engine::Weak<Engine::TweenAnimation> moveAnim;  // slide-in
    Engine::Weak<Engine::TextMesh> text;

    // Only in the endless mode.
    void Show(int count);
    void Hide();
    bool IsShown() const;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Zentrova::Torvella::UI
