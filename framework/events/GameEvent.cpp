#include "framework/events/GameEvent.h"

#include <algorithm>

namespace Zentrova::Framework::Events {

namespace {
const std::shared_ptr<const std::vector<Handler>>& EmptyList() {
    static const auto empty = std::make_shared<const std::vector<Handler>>();
    return empty;
}
}  // namespace

GameEvent::GameEvent() : notifyEvent_(EmptyList()) {}

bool GameEvent::IsEmpty() const {
    return notifyEvent_->empty() && priorityEventList_.empty() && eventQueue_.empty();
}

bool GameEvent::Subscribe(const Handler& handler) {
    auto list = std::make_shared<std::vector<Handler>>();
    list->reserve(notifyEvent_->size() + 1);
    list->assign(notifyEvent_->begin(), notifyEvent_->end());
    list->push_back(handler);
    notifyEvent_ = std::move(list);
    return false;
}

bool GameEvent::Unsubscribe(const Handler& handler) {
    const auto& current = *notifyEvent_;
    auto found = std::find(current.rbegin(), current.rend(), handler);
    if (found != current.rend()) {
        auto list = std::make_shared<std::vector<Handler>>(current);
        list->erase(list->begin() + (std::distance(found, current.rend()) - 1));
        notifyEvent_ = std::move(list);
    }
    return IsEmpty();
}

bool GameEvent::SubscribeWithPriority(const Handler& handler, int32_t priority) {
    // After every subscriber of the same priority: equal priorities run in subscription order.
    auto at = std::upper_bound(priorityEventList_.begin(), priorityEventList_.end(), priority,
                               [](int32_t p, const EventPriority& e) { return p < e.Priority(); });
    const auto index = static_cast<int32_t>(at - priorityEventList_.begin());
    priorityEventList_.insert(at, EventPriority(handler, priority));
    // The cursor keeps naming the same next subscriber: one slotted in before it (already
    // passed in priority order) must not make the chain call a finished subscriber again.
    if (index < currentEventToCall_) ++currentEventToCall_;
    return false;
}

void GameEvent::RemovePriorityAt(size_t index) {
    priorityEventList_.erase(priorityEventList_.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing a subscriber the chain has passed must not make it skip the next one.
    if (static_cast<int32_t>(index) < currentEventToCall_) --currentEventToCall_;
}

bool GameEvent::UnsubscribeWithPriority(const Handler& handler) {
    auto found = std::find_if(priorityEventList_.begin(), priorityEventList_.end(),
                              [&](const EventPriority& e) { return e.NotifyEvent() == handler; });
    if (found != priorityEventList_.end()) RemovePriorityAt(static_cast<size_t>(found - priorityEventList_.begin()));
    return IsEmpty();
}

bool GameEvent::DropOwner(const Engine::Component* owner) {
    bool dropped = false;
    const auto& current = *notifyEvent_;
    if (std::any_of(current.begin(), current.end(), [&](const Handler& h) { return h.ownerComponent() == owner; })) {
        auto list = std::make_shared<std::vector<Handler>>(current);
        std::erase_if(*list, [&](const Handler& h) { return h.ownerComponent() == owner; });
        notifyEvent_ = std::move(list);
        dropped = true;
    }
    for (size_t i = priorityEventList_.size(); i-- > 0;)
        if (priorityEventList_[i].NotifyEvent().ownerComponent() == owner) {
            RemovePriorityAt(i);
            dropped = true;
        }
    return dropped;
}

void GameEvent::Notify(const GameEventArgs& args) const {
    // Hold the list of this moment: changes made by handlers build new lists.
    const std::shared_ptr<const std::vector<Handler>> handlers = notifyEvent_;
    for (const Handler& handler : *handlers)
        if (handler.OwnerAlive()) handler(nullptr, args);
}

bool GameEvent::IsPriorityEventFinished() const {
    return currentEventToCall_ >= static_cast<int32_t>(priorityEventList_.size());
}

void GameEvent::NotifyPriority(const GameEventArgs& args, bool isInitialNotify) {
    if (!isInitialNotify && IsPriorityEventFinished()) return;
    if (isInitialNotify) currentEventToCall_ = 0;
    while (!IsPriorityEventFinished()) {
        // A copy: the handler may change the list, and it may continue the chain from
        // inside its own call, so the cursor moves first.
        const Handler handler = priorityEventList_[static_cast<size_t>(currentEventToCall_)].NotifyEvent();
        ++currentEventToCall_;
        if (!handler.OwnerAlive()) continue;  // a dead owner must not end the chain
        handler(nullptr, args);
        return;
    }
}

void GameEvent::Enqueue(GameEventArgs args) {
    eventQueue_.push_back(std::move(args));
}

void GameEvent::DequeueFirst() {
    if (eventQueue_.empty()) return;
    const GameEventArgs head = std::move(eventQueue_.front());
    eventQueue_.pop_front();
    Notify(head);
}

void GameEvent::DequeueLast() {
    if (eventQueue_.empty()) return;
    while (eventQueue_.size() > 1) eventQueue_.pop_front();
    DequeueFirst();
}

void GameEvent::DequeueAll() {
    // Records that handlers enqueue meanwhile stay for later.
    for (size_t n = eventQueue_.size(); n > 0 && !eventQueue_.empty(); --n) DequeueFirst();
}

std::optional<GameEventArgs> GameEvent::PeekFirst() const {
    if (eventQueue_.empty()) return std::nullopt;
    return eventQueue_.front();
}

std::optional<GameEventArgs> GameEvent::PeekLast() const {
    if (eventQueue_.empty()) return std::nullopt;
    return eventQueue_.back();
}

void GameEvent::RemoveFirst() {
    if (!eventQueue_.empty()) eventQueue_.pop_front();
}

void GameEvent::EmptyQueue() {
    eventQueue_.clear();
}

}  // namespace Zentrova::Framework::Events
