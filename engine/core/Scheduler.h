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
    void Resume(uint32_t index);
    void Finish(uint32_t index);
    void ResumePass(bool (*match)(const RoutineState&, const Scheduler&));
    void Compact();

    const Time& time_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> order_;  // slot indices in start order
    std::vector<Pending> invokes_;
    uint64_t pass_ = 0;
    int passDepth_ = 0;
    int invokeDepth_ = 0;
    bool orderDirty_ = false;
    bool invokesDirty_ = false;

    friend struct SchedulerMatch;
};

}  // namespace Engine
