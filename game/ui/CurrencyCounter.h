#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"

namespace Engine {
class Text;
class TweenAnimation;
}  // namespace Engine

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Torvella::UI {

// The coin balance as a number: coins picked up in a run add to it at once, the end of a
// run and every purchase set it from the statistic "TotalCurrency". A change pops the
// number (not in the first second after launch, when it is only being set).
class CurrencyCounter : public Engine::Component {
public:
    static inline Engine::SceneService<CurrencyCounter> Instance;

    Engine::Weak<Engine::Text> _text;  // the text on this object when not set
    bool BlockUpdate = false;
    Engine::Weak<Engine::TweenAnimation> Animation;  // the pop
    int stat = 0;

    // From the statistic.
    void FullUpdate();
    // A pickup of argument 0 coins.
    void AdditiveUpdate(const Framework::Events::GameEventArgs& args);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Show();
    void Pop();
    bool PopsYet() const;
    bool subscribed_ = false;
};

}  // namespace Zentrova::Torvella::UI
