#pragma once
#include "framework/events/GameEventLogger.h"

namespace Zentrova::Framework::Events::Logging {

// Writes one information line per bus operation, e.g.
//   Notified OnGameStart with args: Arg 0: 5
//   Subscribed to OnDeath by: Zentrova::Framework::Stats::Stat.OnEvent
// A dequeue or peek on an empty queue shows "(empty queue)" for the record. Joins the
// bus on its first frame and leaves it when destroyed.
class DebugEventLogger : public GameEventLogger {
public:
    void LogNotification(std::string_view eventName, const GameEventArgs& args) override;
    void LogSubscription(std::string_view eventName, const Handler& handler) override;
    void LogUnsubscription(std::string_view eventName, const Handler& handler) override;
    void LogEnqueue(std::string_view eventName, const GameEventArgs& args) override;
    void LogDequeueFirst(std::string_view eventName, const GameEventArgs* args) override;
    void LogDequeueLast(std::string_view eventName, const GameEventArgs* args) override;
    void LogDequeueAll(std::string_view eventName) override;
    void LogPeekFirst(std::string_view eventName, const GameEventArgs* args) override;
    void LogPeekLast(std::string_view eventName, const GameEventArgs* args) override;
    void LogRemoveFirst(std::string_view eventName) override;
    void LogEmptyQueue(std::string_view eventName) override;

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace Zentrova::Framework::Events::Logging
