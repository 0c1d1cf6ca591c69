/*
 * Resumes the coroutines and fires the named delayed calls of a scene at set points of its frame.
 * Start runs a routine to its first wait, where NoteSuspend files it in a wait list or timer heap;
 * a later pass checks that the entry is still current and due, and Resume continues the routine or
 * hands it to Finish. Entries of a stopped routine stay listed: a changed generation or wait
 * sequence makes them stale, and the passes drop them. Resumed code may start, stop or cancel
 * other work, so Resume and RunInvokes look their entry up by index again afterwards.
 */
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
    // Raised when the slot is freed, so handles and wait entries made for an earlier routine in
    // the same slot no longer match.
    uint32_t generation = 1;
    bool running = false;        // on the call stack right now
    bool stopRequested = false;  // free it once it suspends
    bool live = false;
    // Moves on when the routine suspends, resumes or finishes; a wait entry counts only while its
    // own copy equals this value.
    uint64_t waitSeq = 0;
};

struct Scheduler::Pending {
    const Component* owner = nullptr;
    std::string name;
    double fireAt = 0;
    double repeat = -1;  // < 0: once
    // The frame of the request or of the last firing; the call cannot fire until a later frame.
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

// A finished child hands control straight back to the parent that awaited it. A root has no
// continuation, so the no-op handle returns control to Resume, which then finds the root done.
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
    // The child shares its parent's state, so its waits are filed under the same slot, and current
    // makes the next Resume enter the innermost routine instead of the root.
    child.state = parent.promise().state;
    child.continuation = parent;
    child.state->current = handle_;
    return handle_;
}

// Carries a child's exception into the parent, which may catch it; Resume looks only at the root's
// promise.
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
    slot.state->slotIndex = index;
    // A child awaited during the first run copies this pointer, so it has to be set before Resume.
    slot.state->root.promise().state = slot.state.get();
    slot.owner = owner;
    slot.live = true;
    slot.stopRequested = false;
    ++liveRoutines_;
    // Taken before the run: a routine that ends without waiting raises the generation in Finish,
    // so the handle returned for it is already stale.
    RoutineHandle handle{index, slot.generation};
    // Runs synchronously up to its first wait, as callers expect.
    Resume(index);
    return handle;
}

// Reached while the routine is still on the call stack. The frame, step and in-step values
// recorded here let the passes tell a wait asked for just now from one that is due.
void Scheduler::NoteSuspend(RoutineState& state, WaitKind kind, double seconds) {
    state.wait = kind;
    state.requestedFrame = time_.frameCount();
    state.requestedStep = time_.physicsStepCount();
    state.requestedInStep = time_.inPhysicsStep();
    const uint32_t index = state.slotIndex;
    Slot& slot = slots_[index];
    Waiting w{index, slot.generation, ++slot.waitSeq, 0.0, ++waitOrder_};
    switch (kind) {
        case WaitKind::NextFrame:
        case WaitKind::Until:
            frameWaits_.push_back(w);
            break;
        case WaitKind::PhysicsStep:
            physicsWaits_.push_back(w);
            break;
        case WaitKind::BeforePhysicsStep:
            preStepWaits_.push_back(w);
            break;
        case WaitKind::EndOfFrame:
            endWaits_.push_back(w);
            break;
        case WaitKind::ScaledSeconds:
            // Inside a physics step time() answers the physics clock, so the deadline counts from
            // that. A wait of 0.5 asked at 2.0 is due at 2.5.
            w.resumeAt = state.resumeAt = time_.time() + seconds;
            scaledTimers_.push_back(w);
            std::push_heap(scaledTimers_.begin(), scaledTimers_.end(), Later{});
            break;
        case WaitKind::RealSeconds:
            w.resumeAt = state.resumeAt = time_.unscaledTime() + seconds;
            realTimers_.push_back(w);
            std::push_heap(realTimers_.begin(), realTimers_.end(), Later{});
            break;
        case WaitKind::None:
            break;
    }
}

