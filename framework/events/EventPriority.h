#pragma once
#include <cstdint>

#include "framework/events/Handler.h"

namespace Zentrova::Framework::Events {

// One subscriber of a prioritised chain; lower priorities run first.
class EventPriority {
public:
    EventPriority(Handler notifyEvent, int32_t priority) : priority_(priority), notifyEvent_(std::move(notifyEvent)) {}

    int32_t Priority() const { return priority_; }
    const Handler& NotifyEvent() const { return notifyEvent_; }

private:
    int32_t priority_;
    Handler notifyEvent_;
};

}  // namespace Zentrova::Framework::Events
