#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace Engine {

class Component;
class Time;

// Runs the routines and delayed calls of one scene. Entries are kept in slots
// addressed by generational handles; entries added while a pass runs join the
// next pass, entries removed during a pass are marked and compacted after it.
// A routine is never destroyed while it is on the call stack: stopping one
// from inside itself marks it and it is freed once it has suspended.
class Scheduler {
public:
    explicit Scheduler(const Time& time);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RoutineCount() const;  // live routines (not yet finished or stopped)

    // Passes of the frame loop.
    void ResumeBeforePhysicsStep();  // at the start of a step, before FixedUpdate
    void ResumePhysicsStep();
    void ResumeFrame();  // next-frame, seconds and condition waits
    void ResumeEndOfFrame();

    // Delayed calls by name.
    void Invoke(const Component* owner, std::string_view name, double delay, double repeat, std::function<void()> call);
    void CancelInvoke(const Component* owner, std::string_view name);
    void CancelAllInvokes(const Component* owner);
    bool IsInvoking(const Component* owner, std::string_view name) const;
    bool IsInvoking(const Component* owner) const;
    void RunInvokes();
    size_t InvokeCount() const;

    // Called by the routine awaitables.
    void NoteSuspend(RoutineState& state, WaitKind kind, double seconds);

private:
    struct Slot;
    struct Pending;
    // A routine waiting in one of the wait lists; stale once the routine
    // resumed or stopped (its wait sequence moved on).
    struct Waiting {
        uint32_t index;
        uint32_t generation;
        uint64_t waitSeq;
        double resumeAt;
        uint64_t order;
    };
    struct Later {
        bool operator()(const Waiting& a, const Waiting& b) const {
            return a.resumeAt != b.resumeAt ? a.resumeAt > b.resumeAt : a.order > b.order;
        }
    };
    void Resume(uint32_t index);
    void Finish(uint32_t index);
    bool Current(const Waiting& w) const;
    void ResumeList(std::vector<Waiting>& list, WaitKind kind);
    void ResumeTimers(std::vector<Waiting>& heap, double now);

    const Time& time_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    // Wait lists: routines that poll each frame (next frame, condition), timers
    // kept in heaps (cost nothing until due), physics-step (before and after) and
    // end-of-frame lists.
    std::vector<Waiting> frameWaits_, physicsWaits_, preStepWaits_, endWaits_;
    std::vector<Waiting> scaledTimers_, realTimers_;
    std::vector<Waiting> scratch_;
    std::vector<Waiting> spare_;
    uint64_t waitOrder_ = 0;
    size_t liveRoutines_ = 0;
    std::vector<Pending> invokes_;
    int invokeDepth_ = 0;
    bool invokesDirty_ = false;
};

}  // namespace Engine
