#pragma once
#include <string_view>

#include "engine/core/Component.h"

namespace Zentrova::Framework::Events {

class GameEventArgs;
class Handler;

// Sees every operation the bus carries out on a known event, before it happens. The
// dequeue and peek calls get the record at the head (First) or tail (Last) of the queue,
// or nullptr when the queue is empty.
class GameEventLogger : public Engine::Component {
public:
    virtual void LogNotification(std::string_view eventName, const GameEventArgs& args) = 0;
    virtual void LogSubscription(std::string_view eventName, const Handler& handler) = 0;
    virtual void LogUnsubscription(std::string_view eventName, const Handler& handler) = 0;
    virtual void LogEnqueue(std::string_view eventName, const GameEventArgs& args) = 0;
    virtual void LogDequeueFirst(std::string_view eventName, const GameEventArgs* args) = 0;
    virtual void LogDequeueLast(std::string_view eventName, const GameEventArgs* args) = 0;
    virtual void LogDequeueAll(std::string_view eventName) = 0;
    virtual void LogPeekFirst(std::string_view eventName, const GameEventArgs* args) = 0;
    virtual void LogPeekLast(std::string_view eventName, const GameEventArgs* args) = 0;
    virtual void LogRemoveFirst(std::string_view eventName) = 0;
    virtual void LogEmptyQueue(std::string_view eventName) = 0;
};

}  // namespace Zentrova::Framework::Events
