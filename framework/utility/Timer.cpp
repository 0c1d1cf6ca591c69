/*
 * Counts a time span down and calls its listeners when it runs out. The owner drives it, either by
 * frame time through UpdateTimer or by clock time through UpdateTicks; both end in Subtract, which
 * does the notifying. A timer with an event name also listens on the event bus, so other code can
 * ask for it by name and get a pointer to it in a reply event.
 */
#include "framework/utility/Timer.h"

#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "framework/events/GameEventManager.h"

namespace Zentrova::Framework::Utility::TimeUtils {

namespace {
using Events::GameEventArgs;
using Events::GameEventManager;
using Events::Handler;

int64_t ToTicks(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<Timer::TimeSpan>(t.time_since_epoch()).count();
}
}  // namespace

int64_t Timer::NowTicks() {
    Engine::Scene* scene = Engine::Scene::Current();
    return ToTicks(scene ? scene->time().Now() : std::chrono::system_clock::now());
}

Timer::Timer(TimeSpan span) : totalTimeSpan(span), timeSpan(span), lastTicks(NowTicks()) {}

Timer::Timer(TimeSpan span, std::string eventName) : Timer(span) {
    requestTimerEvent = std::move(eventName);
    Subscribe();
}

Timer::Timer(TimeSpan span, std::chrono::system_clock::time_point continueFromDate, std::string eventName)
    : Timer(span) {
    // The time since the given date counts as already used: a 60 s span begun 20 s ago has 40 s
    // left, one begun 90 s ago has -30 s.
    timeSpan = span - TimeSpan(lastTicks - ToTicks(continueFromDate));
    requestTimerEvent = std::move(eventName);
    Subscribe();
}

// The bus holds a plain pointer to a timer that is not a scene component: it must
// hear that the timer is gone.
Timer::~Timer() {
    UnsubscribeTimer();
}

void Timer::Subscribe() {
    if (requestTimerEvent.empty()) return;
    // The handler carries this object's address, so the timer must stay at that address while
    // subscribed.
    GameEventManager::Instance().Subscribe(requestTimerEvent, Handler::Of(this, &Timer::RequestTimer));
    subscribed_ = true;
}

void Timer::UnsubscribeTimer() {
    if (!subscribed_ || requestTimerEvent.empty()) return;
    subscribed_ = false;
    // The existence check keeps a timer destroyed late from creating the bus again just to leave
    // it.
    if (GameEventManager::InstanceExists())
        GameEventManager::Instance().Unsubscribe(requestTimerEvent, Handler::Of(this, &Timer::RequestTimer));
}

float Timer::TotalTimeSpan() const {
    return std::chrono::duration<float>(totalTimeSpan).count();
}

float Timer::CurrentTotalSeconds() const {
    return std::chrono::duration<float>(timeSpan).count();
}

// Hours are not wrapped into days, while minutes and seconds wrap at 60: 90065 s left gives 25, 1
// and 5.
int Timer::Hours() const {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(timeSpan).count());
}

int Timer::Minutes() const {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(timeSpan).count() % 60);
}

int Timer::Seconds() const {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(timeSpan).count() % 60);
}

void Timer::UpdateTimer(bool ignoreTimeScale) {
    Engine::Scene* scene = Engine::Scene::Current();
    if (!scene) {
        Engine::Log::Warning("Timer: no current scene to take the frame time from");
        return;
    }
    UpdateTimer(scene->time(), ignoreTimeScale);
}

void Timer::UpdateTimer(const Engine::Time& time, bool ignoreTimeScale) {
    const float scale = time.timeScale();
    // A scale of zero holds the timer even when ignoreTimeScale is set, which also keeps the
    // division below from dividing by zero.
    if (Expired() || !(scale > 0.0f)) return;
    double seconds = time.deltaTime();
    if (ignoreTimeScale) seconds /= scale;
    // Whole ticks rather than whole milliseconds: rounding every frame to a millisecond
    // would run a countdown 2 % fast at 60 frames a second (17 ms for 16.7).
    Subtract(TimeSpan(std::llround(seconds * 1e7)));
}

// lastTicks moves only here, not in UpdateTimer, so driving one timer by both would subtract the
// same time twice.
void Timer::UpdateTicks() {
    if (Expired()) return;
    const int64_t now = NowTicks();
    const int64_t elapsed = now - lastTicks;
    lastTicks = now;
    Subtract(TimeSpan(elapsed));
}

void Timer::Subtract(TimeSpan elapsed) {
    timeSpan -= elapsed;
    if (!Expired()) return;
    // A callback may add or remove listeners, so the loop runs over a copy. Both update methods
    // return early once expired, so they do not repeat the round.
    const auto listeners = onTimeCompleted_;
    for (const Listener& l : listeners) l.callback();
}

int Timer::AddListener(OnTimeCompleted callback) {
    if (!callback) return 0;
    const int id = nextListener_++;
    onTimeCompleted_.push_back({id, callback});
    // A listener that comes after the end is called at once, before the caller has its id.
    if (Expired()) callback();
    return id;
}

void Timer::RemoveListener(int id) {
    std::erase_if(onTimeCompleted_, [id](const Listener& l) { return l.id == id; });
}

// The asker names the event it wants the answer on; without a usable name there is nowhere to
// reply, so the request is dropped with a warning.
void Timer::RequestTimer(const void*, const GameEventArgs& args) {
    const auto reply = args.GetArg(0);
    if (!reply || !reply->IsText() || reply->AsText().empty()) {
        Engine::Log::Warning("Timer \"" + requestTimerEvent +
                             "\": a lookup needs a reply event name as its first argument");
        return;
    }
    GameEventManager::Instance().Notify(reply->AsText(), GameEventArgs{Events::EventArg(this)});
}

}  // namespace Zentrova::Framework::Utility::TimeUtils
