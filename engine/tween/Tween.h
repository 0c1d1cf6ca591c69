#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>

#include "engine/tween/Ease.h"

namespace Engine {

class Component;
class Curve;
class TweenSystem;

// Generational handle of a tween; a stale handle (killed, completed with
// auto-kill, target destroyed) is harmless and reads as inactive.
struct TweenHandle {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    bool Valid() const { return index != UINT32_MAX; }
    bool operator==(const TweenHandle&) const = default;
};

// Restart: every loop runs start -> end. Yoyo: odd loops run back end -> start.
// Incremental: every loop continues from where the previous one ended.
enum class LoopType { Restart, Yoyo, Incremental };

// What a tween drives. Transform properties are written straight to the target's
// transform; Custom goes through getter/setter callbacks.
enum class TweenProperty { Position, LocalPosition, Rotation, LocalEulerAngles, LocalScale, Custom };

// A tween by handle, with chained settings:
//   tweens.Move(*camera, {0, 10, -20}, 1.2f).SetEase(Ease::InOutSine).SetDelay(0.2f).OnComplete([] { ... });
// Every call on a tween that is no longer active does nothing (queries answer
// false / 0), so keeping a Tween past its tween's life is safe.
//
// Playback follows the usual tween-library rules: a tween starts playing when
// created (Pause() right away to hold it); it takes its start value from the
// target when it first runs after its delay, unless From() gave one. Rewind
// goes to the start and pauses; Complete jumps to the end and fires onComplete
// once; PlayBackwards runs from where it is toward the start, where it stops
// (paused, onRewind) without completing. With auto-kill (the default for code
// tweens) a tween that completes forwards is killed.
class Tween {
public:
    Tween() = default;
    Tween(TweenSystem* system, TweenHandle handle) : system_(system), handle_(handle) {}

    TweenHandle handle() const { return handle_; }
    TweenSystem* system() const { return system_; }

    // Settings (before or while playing).
    Tween& SetEase(Ease ease);
    Tween& SetEase(const Curve& curve);  // custom shape over 0..1
    Tween& SetDelay(float seconds);
    // count: 1 plays once, -1 loops forever.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetId(std::string_view id);
    // The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    // Runs on unscaled (real) time: menus keep moving while the game is paused.
    Tween& SetIgnoreTimeScale(bool ignore = true);
    Tween& SetAutoKill(bool autoKill);
    // Also dies with this component (a getter or setter that reads it).
    Tween& SetLink(Component& component);
    // Explicit start value, written to the target at once.
    Tween& From(float value);
    Tween& From(const glm::vec2& value);
    Tween& From(const glm::vec3& value);
    Tween& From(const glm::vec4& value);
    Tween& From(const glm::quat& value);
    // Re-reads the start from the target's present value (relative tweens move
    // their end with it) and goes back to the beginning, paused.
    Tween& SetStartFromCurrent();
    // New end value (absolute, or the offset for relative tweens); rotations take
    // (x, y, z, w) of a quaternion.
    Tween& ChangeEndValue(const glm::vec4& value);

    Tween& OnComplete(std::function<void()> callback);
    Tween& OnStep(std::function<void()> callback);
    Tween& OnRewind(std::function<void()> callback);

    // Control.
    void Play();
    void Pause();
    void Restart(bool includeDelay = true);
    void Rewind();
    void Complete();
    void PlayForward();
    void PlayBackwards();
    void Kill(bool complete = false);

    // State.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    bool IsBackwards() const;
    // Seconds of one loop, or of all loops (infinity for infinite loops); delay excluded.
    float Duration(bool includeLoops = true) const;
    float Delay() const;
    // Seconds played since the start, loops included, delay excluded.
    float Elapsed() const;

private:
    TweenSystem* system_ = nullptr;
    TweenHandle handle_;
};

}  // namespace Engine
