#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Object.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/GameEventLogger.h"
#include "framework/events/Handler.h"
#include "framework/utility/SingletonClass.h"

namespace Zentrova::Framework::Events {

// The game event bus: named events with plain subscribers, a prioritised chain and a
// queue of argument records. The game uses the one instance,
// GameEventManager::Instance(); separate instances are for tests and tools.
//
// Plain delivery calls every subscriber of the name, in subscription order, with the
// list as it was when the delivery began. A prioritised notify calls one subscriber:
// the first in priority order on an initial notify, else the next; each passes control
// on by notifying again with isInitialNotify false. Equal priorities run in the order
// they subscribed.
//
// Subscriptions end with their owner: when a component is destroyed, every handler it
// owns (plain and prioritised) is dropped, and a delivery under way skips it.
//
// An operation on a name nobody has used creates the entry for Subscribe*, Notify*,
// NotifyCallback and Enqueue; the others answer false (or none) and log nothing. An
// unsubscription removes the entry once nothing is subscribed to it, plainly or by
// priority, and nothing is queued.
//
// A handler that throws stops the delivery and the exception reaches the caller; the
// chain's cursor has already moved past it. Main thread only; no locks.
class GameEventManager : public Utility::SingletonClass<GameEventManager> {
public:
    GameEventManager();
    ~GameEventManager();
    GameEventManager(const GameEventManager&) = delete;
    GameEventManager& operator=(const GameEventManager&) = delete;

    bool Subscribe(std::string_view eventName, const Handler& handler);
    bool SubscribeWithPriority(std::string_view eventName, const Handler& handler, int32_t priority);
    bool Unsubscribe(std::string_view eventName, const Handler& handler);
    bool UnsubscribeWithPriority(std::string_view eventName, const Handler& handler);

    bool Notify(std::string_view eventName, const GameEventArgs& args = {});
    bool NotifyWithPriority(std::string_view eventName, const GameEventArgs& args, bool isInitialNotify);
    // Passes the chain on: NotifyWithPriority(eventName, args, false).
    bool NotifyCallback(std::string_view eventName, const GameEventArgs& args);

    bool Enqueue(std::string_view eventName, GameEventArgs args);
    // Delivers the head record to the plain subscribers.
    bool DequeueFirst(std::string_view eventName);
    // Drops all but the tail record and delivers that.
    bool DequeueLast(std::string_view eventName);
    // Delivers the records queued now, in order; records enqueued meanwhile stay.
    bool DequeueAll(std::string_view eventName);
    bool RemoveFirst(std::string_view eventName);
    bool EmptyQueue(std::string_view eventName);
    std::optional<GameEventArgs> PeekFirst(std::string_view eventName);
    std::optional<GameEventArgs> PeekLast(std::string_view eventName);

    void AddLogger(GameEventLogger* logger);
    void RemoveLogger(GameEventLogger* logger);

    // The entry of a name, or nullptr; for tools and tests.
    const GameEvent* GetEvent(std::string_view eventName) const;

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using EventPtr = std::shared_ptr<GameEvent>;

    EventPtr Find(std::string_view eventName) const;
    EventPtr FindOrCreate(std::string_view eventName);
    void Remove(std::string_view eventName);
    template <class Call>
    void ForEachLogger(Call&& call);
    void NoteOwner(const Handler& handler);
    void OnComponentDestroyed(Engine::Component* component);

    std::vector<Engine::Weak<GameEventLogger>> loggers;
    std::unordered_map<std::string, EventPtr, NameHash, std::equal_to<>> eventDictionary;
    // Components that own (or once owned) a handler here: a destroyed component not in
    // this set costs one lookup.
    std::unordered_set<const Engine::Component*> owners_;
    int destroyListener_ = 0;
};

}  // namespace Zentrova::Framework::Events
