/*
 * Plays keyed clips on transforms found by path below the animator's object. Play picks a clip
 * from the shared controller, binds its tracks to objects and applies the pose at once; after
 * that, Update repairs bindings, advances the time and samples once a frame. Advance may move on
 * to a following state, changing the clip in mid-frame. Bindings hold indices into the current
 * clip's tracks, so Bind has to run after a change of clip and before the next Sample.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {
// Float frame times summed: a clip must still end on the frame its length is reached.
constexpr double kEpsilon = 1e-6;
// Bounds the chain of `next` states one frame may run through (a frame longer than several clips).
constexpr int kMaxTransitionsPerFrame = 16;

// Walks one segment at a time: "Body/EyeL" finds "Body", then "EyeL" from there. Empty segments
// are skipped, so "" gives the starting object; a segment that is not found ends the walk with
// null.
GameObject* FindRelative(GameObject& from, std::string_view path) {
    Transform* t = &from.transform();
    while (!path.empty() && t) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) t = t->Find(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return t ? &t->gameObject() : nullptr;
}
}  // namespace

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // clip_ points into the controller just released, so it must not outlive it. With no clip,
    // Update does nothing; an inactive animator starts its default state in OnEnable.
    clip_ = nullptr;
    stateName_.clear();
    bindings_.clear();
    time_ = 0;
    loops_ = 0;
    if (isActiveAndEnabled() && controller_ && !controller_->defaultState().empty()) Play(controller_->defaultState());
}

bool Animator::HasState(std::string_view state) const {
    return controller_ && controller_->Has(state);
}

void Animator::OnEnable() {
    if (controller_ && !controller_->defaultState().empty()) Play(controller_->defaultState());
}

void Animator::Play(std::string_view state) {
    Play(state, 0.0f);
}

void Animator::Play(std::string_view state, float normalizedTime) {
    const AnimationClip* clip = controller_ ? controller_->Find(state) : nullptr;
    if (!clip) {
        Log::Warning("Animator on \"" + gameObject().name() + "\" has no state \"" + std::string(state) + "\"");
        return;
    }
    clip_ = clip;
    stateName_ = clip->name;
    loops_ = 0;
    // std::clamp would let NaN through, so values that are not finite become 0 first. For a 2 s
    // clip, 0.25 starts at 0.5 s and 1.7 starts at the end.
    const float nt = std::isfinite(normalizedTime) ? std::clamp(normalizedTime, 0.0f, 1.0f) : 0.0f;
    time_ = static_cast<double>(nt) * clip->length;
    Bind();
    Sample();
}

void Animator::Bind() {
    bindings_.clear();
    missing_ = 0;
    if (!clip_) return;
    for (size_t i = 0; i < clip_->tracks.size(); ++i) {
        GameObject* go = FindRelative(gameObject(), clip_->tracks[i].path);
        // Tracks without an object still get a binding, so that WarnMissing can name their paths.
        // While missing_ is above 0, Update binds again each frame.
        if (!go) ++missing_;
        bindings_.push_back(Binding{go, i});
    }
}

void Animator::WarnMissing() {
    for (const Binding& b : bindings_) {
        if (b.object) continue;
        const std::string& path = clip_->tracks[b.track].path;
        // A path is logged once per animator, whichever state uses it, as warnedPaths_ is kept
        // across states and controllers.
        if (std::find(warnedPaths_.begin(), warnedPaths_.end(), path) != warnedPaths_.end()) continue;
        Log::Warning("Animator on \"" + gameObject().name() + "\": state \"" + clip_->name + "\" animates \"" + path +
                     "\", which is not there");
        warnedPaths_.push_back(path);
    }
}

void Animator::Sample() {
    if (!clip_) return;
    const float t = static_cast<float>(time_);
    for (const Binding& b : bindings_) {
        GameObject* go = b.object.Get();
        if (!go) continue;
        const AnimationTrack& track = clip_->tracks[b.track];
        const float v = track.curve.Evaluate(t);
        Transform& tr = go->transform();
        // The channels run x, y, z for each property, so the remainder is the vector index:
        // LocalEulerZ is 5 and gives 2.
        const int axis = static_cast<int>(track.channel) % 3;
        switch (track.channel) {
            case AnimChannel::LocalPositionX:
            case AnimChannel::LocalPositionY:
            case AnimChannel::LocalPositionZ: {
                // Only the track's own axis is replaced; the other two keep what other tracks or
                // game code set.
                glm::vec3 p = tr.localPosition();
                p[axis] = v;
                tr.SetLocalPosition(p);
                break;
            }
            case AnimChannel::LocalEulerX:
            case AnimChannel::LocalEulerY:
            case AnimChannel::LocalEulerZ: {
                glm::vec3 e = tr.localEulerAngles();
                e[axis] = v;
                tr.SetLocalEulerAngles(e);
                break;
            }
            case AnimChannel::LocalScaleX:
            case AnimChannel::LocalScaleY:
            case AnimChannel::LocalScaleZ: {
                glm::vec3 s = tr.localScale();
                s[axis] = v;
                tr.SetLocalScale(s);
                break;
            }
        }
    }
}

void Animator::Advance(float dt) {
    if (!clip_ || !std::isfinite(dt)) return;
    time_ += dt;
    // If the limit is reached, the time left over stays in time_ and the next call carries on from
    // there.
    for (int step = 0; step < kMaxTransitionsPerFrame; ++step) {
        const double length = clip_->length;
        if (clip_->loop) {
            if (time_ >= length - kEpsilon) {
                // One long frame may complete several loops: with length 1 and time 2.3, n is 2
                // and 0.3 remains. At 0.9999999 the tolerance makes n 1, and the max turns the
                // slightly negative rest into 0.
                double n = std::floor((time_ + kEpsilon) / length);
                loops_ += static_cast<int>(n);
                time_ = std::max(0.0, time_ - n * length);
            } else if (time_ < 0) {
                // Reached when a negative speed runs the loop backwards: with length 1, -0.25
                // wraps to 0.75. loops_ is not reduced.
                time_ = std::fmod(time_, length) + length;
            }
            return;
        }
        if (time_ < 0) {
            time_ = 0;
            return;
        }
        if (time_ < length - kEpsilon) return;
        const AnimationClip* next = clip_->next.empty() ? nullptr : controller_->Find(clip_->next);
        // The excess goes to the next state: a 0.5 s clip at 0.55 s starts its successor at 0.05
        // s.
        const double over = std::max(0.0, time_ - length);
        time_ = length;
        if (!next) return;  // played once: hold the last pose
        // The finished clip's end pose first, so channels the next state leaves alone rest there.
        Sample();
        clip_ = next;
        stateName_ = next->name;
        loops_ = 0;
        time_ = over;
        Bind();
    }
}

void Animator::Update() {
    if (!clip_) return;
    if (!missing_)
        for (const Binding& b : bindings_) missing_ += b.object ? 0 : 1;  // a bound child was destroyed
    if (missing_) {
        // Binding again before warning lets children added since Play be found, so only paths
        // still missing are logged.
        Bind();
        if (missing_) WarnMissing();
    }
    const float dt = unscaledTime_ ? time().unscaledDeltaTime() : time().deltaTime();
    Advance(dt * speed_ * clip_->speed);
    // This also runs after a clip has ended, so the held pose is written every frame and overrides
    // other changes to those channels.
    Sample();
}

float Animator::normalizedTime() const {
    if (!clip_ || clip_->length <= 0) return 0.0f;
    return static_cast<float>(std::clamp(time_ / clip_->length, 0.0, 1.0));
}

// Shares Advance's tolerance, so both agree on when a clip has ended. Speed is not considered: a
// clip held by speed 0 still counts as playing.
bool Animator::IsPlaying() const {
    return clip_ && (clip_->loop || time_ < clip_->length - kEpsilon);
}

}  // namespace Engine