void Scheduler::Resume(uint32_t index) {
    Slot& slot = slots_[index];
    if (!slot.live || slot.stopRequested) return;
    // The state is a heap object, so this pointer survives growth of slots_, which the slot
    // reference does not.
    RoutineState* state = slot.state.get();
    state->wait = WaitKind::None;
    state->until = nullptr;
    ++slot.waitSeq;  // whatever list still names this routine is now stale
    slot.running = true;
    state->current.resume();
    // slots_ may have grown while it ran: take the slot again.
    Slot& after = slots_[index];
    after.running = false;
    auto& promise = after.state->root.promise();
    // A failure ends this routine alone: it is logged here and does not reach the pass, which goes
    // on to its next entry.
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
    // The frame cannot be destroyed while it executes. Resume calls Finish again once the routine
    // has suspended and running is false.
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
    ++slot.waitSeq;
    --liveRoutines_;
    // Destroying the frame runs destructors of its locals, which may start or
    // stop other routines: the slot is released first.
    auto state = std::move(slot.state);
    if (root) root.destroy();
    // Given back last, so a routine started by one of those destructors takes a different slot.
    freeSlots_.push_back(index);
}

void Scheduler::Stop(RoutineHandle handle) {
    if (!handle.Valid() || handle.index >= slots_.size()) return;
    Slot& slot = slots_[handle.index];
    // With handle {3, 1}, finishing slot 3 raises its generation to 2; the next routine there gets
    // {3, 2}, and stopping the old handle leaves it alone.
    if (!slot.live || slot.generation != handle.generation) return;
    Finish(handle.index);
}

