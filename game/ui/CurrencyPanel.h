#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"

namespace Engine {
class GameObject;
class TweenAnimation;
}  // namespace Engine

namespace Zentrova::Torvella::UI {

// The coin balance on the menus: the main menu, the level select and the end of a
// completed level show it, a preset level's start hides it. It slides in and out with
// its tween animation. When coins are off in this game it is never shown.
class CurrencyPanel : public Engine::Component {
public:
    static inline Engine::SceneService<CurrencyPanel> instance;

    Engine::Weak<Engine::GameObject> _child;          // first child when not set
    Engine::Weak<Engine::TweenAnimation> _animation;  // the one on this object when not set
    bool isActive = true;

    void Show();
    void Hide();
    void DoHide();

protected:
    void Awake() override;
};

}  // namespace Zentrova::Torvella::UI
