#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {

class AnimatorController;
struct AnimationClip;

// Plays named states of an AnimatorController on the transforms below its
// object, in Update, on scaled time (or unscaled). On enable it plays the
// default state. A clip played once holds its last pose, or goes on to its
// `next` state, carrying the time left over. A track whose path names no
// object (yet: templates add children after components) is looked up again
// each frame until found; one warning names it if it is still missing on the
// first frame after it was played.
class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller) : controller_(std::move(controller)) {}

    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    // Replaces the states; plays the default state when active.
    void SetController(std::shared_ptr<const AnimatorController> controller);

    // Plays `state` from its start (or from normalizedTime 0..1 of it); an
    // unknown state is logged and changes nothing. The pose is applied at once.
    void Play(std::string_view state);
    void Play(std::string_view state, float normalizedTime);
    bool HasState(std::string_view state) const;

    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    bool unscaledTime() const { return unscaledTime_; }
    void SetUnscaledTime(bool unscaled) { unscaledTime_ = unscaled; }

    // Empty before anything played.
    const std::string& currentState() const { return stateName_; }
    bool IsInState(std::string_view state) const { return stateName_ == state; }
    // Progress through the current state, 0..1 (within the current loop for looped states).
    float normalizedTime() const;
    // Whole loops completed by a looped state since it was played.
    int loopCount() const { return loops_; }
    // Still moving: a looped state, or a state played once that has not reached its end.
    bool IsPlaying() const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct Binding {
        Weak<GameObject> object;
        size_t track = 0;
    };
    void Bind();
    void WarnMissing();
    void Sample();
    void Advance(float dt);

    std::shared_ptr<const AnimatorController> controller_;
    const AnimationClip* clip_ = nullptr;
    std::string stateName_;
    std::vector<Binding> bindings_;
    double time_ = 0;  // seconds into the clip's current loop
    std::vector<std::string> warnedPaths_;
    int missing_ = 0;  // tracks of the current clip without a live object
    int loops_ = 0;
    float speed_ = 1;
    bool unscaledTime_ = false;
};

}  // namespace Engine
