/*
 * Checks three components that connect scene objects to the game's event bus: one runs callbacks
 * when a named event arrives, one sends an event on demand, one logs what the bus does. The
 * subscriber and the logger join the bus on their object's first frame and leave when it is
 * destroyed, so the tests run a frame before expecting a reaction and another after Destroy. Since
 * the bus is shared, the probes unsubscribe before they go out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "framework/events/DebugEventLogger.h"
#include "framework/events/EventSubscriber.h"
#include "framework/events/GameEventManager.h"
#include "framework/events/TestEventTrigger.h"
#include "tests/framework/events/EventTestSupport.h"

namespace {

using EventTest::Probe;
using Zentrova::Framework::Events::EventSubscriber;
using Zentrova::Framework::Events::GameEventManager;
using Zentrova::Framework::Events::TestEventTrigger;
using Zentrova::Framework::Events::Logging::DebugEventLogger;
using Strings = std::vector<std::string>;

// These use the game's one bus, so each test keeps to its own event names.
GameEventManager& Bus() {
    return GameEventManager::Instance();
}

TEST(EventSubscriber, RunsItsCallbacksFromItsFirstFrameUntilDestroyed) {
    Engine::Scene scene;
    Strings journal;
    auto* go = scene.CreateObject("subscriber");
    auto* subscriber = go->AddComponent<EventSubscriber>();
    subscriber->eventName = "SubscriberTest.Ping";
    // The callbacks run in list order and take no parameters, so the event's arguments do not
    // reach them.
    subscriber->onEvent = {[&] { journal.push_back("first"); }, [&] { journal.push_back("second"); }};

    Bus().Notify("SubscriberTest.Ping", {1});
    EXPECT_TRUE(journal.empty());  // subscribes on its first frame, not when added
    scene.Frame(0.02);
    Bus().Notify("SubscriberTest.Ping", {"any", "arguments"});
    EXPECT_EQ(journal, (Strings{"first", "second"}));

    scene.Destroy(go);
    scene.Frame(0.02);
    Bus().Notify("SubscriberTest.Ping");
    EXPECT_EQ(journal.size(), 2u);
}

TEST(TestEventTrigger, NotifiesTheNamedEventWithTwenty) {
    Engine::Scene scene;
    Strings journal;
    Probe probe{&journal, "P"};
    Bus().Subscribe("TriggerTest.Fire", probe.Make());
    // Trigger sends at once, so no frame is needed; the probe writes its tag and the first
    // argument, hence P:20.
    scene.CreateObject("trigger")->AddComponent<TestEventTrigger>()->Trigger("TriggerTest.Fire");
    EXPECT_EQ(journal, (Strings{"P:20"}));
    // A second Make is enough to unsubscribe, since it describes the same probe and method.
    Bus().Unsubscribe("TriggerTest.Fire", probe.Make());
}

TEST(DebugEventLogger, WritesOneLinePerOperationWhileItIsInTheScene) {
    Engine::Scene scene;
    Strings journal;
    Probe probe{&journal, "P"};
    auto* go = scene.CreateObject("logger");
    go->AddComponent<DebugEventLogger>();
    scene.Frame(0.02);  // joins the bus on its first frame

    Engine::LogCapture log;
    const std::string e = "LoggerTest";
    Bus().Subscribe(e, probe.Make());
    Bus().Notify(e, {5, 7});
    Bus().PeekFirst(e);
    Bus().Enqueue(e, {1});
    Bus().PeekFirst(e);
    Bus().PeekLast(e);
    // Takes the only queued item, so DequeueFirst finds the queue empty and the calls after it are
    // logged although they have nothing to remove.
    Bus().DequeueLast(e);
    Bus().DequeueFirst(e);
    Bus().DequeueAll(e);
    Bus().RemoveFirst(e);
    Bus().EmptyQueue(e);
    Bus().Unsubscribe(e, probe.Make());

    // The handler's label ends in the probe's tag, P, not in the method name OnEvent.
    const std::string handler = "EventTest::Probe.P";
    const Strings expected = {
        "Subscribed to LoggerTest by: " + handler,
        "Notified LoggerTest with args: Arg 0: 5, Arg 1: 7",
        "Event LoggerTest peeked first item with args: (empty queue)",
        "Event LoggerTest queued with args: Arg 0: 1",
        "Event LoggerTest peeked first item with args: Arg 0: 1",
        "Event LoggerTest peeked last item with args: Arg 0: 1",
        "Event LoggerTest dequeued last item with args: Arg 0: 1",
        "Event LoggerTest dequeued first item with args: (empty queue)",
        "Event LoggerTest dequeued all items",
        "Event LoggerTest removed first item",
        "Event LoggerTest removed all queued items",
        "Unsubscribed from LoggerTest by: " + handler,
    };
    Strings lines;
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.level, Engine::LogLevel::Info);
        lines.push_back(line.text);
    }
    EXPECT_EQ(lines, expected);

    scene.Destroy(go);
    scene.Frame(0.02);
    // Drops the lines gathered so far, or the check for an empty log would fail on them.
    log.Clear();
    Bus().Notify(e);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
