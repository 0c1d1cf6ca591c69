/*
 * Carries out the bus operations by event name: it finds or creates the entry in eventDictionary,
 * tells the loggers and leaves the real work to GameEvent. Subscriptions, notifications and queue
 * operations tell the loggers before they act. Each operation holds its own shared pointer to the
 * entry, so the entry outlives its removal from the dictionary by a handler or logger. A destroy
 * listener on the scene keeps loggers and subscriptions from outliving their components.
 */
#include "framework/events/GameEventManager.h"

#include <algorithm>

#include "engine/core/Scene.h"

namespace Zentrova::Framework::Events {

// The listener captures this, so its id is kept for the destructor to take it back.
GameEventManager::GameEventManager() {
    destroyListener_ =
        Engine::Scene::AddComponentDestroyListener([this](Engine::Component* c) { OnComponentDestroyed(c); });
}

// Without this the scene would call into a dead manager when the next component is destroyed.
GameEventManager::~GameEventManager() {
    Engine::Scene::RemoveComponentDestroyListener(destroyListener_);
}

// Hands out a shared pointer, not a reference, so a caller in the middle of a delivery keeps the
// entry even if a handler's unsubscription erases the name.
GameEventManager::EventPtr GameEventManager::Find(std::string_view eventName) const {
    // The transparent hash and equality let a string_view be looked up without building a
    // std::string.
    auto it = eventDictionary.find(eventName);
    return it == eventDictionary.end() ? nullptr : it->second;
}

GameEventManager::EventPtr GameEventManager::FindOrCreate(std::string_view eventName) {
    auto it = eventDictionary.find(eventName);
    if (it != eventDictionary.end()) return it->second;
    // The key string is built here, only when the name is new.
    return eventDictionary.emplace(std::string(eventName), std::make_shared<GameEvent>()).first->second;
}

// Erases only the dictionary's reference; an operation still holding the entry can finish with it.
// An unknown name is ignored.
void GameEventManager::Remove(std::string_view eventName) {
    auto it = eventDictionary.find(eventName);
    if (it != eventDictionary.end()) eventDictionary.erase(it);
}

// Tells the living loggers in the order they were added. The call runs once per logger, so
// whatever its lambda computes is fresh for each.
template <class Call>
void GameEventManager::ForEachLogger(Call&& call) {
    if (loggers.empty()) return;
    // A copy: a logger may add or remove loggers while it is told.
    const auto current = loggers;
    for (const auto& logger : current)
        if (GameEventLogger* l = logger.Get()) call(*l);
}

// Both subscribe paths must come through here: OnComponentDestroyed stops early for a component
// that is not in owners_ and would leave its handlers in the entries. Unsubscribing does not take
// the owner out again, which costs at most a needless pass over the dictionary.
void GameEventManager::NoteOwner(const Handler& handler) {
    if (const Engine::Component* c = handler.ownerComponent()) owners_.insert(c);
}

// Loggers are handled before the owner check, because a logger need not own any handler. Entries
// of loggers that are already gone are swept out in the same pass.
void GameEventManager::OnComponentDestroyed(Engine::Component* component) {
    if (!loggers.empty())
        std::erase_if(loggers, [&](const Engine::Weak<GameEventLogger>& l) {
            GameEventLogger* logger = l.Get();
            return !logger || static_cast<Engine::Component*>(logger) == component;
        });
    auto owner = owners_.find(component);
    if (owner == owners_.end()) return;
    owners_.erase(owner);
    // The result of DropOwner is not used, so an entry emptied here stays in the dictionary;
    // erasing it inside this loop would invalidate the iterator.
    for (auto& [name, event] : eventDictionary) event->DropOwner(component);
}

bool GameEventManager::Subscribe(std::string_view eventName, const Handler& handler) {
    EventPtr event = FindOrCreate(eventName);
    ForEachLogger([&](GameEventLogger& l) { l.LogSubscription(eventName, handler); });
    NoteOwner(handler);
    event->Subscribe(handler);
    return true;
}

bool GameEventManager::SubscribeWithPriority(std::string_view eventName, const Handler& handler, int32_t priority) {
    EventPtr event = FindOrCreate(eventName);
    ForEachLogger([&](GameEventLogger& l) { l.LogSubscription(eventName, handler); });
    NoteOwner(handler);
    event->SubscribeWithPriority(handler, priority);
    return true;
}

// False means only that the name is unknown. A known name answers true even when the handler was
// never subscribed to it.
bool GameEventManager::Unsubscribe(std::string_view eventName, const Handler& handler) {
    EventPtr event = Find(eventName);
    if (!event) return false;
    // The answer tells whether the entry is now empty, not whether a handler was found.
    if (event->Unsubscribe(handler)) {
        ForEachLogger([&](GameEventLogger& l) { l.LogUnsubscription(eventName, handler); });
        Remove(eventName);
    }
    return true;
}

bool GameEventManager::UnsubscribeWithPriority(std::string_view eventName, const Handler& handler) {
    EventPtr event = Find(eventName);
    if (!event) return false;
    if (event->UnsubscribeWithPriority(handler)) {
        ForEachLogger([&](GameEventLogger& l) { l.LogUnsubscription(eventName, handler); });
        Remove(eventName);
    }
    return true;
}

// A name without subscribers still gets an entry, so after one Notify a DequeueFirst on that name
// answers true where it answered false before.
bool GameEventManager::Notify(std::string_view eventName, const GameEventArgs& args) {
    EventPtr event = FindOrCreate(eventName);
    ForEachLogger([&](GameEventLogger& l) { l.LogNotification(eventName, args); });
    event->Notify(args);
    return true;
}

// Loggers get the same LogNotification as for a plain Notify, so they cannot tell the two apart.
bool GameEventManager::NotifyWithPriority(std::string_view eventName, const GameEventArgs& args, bool isInitialNotify) {
    EventPtr event = FindOrCreate(eventName);
    ForEachLogger([&](GameEventLogger& l) { l.LogNotification(eventName, args); });
    event->NotifyPriority(args, isInitialNotify);
    return true;
}

bool GameEventManager::NotifyCallback(std::string_view eventName, const GameEventArgs& args) {
    return NotifyWithPriority(eventName, args, false);
}

bool GameEventManager::Enqueue(std::string_view eventName, GameEventArgs args) {
    EventPtr event = FindOrCreate(eventName);
    // Must come before the move below, which leaves args without its dependable contents.
    ForEachLogger([&](GameEventLogger& l) { l.LogEnqueue(eventName, args); });
    event->Enqueue(std::move(args));
    return true;
}

namespace {
// The pointer leads into the live queue and holds only until that record is removed, so a logger
// must not keep it.
const GameEventArgs* Head(const GameEvent& e) {
    return e.eventQueue().empty() ? nullptr : &e.eventQueue().front();
}
const GameEventArgs* Tail(const GameEvent& e) {
    return e.eventQueue().empty() ? nullptr : &e.eventQueue().back();
}
}  // namespace

// True means the name is known, even when the queue was empty.
bool GameEventManager::DequeueFirst(std::string_view eventName) {
    EventPtr event = Find(eventName);
    if (!event) return false;
    // Head is evaluated for each logger, so one that changes the queue leaves no stale pointer to
    // the next.
    ForEachLogger([&](GameEventLogger& l) { l.LogDequeueFirst(eventName, Head(*event)); });
    event->DequeueFirst();
    return true;
}

bool GameEventManager::DequeueLast(std::string_view eventName) {
    EventPtr event = Find(eventName);
    if (!event) return false;
    // Loggers see the tail while the older records are still queued; those are dropped in the next
    // step.
    ForEachLogger([&](GameEventLogger& l) { l.LogDequeueLast(eventName, Tail(*event)); });
    event->DequeueLast();
    return true;
}

bool GameEventManager::DequeueAll(std::string_view eventName) {
    EventPtr event = Find(eventName);
    if (!event) return false;
    ForEachLogger([&](GameEventLogger& l) { l.LogDequeueAll(eventName); });
    event->DequeueAll();
    return true;
}

bool GameEventManager::RemoveFirst(std::string_view eventName) {
    EventPtr event = Find(eventName);
    if (!event) return false;
    ForEachLogger([&](GameEventLogger& l) { l.LogRemoveFirst(eventName); });
    event->RemoveFirst();
    return true;
}

bool GameEventManager::EmptyQueue(std::string_view eventName) {
    EventPtr event = Find(eventName);
    if (!event) return false;
    ForEachLogger([&](GameEventLogger& l) { l.LogEmptyQueue(eventName); });
    event->EmptyQueue();
    return true;
}

std::optional<GameEventArgs> GameEventManager::PeekFirst(std::string_view eventName) {
    EventPtr event = Find(eventName);
    if (!event) return std::nullopt;
    ForEachLogger([&](GameEventLogger& l) { l.LogPeekFirst(eventName, Head(*event)); });
    // Read after the loggers ran, so the copy returned reflects any change they made to the queue.
    return event->PeekFirst();
}

std::optional<GameEventArgs> GameEventManager::PeekLast(std::string_view eventName) {
    EventPtr event = Find(eventName);
    if (!event) return std::nullopt;
    ForEachLogger([&](GameEventLogger& l) { l.LogPeekLast(eventName, Tail(*event)); });
    return event->PeekLast();
}

// There is no check for duplicates: a logger added twice is told twice.
void GameEventManager::AddLogger(GameEventLogger* logger) {
    if (logger) loggers.emplace_back(logger);
}

// Takes out one entry, the first match, so a logger added twice needs two calls.
void GameEventManager::RemoveLogger(GameEventLogger* logger) {
    auto it = std::find_if(loggers.begin(), loggers.end(),
                           [&](const Engine::Weak<GameEventLogger>& l) { return l.Get() == logger; });
    if (it != loggers.end()) loggers.erase(it);
}

// The pointer does not own the entry: it can dangle once the name is removed from the dictionary.
const GameEvent* GameEventManager::GetEvent(std::string_view eventName) const {
    return Find(eventName).get();
}

}  // namespace Zentrova::Framework::Events
