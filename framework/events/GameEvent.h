#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "framework/events/EventPriority.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/Handler.h"

namespace Zentrova::Framework::Events {

// The state of one named event: its plain subscribers, its prioritised chain with the
// chain's cursor, and its queue of argument records. GameEventManager logs and calls
// these; the Subscribe and Unsubscribe operations answer whether the entry is now empty
// and to be removed.
class GameEvent {
public:
    GameEvent();

    // Plain subscribers, in subscription order; a handler may stand in it more than once.
    // Every change makes a new list, so a delivery under way keeps the one it started with.
    const std::vector<Handler>& NotifyEvent() const { return *notifyEvent_; }
    // Sorted by ascending priority; equal priorities keep their subscription order.
    const std::vector<EventPriority>& priorityEventList() const { return priorityEventList_; }
    // Index of the next prioritised subscriber to call.
    int32_t currentEventToCall() const { return currentEventToCall_; }
    const std::deque<GameEventArgs>& eventQueue() const { return eventQueue_; }

    bool Subscribe(const Handler& handler);
    bool SubscribeWithPriority(const Handler& handler, int32_t priority);
    // Removes the last-added equal handler, if any.
    bool Unsubscribe(const Handler& handler);
    // Removes the first equal handler in priority order, if any.
    bool UnsubscribeWithPriority(const Handler& handler);
    // Drops every handler owned by `owner` (plain and prioritised); whether any was there.
    bool DropOwner(const Engine::Component* owner);
    // Nothing subscribed and nothing queued.
    bool IsEmpty() const;

    // Calls every plain subscriber alive when the delivery begins, in order.
    void Notify(const GameEventArgs& args) const;
    // Calls exactly one prioritised subscriber (the first on an initial notify, else the
    // one at the cursor), after moving the cursor past it.
    void NotifyPriority(const GameEventArgs& args, bool isInitialNotify);
    bool IsPriorityEventFinished() const;

    void Enqueue(GameEventArgs args);
    void DequeueFirst();
    void DequeueLast();
    void DequeueAll();
    std::optional<GameEventArgs> PeekFirst() const;
    std::optional<GameEventArgs> PeekLast() const;
    void RemoveFirst();
    void EmptyQueue();

private:
    void RemovePriorityAt(size_t index);

    std::shared_ptr<const std::vector<Handler>> notifyEvent_;
    std::vector<EventPriority> priorityEventList_;
    int32_t currentEventToCall_ = 0;
    std::deque<GameEventArgs> eventQueue_;
};

}  // namespace Zentrova::Framework::Events
