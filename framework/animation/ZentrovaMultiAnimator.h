#pragma once
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/animation/ZentrovaAnimationWrapper.h"

namespace Engine {
class GameObject;
}

namespace Zentrova::Framework {

class ZentrovaAnimator;

// Plays one template entry on any number of other objects, keeping one copy of the
// entry per object (made on first use and kept). The template's animator runs every
// copy's routines, so its object must be active for any play.
class ZentrovaMultiAnimator : public Engine::Component {
public:
    struct Slot {
        Engine::Weak<Engine::GameObject> object;
        WrapperPtr entry;
    };

    Engine::Weak<ZentrovaAnimator> animator;
    // Keyed by the object's liveness token rather than its address, so an object made
    // where a destroyed one lived never picks up that one's copy.
    std::unordered_map<const Engine::Liveness*, Slot> animations;

    // The object's copy; a new one made with these values, where a value of 0 or less
    // takes the template's, when it has none yet (an existing copy is kept as it is).
    WrapperPtr CreateAnimation(Engine::GameObject* object, float curveOffset, float delay, float duration);
    WrapperPtr GetAnimation(Engine::GameObject* object);

    // Only when the object has no button or its button is interactable.
    void Animate(Engine::GameObject* object);
    void Animate(Engine::GameObject* object, bool setupLerp, bool setAnimationData);
    void AnimateWithoutDelay(Engine::GameObject* object);
    void AnimateBackwards(Engine::GameObject* object);
    void AnimateBackwards(Engine::GameObject* object, bool setupLerp, bool setAnimationData);
    void AnimateBackwardsWithoutDelay(Engine::GameObject* object);
    void AnimateBackwardsWithNewDelay(Engine::GameObject* object, float delay);
    void Disable(Engine::GameObject* object);
    void StopAnimating(Engine::GameObject* object);
    void StopAllAnimations();

private:
    // The template animator when it can play now; otherwise logs why and answers null.
    ZentrovaAnimator* Player(Engine::GameObject* object) const;
};

}  // namespace Zentrova::Framework
