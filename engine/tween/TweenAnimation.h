#pragma once
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/AuthoredTween.h"
#include "engine/tween/Tween.h"

namespace Engine {

class GameObject;

// An authored tween living on an object, the editor-tween-component pattern:
// one component per tween, picked by its id. The tween is made when the
// component wakes (or, when its target is not there yet, on its first frame or
// first use), plays at once when autoPlay is set, and is
// kept (not auto-killed) by default so it can be replayed, reversed and
// rewound. It dies with this component and with its target.
class TweenAnimation : public Component {
public:
    TweenAnimation() = default;
    explicit TweenAnimation(AuthoredTween definition) : definition_(std::move(definition)) {}

    const AuthoredTween& definition() const { return definition_; }
    // Replaces the definition; the tween is made again (paused unless autoPlay).
    void SetDefinition(AuthoredTween definition);
    const std::string& id() const { return definition_.id; }
    bool autoPlay() const { return definition_.autoPlay; }
    // The object the tween drives (this object, or the one at the target path).
    GameObject* targetObject() const;

    void Play();
    void Pause();
    void Restart(bool includeDelay = true);
    void Rewind();
    void Complete();
    void PlayForward();
    void PlayBackwards();
    // Re-reads the start from the target's present value (a camera move that
    // starts where the camera is now) and plays from there, delay included.
    void RestartFromCurrent();
    // New end value (the offset for relative tweens); keeps the playback state.
    void SetEndValue(const glm::vec4& to);
    glm::vec4 endValue() const;

    bool IsPlaying() const;
    bool IsComplete() const;
    // One run (all loops) without, or with, the delay; infinity for infinite loops.
    float Duration(bool includeDelay = false) const;
    float Delay() const { return definition_.delay; }
    // The underlying tween (made on demand); inactive when it cannot be made.
    Tween tween();

    // The tween animations on `object` (and its descendants when `children`)
    // whose id is `id` (all when empty), active or not, in component order, depth first.
    static std::vector<TweenAnimation*> On(GameObject& object, std::string_view id = {}, bool children = false);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool Ensure(bool report = true);  // makes the tween when missing; false when it cannot
    void KillTween();

    AuthoredTween definition_;
    Tween tween_;
    bool warned_ = false;
    bool made_ = false;
};

}  // namespace Engine