void Scheduler::StopAll(const Component* owner) {
    // Goes by index and rereads the size, because Finish can run destructors that start routines
    // and grow slots_.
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

// Tells whether an entry still stands for a suspended routine. An entry filed with sequence 4 goes
// stale when Resume moves the slot to 5; the next wait is filed with 6.
bool Scheduler::Current(const Waiting& w) const {
    const Slot& slot = slots_[w.index];
    return slot.live && !slot.stopRequested && !slot.running && slot.generation == w.generation &&
           slot.waitSeq == w.waitSeq;
}

void Scheduler::ResumeList(std::vector<Waiting>& list, WaitKind kind) {
    // Work on this pass's entries only: routines that suspend meanwhile land in
    // `list` again and wait for the next pass.
    // The spare keeps its capacity from pass to pass: no allocation per frame.
    std::vector<Waiting>& current = spare_;
    current.clear();
    current.swap(list);
    for (const Waiting& w : current) {
        if (!Current(w)) continue;
        const RoutineState& s = *slots_[w.index].state;
        bool due = false;
        // EndPhysicsStep raises the step count. A wait asked at count 5 is due here at 6. A
        // before-step wait asked inside step 5 also needs 6, but one asked between steps is due at
        // the next step even though the count is still 5.
        if (kind == WaitKind::PhysicsStep) {
            due = time_.physicsStepCount() > s.requestedStep;
        } else if (kind == WaitKind::BeforePhysicsStep) {
            // The step beginning now, unless it is the one that asked.
            due = time_.physicsStepCount() > s.requestedStep || !s.requestedInStep;
        } else if (kind == WaitKind::EndOfFrame) {
            due = true;
        } else if (time_.frameCount() > s.requestedFrame) {
            due = s.wait == WaitKind::NextFrame || (s.wait == WaitKind::Until && s.until && s.until());
        }
        if (!due) {
            // The condition just polled is outside code and may have ended this wait, so the entry
            // is kept only if it is still current.
            if (Current(w)) list.push_back(w);
            continue;
        }
        Resume(w.index);
    }
    // Keep the larger buffer for the list, the other one as the spare.
    if (list.capacity() < current.capacity()) {
        // The entries fit into the larger buffer, so this copy does not allocate.
        current.assign(list.begin(), list.end());
        list.swap(current);
    }
    current.clear();
}

// Takes the due entries off the heap first, earliest deadline first and equal deadlines in the
// order they were asked, and resumes them afterwards, so timers added by resumed routines cannot
// disturb the popping.
void Scheduler::ResumeTimers(std::vector<Waiting>& heap, double now) {
    // Tolerance so that 120 frames of 1/120 s make exactly one second.
    constexpr double eps = 1e-7;
    scratch_.clear();
    std::vector<Waiting> notYet;
    while (!heap.empty() && heap.front().resumeAt <= now + eps) {
        std::pop_heap(heap.begin(), heap.end(), Later{});
        Waiting w = heap.back();
        heap.pop_back();
        if (!Current(w)) continue;
        // A zero wait asked for during this frame still waits for the next one.
        if (slots_[w.index].state->requestedFrame >= time_.frameCount())
            notYet.push_back(w);
        else
            scratch_.push_back(w);
    }
    // Put back only after the loop: pushed inside it, such an entry would be due again at once and
    // the loop would not end.
    for (const Waiting& w : notYet) {
        heap.push_back(w);
        std::push_heap(heap.begin(), heap.end(), Later{});
    }
    std::vector<Waiting> due;
    due.swap(scratch_);
    // Checked a second time because a routine resumed earlier in this loop may have stopped a
    // later one.
    for (const Waiting& w : due)
        if (Current(w)) Resume(w.index);
    due.clear();
    if (scratch_.capacity() < due.capacity()) scratch_.swap(due);
}

void Scheduler::ResumeBeforePhysicsStep() {
    ResumeList(preStepWaits_, WaitKind::BeforePhysicsStep);
}

void Scheduler::ResumePhysicsStep() {
    ResumeList(physicsWaits_, WaitKind::PhysicsStep);
}

// Frame and condition waits run before timers, and scaled timers before real ones. A routine that
// moves from one kind to another here still waits for the next frame.
void Scheduler::ResumeFrame() {
    ResumeList(frameWaits_, WaitKind::NextFrame);
    ResumeTimers(scaledTimers_, time_.time());
    ResumeTimers(realTimers_, time_.unscaledTime());
}

void Scheduler::ResumeEndOfFrame() {
    ResumeList(endWaits_, WaitKind::EndOfFrame);
}

void Scheduler::Invoke(const Component* owner, std::string_view name, double delay, double repeat,
                       std::function<void()> call) {
    Pending p;
    p.owner = owner;
    p.name = std::string(name);
    // A negative delay counts as zero, and even a zero delay fires no earlier than the next frame.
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
    // During RunInvokes entries are only marked, since erasing would shift the indexes that loop
    // is using.
    if (invokeDepth_ == 0) {
        std::erase_if(invokes_, [](const Pending& p) { return p.cancelled; });
        invokesDirty_ = false;
    }
}

// Only marks the entries; RunInvokes, or a CancelInvoke outside its pass, erases them later.
void Scheduler::CancelAllInvokes(const Component* owner) {
    for (auto& p : invokes_)
        if (p.owner == owner && !p.cancelled) {
            p.cancelled = true;
            invokesDirty_ = true;
        }
}

bool Scheduler::IsInvoking(const Component* owner, std::string_view name) const {
    // A one-shot call no longer counts while it is firing, so it sees itself as not pending; a
    // repeating one still counts.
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
    // Fixed before the loop, so calls added by a firing call wait for a later pass.
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled || invokes_[i].requestedFrame >= time_.frameCount()) continue;
        if (time_.time() + eps < invokes_[i].fireAt) continue;
        // The call may add invokes (reallocating the list): work on a moved-out copy.
        invokes_[i].firing = true;
        // Copied rather than moved, because a repeating entry needs its callable again.
        std::function<void()> call = invokes_[i].call;
        call();
        Pending& p = invokes_[i];
        p.firing = false;
        if (p.cancelled) continue;
        if (p.repeat >= 0) {
            // Counts from the planned time, not the current one, so lateness does not add up: a
            // call due at 2.0 with repeat 0.5 that fires at 2.1 is next due at 2.5. It fires at
            // most once a frame, and a repeat of 0 still advances by 0.0001.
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
