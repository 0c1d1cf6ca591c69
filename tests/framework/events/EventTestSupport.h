/*
 * Test doubles for the event bus that turn calls into text, so a test can compare a whole sequence
 * in order. Probe stands in for a subscriber and appends to a journal that several probes can
 * share; RecordingLogger stands in for the bus's logger and keeps its own list.
 */
#pragma once
#include <string>
#include <vector>

#include "framework/events/GameEventArgs.h"
#include "framework/events/GameEventLogger.h"
#include "framework/events/Handler.h"

namespace EventTest {

using Zentrova::Framework::Events::GameEventArgs;
using Zentrova::Framework::Events::Handler;

// Writes its tag (and the first argument, when there is one) to a shared journal.
struct Probe {
    // Not owned; has to outlive the probe's last event.
    std::vector<std::string>* journal;
    std::string tag;

    void OnEvent(const GameEventArgs& args) {
        journal->push_back(args.Count() > 0 ? tag + ":" + args.GetArgs()[0].ToString() : tag);
    }
    // The handler refers to this probe, so unsubscribe before the probe goes away.
    Handler Make() { return Handler::Of(this, &Probe::OnEvent, tag); }
};

// Records every logger call as one line.
class RecordingLogger : public Zentrova::Framework::Events::GameEventLogger {
public:
    std::vector<std::string> calls;

    // A null pointer gives "none" and a record without arguments "[]", which keeps an empty queue
    // apart from an empty item.
    static std::string Text(const GameEventArgs* args) { return args ? "[" + args->ArgsToString() + "]" : "none"; }
    void LogNotification(std::string_view n, const GameEventArgs& a) override { Add("Notification", n, Text(&a)); }
    void LogSubscription(std::string_view n, const Handler&) override { Add("Subscription", n); }
    void LogUnsubscription(std::string_view n, const Handler&) override { Add("Unsubscription", n); }
    void LogEnqueue(std::string_view n, const GameEventArgs& a) override { Add("Enqueue", n, Text(&a)); }
    void LogDequeueFirst(std::string_view n, const GameEventArgs* a) override { Add("DequeueFirst", n, Text(a)); }
    void LogDequeueLast(std::string_view n, const GameEventArgs* a) override { Add("DequeueLast", n, Text(a)); }
    void LogDequeueAll(std::string_view n) override { Add("DequeueAll", n); }
    void LogPeekFirst(std::string_view n, const GameEventArgs* a) override { Add("PeekFirst", n, Text(a)); }
    void LogPeekLast(std::string_view n, const GameEventArgs* a) override { Add("PeekLast", n, Text(a)); }
    void LogRemoveFirst(std::string_view n) override { Add("RemoveFirst", n); }
    void LogEmptyQueue(std::string_view n) override { Add("EmptyQueue", n); }

private:
    void Add(const char* what, std::string_view name, const std::string& extra = {}) {
        // Without extra text the trailing space is left out: "DequeueAll A", but "PeekFirst A
        // none".
        calls.push_back(std::string(what) + " " + std::string(name) + (extra.empty() ? "" : " " + extra));
    }
};

}  // namespace EventTest
