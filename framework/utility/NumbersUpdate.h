#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

namespace Zentrova::Framework {
class ZentrovaAnimator;
}

namespace Zentrova::Framework::Interface {

// A number shown in a text that rolls to a new value: optionally a "+N" change label,
// a start animation before the roll and an end animation after it (animators found by
// id on the given objects). One roll is shown at a time; a new target rolls on from the
// number shown at that moment.
class NumbersUpdate : public Engine::Component {
public:
    Engine::Weak<Engine::Text> textUI;
    Engine::Weak<Engine::Text> numberIncreaseDisplay;
    Engine::Weak<Engine::GameObject> animationObject;
    Engine::Weak<Engine::GameObject> animateOutObject;
    std::string animationStart;
    std::string animationEnd;
    std::vector<Engine::Weak<ZentrovaAnimator>> animations;
    Engine::Weak<ZentrovaAnimator> animationStartAnim;
    Engine::Weak<ZentrovaAnimator> animationEndAnim;
    int32_t currentNumber = 0;
    int32_t interpolationNumber = 0;
    int32_t endNumber = 0;
    float currentNumberF = 0;
    float interpolationNumberF = 0;
    float endNumberF = 0;
    float timer = 0;
    float closeTimer = 0;
    float updateTime = 0.5f;
    std::string prefix;
    std::string suffix;
    std::string formatSpecifier = "N0";
    bool floatMode = false;
    bool forceUpdate = false;
    bool animationBusy = false;
    bool animationStarted = false;
    // The end animation is running. Kept apart from closeTimer, whose 0 would otherwise
    // mean both "not closing" and "an end animation of no length": that replayed the end
    // animation every frame and held every later roll for ever.
    bool closing = false;

    // Rolls to `value`; not visible: jumps there on the next frame, without the change
    // label or animations.
    void SetNumber(int32_t value, bool visible);
    void SetNumber(float value, bool visible);

    // The text shown for a value: prefix + the value formatted + suffix.
    std::string Format(double value) const;

protected:
    void Start() override { Init(); }
    void Update() override;

private:
    void Init();
    Engine::Routine Roll(bool isFloat, int32_t value, float valueF, bool visible);
    bool initialised_ = false;
};

}  // namespace Zentrova::Framework::Interface
