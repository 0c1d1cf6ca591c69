#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Engine {

struct RoutineState;

// A timed sequence written as a C++20 coroutine:
//
//   Engine::Routine Blink(Renderer* r) {
//       for (;;) {
//           r->SetVisible(!r->visible());
//           co_await Engine::WaitSeconds{0.5f};
//       }
//   }
//   component.StartRoutine(Blink(renderer));
//
// A Routine does nothing until it is started on a component, which owns it.
// It runs synchronously up to its first wait, then the scene's scheduler
// resumes it. `co_await child()` runs a child routine to completion inline.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a child routine.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Generational handle of a started routine; stale handles are harmless.
struct RoutineHandle {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    bool Valid() const { return index != UINT32_MAX; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t {
    None,
    NextFrame,
    PhysicsStep,
    BeforePhysicsStep,
    EndOfFrame,
    ScaledSeconds,
    RealSeconds,
    Until
};

// What the running routine is waiting for; filled in by the awaitables.
struct RoutineState {
    Routine::Handle root;
    std::coroutine_handle<> current;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0.0;
    uint64_t requestedFrame = 0;
    uint64_t requestedStep = 0;
    bool requestedInStep = false;  // asked for while a physics step ran
    uint32_t slotIndex = 0;
    std::function<bool()> until;
    class Scheduler* scheduler = nullptr;
};

namespace detail {
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
void Suspend(RoutineState& state, WaitKind kind, double seconds);
}  // namespace detail

// Resume on the next frame, after Update.
struct NextFrame : detail::WaitBase {
    void await_suspend(Routine::Handle h) { detail::Suspend(*h.promise().state, WaitKind::NextFrame, 0); }
};
// Resume after the next physics step.
struct NextPhysicsStep : detail::WaitBase {
    void await_suspend(Routine::Handle h) { detail::Suspend(*h.promise().state, WaitKind::PhysicsStep, 0); }
};
// Resume at the start of the next physics step, before FixedUpdate and the world
// step: what it moves there, that step already sees.
struct BeforePhysicsStep : detail::WaitBase {
    void await_suspend(Routine::Handle h) { detail::Suspend(*h.promise().state, WaitKind::BeforePhysicsStep, 0); }
};
// Resume at the end of this frame, after rendering.
struct EndOfFrame : detail::WaitBase {
    void await_suspend(Routine::Handle h) { detail::Suspend(*h.promise().state, WaitKind::EndOfFrame, 0); }
};
// Resume on the first frame at least `seconds` of scaled time later.
struct WaitSeconds : detail::WaitBase {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) { detail::Suspend(*h.promise().state, WaitKind::ScaledSeconds, seconds); }
};
// Resume on the first frame at least `seconds` of real (unscaled) time later.
struct WaitRealSeconds : detail::WaitBase {
    explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) { detail::Suspend(*h.promise().state, WaitKind::RealSeconds, seconds); }
};
// Resume on the first later frame on which the condition holds (checked after Update).
struct WaitUntil : detail::WaitBase {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().state->until = std::move(condition);
        detail::Suspend(*h.promise().state, WaitKind::Until, 0);
    }
};

}  // namespace Engine
