#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

struct Scheduler::Slot {
    std::unique_ptr<RoutineState> state;
    const Component* owner = nullptr;
    uint32_t generation = 1;
    bool running = false;        // on the call stack right now
    bool stopRequested = false;  // free it once it suspends
    bool live = false;
};

struct Scheduler::Pending {
    const Component* owner = nullptr;
    std::string name;
    double fireAt = 0;
    double repeat = -1;  // < 0: once
    uint64_t requestedFrame = 0;
    std::function<void()> call;
    bool cancelled = false;
    bool firing = false;
};

namespace detail {
void Suspend(RoutineState& state, WaitKind kind, double seconds) {
    state.scheduler->NoteSuspend(state, kind, seconds);
}
}  // namespace detail

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        p.state->current = p.continuation;
        return p.continuation;
    }
    p.state->wait = WaitKind::None;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& child = handle_.promise();
    child.state = parent.promise().state;
    child.continuation = parent;
    child.state->current = handle_;
    return handle_;
}

void Routine::await_resume() {
    if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
}

Scheduler::Scheduler(const Time& time) : time_(time) {}

Scheduler::~Scheduler() {
    for (auto& s : slots_)
        if (s.state && s.state->root) s.state->root.destroy();
}

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.state = std::make_unique<RoutineState>();
    slot.state->root = routine.Release();
    slot.state->current = slot.state->root;
    slot.state->scheduler = this;
    slot.state->root.promise().state = slot.state.get();
    slot.owner = owner;
    slot.live = true;
    slot.stopRequested = false;
    order_.push_back(index);
    RoutineHandle handle{index, slot.generation};
    // Runs synchronously up to its first wait, as callers expect.
    Resume(index);
    return handle;
}

void Scheduler::NoteSuspend(RoutineState& state, WaitKind kind, double seconds) {
    state.wait = kind;
    state.requestedFrame = time_.frameCount();
    state.requestedStep = time_.physicsStepCount();
    state.requestedPass = pass_;
    if (kind == WaitKind::ScaledSeconds) state.resumeAt = time_.time() + seconds;
    if (kind == WaitKind::RealSeconds) state.resumeAt = time_.unscaledTime() + seconds;
}

void Scheduler::Resume(uint32_t index) {
    Slot& slot = slots_[index];
    if (!slot.live || slot.stopRequested) return;
    RoutineState* state = slot.state.get();
    state->wait = WaitKind::None;
    state->until = nullptr;
    slot.running = true;
    state->current.resume();
    // slots_ may have grown while it ran: take the slot again.
    Slot& after = slots_[index];
    after.running = false;
    auto& promise = after.state->root.promise();
    if (promise.exception) {
        try {
            std::rethrow_exception(promise.exception);
        } catch (const std::exception& e) {
            Log::Error(std::string("Routine failed: ") + e.what());
        } catch (...) {
            Log::Error("Routine failed with an unknown exception");
        }
        promise.exception = nullptr;
        Finish(index);
        return;
    }
    if (after.stopRequested || after.state->root.done()) Finish(index);
}

void Scheduler::Finish(uint32_t index) {
    Slot& slot = slots_[index];
    if (!slot.live) return;
    if (slot.running) {
        slot.stopRequested = true;
        return;
    }
    Routine::Handle root = slot.state->root;
    slot.state->root = {};
    slot.live = false;
    slot.stopRequested = false;
    slot.owner = nullptr;
    ++slot.generation;
    orderDirty_ = true;
    // Destroying the frame runs destructors of its locals, which may start or
    // stop other routines: the slot is already released.
    auto state = std::move(slot.state);
    if (root) root.destroy();
    freeSlots_.push_back(index);
    if (passDepth_ == 0) Compact();
}

void Scheduler::Stop(RoutineHandle handle) {
    if (!handle.Valid() || handle.index >= slots_.size()) return;
    Slot& slot = slots_[handle.index];
    if (!slot.live || slot.generation != handle.generation) return;
    Finish(handle.index);
}

void Scheduler::StopAll(const Component* owner) {
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live && slots_[i].owner == owner) Finish(i);
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    if (!handle.Valid() || handle.index >= slots_.size()) return false;
    const Slot& slot = slots_[handle.index];
    return slot.live && !slot.stopRequested && slot.generation == handle.generation;
}

size_t Scheduler::RoutineCount() const {
    size_t n = 0;
    for (const auto& s : slots_) n += s.live && !s.stopRequested;
    return n;
}

void Scheduler::Compact() {
    if (!orderDirty_) return;
    std::erase_if(order_, [this](uint32_t i) { return !slots_[i].live; });
    orderDirty_ = false;
}

