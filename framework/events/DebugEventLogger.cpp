/*
 * Turns event bus callbacks into text lines for the engine log. Start registers the object with
 * the event manager and OnDestroy removes it; in between, each Log method passes its wording, the
 * event name and any argument or handler text to Line, which joins them and writes the result.
 * Methods that can receive a null record go through Text first, while those given a reference
 * format the arguments directly.
 */
#include "framework/events/DebugEventLogger.h"

#include <string>

#include "engine/core/Log.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/GameEventManager.h"
#include "framework/events/Handler.h"

namespace Zentrova::Framework::Events::Logging {

namespace {
// Tests for null here, so the dequeue and peek methods can pass their pointer on unchecked.
std::string Text(const GameEventArgs* args) {
    return args ? args->ArgsToString() : std::string("(empty queue)");
}
// The pieces are joined without separators, so the literals must carry the spaces: "Event " +
// "OnDeath" + " removed first item" gives "Event OnDeath removed first item".
void Line(std::string_view a, std::string_view name, std::string_view b, const std::string& tail = {}) {
    std::string line;
    // Reserving the full length first lets the four appends run without growing the string again.
    line.reserve(a.size() + name.size() + b.size() + tail.size());
    line.append(a).append(name).append(b).append(tail);
    Engine::Log::Info(line);
}
}  // namespace

void DebugEventLogger::Start() {
    GameEventManager::Instance().AddLogger(this);
}

void DebugEventLogger::OnDestroy() {
    // The manager may already be gone at shutdown, and then there is no logger list to leave.
    if (GameEventManager::InstanceExists()) GameEventManager::Instance().RemoveLogger(this);
}

void DebugEventLogger::LogNotification(std::string_view eventName, const GameEventArgs& args) {
    Line("Notified ", eventName, " with args: ", args.ArgsToString());
}
void DebugEventLogger::LogSubscription(std::string_view eventName, const Handler& handler) {
    Line("Subscribed to ", eventName, " by: ", handler.Name());
}
void DebugEventLogger::LogUnsubscription(std::string_view eventName, const Handler& handler) {
    Line("Unsubscribed from ", eventName, " by: ", handler.Name());
}
void DebugEventLogger::LogEnqueue(std::string_view eventName, const GameEventArgs& args) {
    Line("Event ", eventName, " queued with args: ", args.ArgsToString());
}
void DebugEventLogger::LogDequeueFirst(std::string_view eventName, const GameEventArgs* args) {
    Line("Event ", eventName, " dequeued first item with args: ", Text(args));
}
void DebugEventLogger::LogDequeueLast(std::string_view eventName, const GameEventArgs* args) {
    Line("Event ", eventName, " dequeued last item with args: ", Text(args));
}
void DebugEventLogger::LogDequeueAll(std::string_view eventName) {
    Line("Event ", eventName, " dequeued all items");
}
void DebugEventLogger::LogPeekFirst(std::string_view eventName, const GameEventArgs* args) {
    Line("Event ", eventName, " peeked first item with args: ", Text(args));
}
void DebugEventLogger::LogPeekLast(std::string_view eventName, const GameEventArgs* args) {
    Line("Event ", eventName, " peeked last item with args: ", Text(args));
}
void DebugEventLogger::LogRemoveFirst(std::string_view eventName) {
    Line("Event ", eventName, " removed first item");
}
void DebugEventLogger::LogEmptyQueue(std::string_view eventName) {
    Line("Event ", eventName, " removed all queued items");
}

}  // namespace Zentrova::Framework::Events::Logging
