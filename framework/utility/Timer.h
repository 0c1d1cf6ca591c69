#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {
class Time;
}
namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Framework::Utility::TimeUtils {

// A countdown with no clock of its own: its owner drives it once a frame with
// UpdateTimer (game time) or UpdateTicks (the wall clock). When the time left drops
// below zero it calls its callbacks once. A timer given an event name answers lookups
// on the event bus: notify that name with a reply event name and the timer notifies the
// reply with itself as the one argument.
class Timer {
public:
    // Ticks of 100 ns, as the wall-clock readings are kept.
    using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    using OnTimeCompleted = std::function<void()>;

    explicit Timer(TimeSpan timeSpan);
    Timer(TimeSpan timeSpan, std::string requestTimerEvent);
    // Continues a countdown begun at `continueFromDate`: the wall-clock time since then
    // is already gone.
    Timer(TimeSpan timeSpan, std::chrono::system_clock::time_point continueFromDate, std::string requestTimerEvent);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    TimeSpan totalTimeSpan{0};
    TimeSpan timeSpan{0};
    int64_t lastTicks = 0;
    std::string requestTimerEvent;

    float TotalTimeSpan() const;
    // Whole hours of the time left, counted in total (26 h 5 min reads 26).
    int Hours() const;
    int Minutes() const;
    int Seconds() const;
    // Seconds left; negative once expired.
    float CurrentTotalSeconds() const;
    bool Expired() const { return timeSpan < TimeSpan::zero(); }

    // One frame of game time (real time with ignoreTimeScale), from the current scene
    // or the given one. Nothing happens once expired or while the time scale is 0.
    void UpdateTimer(bool ignoreTimeScale);
    void UpdateTimer(const Engine::Time& time, bool ignoreTimeScale);
    // The wall-clock time since the last reading.
    void UpdateTicks();

    // Returns an id for RemoveListener. A callback added to an expired timer runs at once.
    int AddListener(OnTimeCompleted callback);
    void RemoveListener(int id);

    void RequestTimer(const void* sender, const Events::GameEventArgs& args);
    void UnsubscribeTimer();

    // The clock the wall-clock readings come from: the current scene's (which tests and
    // --now set), else the system clock; in ticks since the epoch.
    static int64_t NowTicks();

private:
    void Subtract(TimeSpan elapsed);
    void Subscribe();

    struct Listener {
        int id;
        OnTimeCompleted callback;
    };
    std::vector<Listener> onTimeCompleted_;
    int nextListener_ = 1;
    bool subscribed_ = false;
};

}  // namespace Zentrova::Framework::Utility::TimeUtils