void Scheduler::ResumePass(bool (*match)(const RoutineState&, const Scheduler&)) {
    ++pass_;
    ++passDepth_;
    // Index loop over the length at pass start: routines started meanwhile wait for the next pass.
    const size_t n = order_.size();
    for (size_t k = 0; k < n; ++k) {
        uint32_t index = order_[k];
        Slot& slot = slots_[index];
        if (!slot.live || slot.stopRequested || slot.running) continue;
        // A slot reused during this pass belongs to a routine that joins next pass.
        if (slot.state->requestedPass >= pass_) continue;
        if (!match(*slot.state, *this)) continue;
        Resume(index);
    }
    --passDepth_;
    if (passDepth_ == 0) Compact();
}

struct SchedulerMatch {
    static bool Physics(const RoutineState& s, const Scheduler& sc) {
        return s.wait == WaitKind::PhysicsStep && sc.time_.physicsStepCount() > s.requestedStep;
    }
    static bool Frame(const RoutineState& s, const Scheduler& sc) {
        if (sc.time_.frameCount() <= s.requestedFrame) return false;
        // Tolerance so that 120 frames of 1/120 s make exactly one second.
        constexpr double eps = 1e-7;
        switch (s.wait) {
            case WaitKind::NextFrame:
                return true;
            case WaitKind::ScaledSeconds:
                return sc.time_.time() + eps >= s.resumeAt;
            case WaitKind::RealSeconds:
                return sc.time_.unscaledTime() + eps >= s.resumeAt;
            case WaitKind::Until:
                return s.until && s.until();
            default:
                return false;
        }
    }
    static bool End(const RoutineState& s, const Scheduler&) { return s.wait == WaitKind::EndOfFrame; }
};

void Scheduler::ResumePhysicsStep() {
    ResumePass(&SchedulerMatch::Physics);
}
void Scheduler::ResumeFrame() {
    ResumePass(&SchedulerMatch::Frame);
}
void Scheduler::ResumeEndOfFrame() {
    ResumePass(&SchedulerMatch::End);
}

void Scheduler::Invoke(const Component* owner, std::string_view name, double delay, double repeat,
                       std::function<void()> call) {
    Pending p;
    p.owner = owner;
    p.name = std::string(name);
    p.fireAt = time_.time() + std::max(0.0, delay);
    p.repeat = repeat;
    p.requestedFrame = time_.frameCount();
    p.call = std::move(call);
    invokes_.push_back(std::move(p));
}

void Scheduler::CancelInvoke(const Component* owner, std::string_view name) {
    for (auto& p : invokes_)
        if (p.owner == owner && p.name == name && !p.cancelled) {
            p.cancelled = true;
            invokesDirty_ = true;
        }
    if (invokeDepth_ == 0) {
        std::erase_if(invokes_, [](const Pending& p) { return p.cancelled; });
        invokesDirty_ = false;
    }
}

void Scheduler::CancelAllInvokes(const Component* owner) {
    for (auto& p : invokes_)
        if (p.owner == owner && !p.cancelled) {
            p.cancelled = true;
            invokesDirty_ = true;
        }
}

bool Scheduler::IsInvoking(const Component* owner, std::string_view name) const {
    for (const auto& p : invokes_)
        if (p.owner == owner && p.name == name && !p.cancelled && !(p.firing && p.repeat < 0)) return true;
    return false;
}

bool Scheduler::IsInvoking(const Component* owner) const {
    for (const auto& p : invokes_)
        if (p.owner == owner && !p.cancelled && !(p.firing && p.repeat < 0)) return true;
    return false;
}

size_t Scheduler::InvokeCount() const {
    size_t n = 0;
    for (const auto& p : invokes_) n += !p.cancelled;
    return n;
}

void Scheduler::RunInvokes() {
    if (invokeDepth_ > 0) return;
    ++invokeDepth_;
    constexpr double eps = 1e-7;
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled || invokes_[i].requestedFrame >= time_.frameCount()) continue;
        if (time_.time() + eps < invokes_[i].fireAt) continue;
        // The call may add invokes (reallocating the list): work on a moved-out copy.
        invokes_[i].firing = true;
        std::function<void()> call = invokes_[i].call;
        call();
        Pending& p = invokes_[i];
        p.firing = false;
        if (p.cancelled) continue;
        if (p.repeat >= 0) {
            p.fireAt += std::max(p.repeat, 1e-4);
            p.requestedFrame = time_.frameCount();
        } else {
            p.cancelled = true;
            invokesDirty_ = true;
        }
    }
    --invokeDepth_;
    if (invokesDirty_) {
        std::erase_if(invokes_, [](const Pending& p) { return p.cancelled; });
        invokesDirty_ = false;
    }
}

}  // namespace Engine
