/*
 * Drives a bus of named events through its three ways of delivery: plain subscribers called
 * together, a prioritised chain that moves one subscriber per notify, and a queue of records
 * delivered on request. Probes write their tag, and the first argument when there is one, into a
 * shared journal, so the expected strings give both who ran and in what order. Handlers built
 * afresh stand for earlier ones because equality rests on owner and operation. Later tests cover
 * loggers, exceptions and components destroyed while subscribed.
 */
#include "framework/events/GameEventManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "tests/framework/events/EventTestSupport.h"

namespace {

using EventTest::Probe;
using EventTest::RecordingLogger;
using Zentrova::Framework::Events::GameEventArgs;
using Zentrova::Framework::Events::GameEventManager;
using Zentrova::Framework::Events::Handler;
using Strings = std::vector<std::string>;

// The order of the members matters: the probes take the journal's address, so it is declared
// first, and the scene comes last so that it is destroyed first, while the bus its components
// subscribed to still exists.
class GameEventBus : public ::testing::Test {
protected:
    GameEventManager bus;
    Strings journal;
    Probe a{&journal, "A"}, b{&journal, "B"}, c{&journal, "C"}, d{&journal, "D"};

    // A handler owned by `owner` under `name` that runs `body`.
    Handler Named(Probe& owner, const std::string& name, std::function<void()> body) {
        // The body is copied into the handler and the event's arguments are dropped. The body
        // plays no part in equality, so a second handler with the same owner and name matches this
        // one whatever it would run.
        return Handler::Named(&owner, name, [body](const void*, const GameEventArgs&) { body(); });
    }
    // Every call makes a new component, so two calls give two independent loggers. Operations done
    // before the call are absent from the logger's record, which tests use to keep their setup out
    // of it.
    RecordingLogger* AttachLogger() {
        auto* logger = scene.CreateObject("logger")->AddComponent<RecordingLogger>();
        bus.AddLogger(logger);
        return logger;
    }
    Engine::Scene scene;
};

TEST_F(GameEventBus, NotifyingAnUnknownNameCallsNobodyAndLeavesAnEmptyEntry) {
    // True means that the notification was taken, not that somebody was called. The notify itself
    // creates the entry looked up next.
    EXPECT_TRUE(bus.Notify("OnNothing"));
    const auto* entry = bus.GetEvent("OnNothing");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->NotifyEvent().empty());
    EXPECT_TRUE(entry->priorityEventList().empty());
    EXPECT_TRUE(entry->eventQueue().empty());
    // Names are compared exactly.
    EXPECT_EQ(bus.GetEvent("onnothing"), nullptr);
    EXPECT_EQ(bus.GetEvent("OnNothing "), nullptr);
}

TEST_F(GameEventBus, OperationsOnAnUnknownNameAnswerFalseOrNoneCreateNothingAndLogNothing) {
    // Attached before the first operation, so that a line logged by any of them would show up at
    // the end.
    RecordingLogger* logger = AttachLogger();
    const Handler h = a.Make();
    // The peeks return an optional, so has_value() brings them to the same yes-or-no form as the
    // other operations.
    const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
        {"Unsubscribe", [&] { return bus.Unsubscribe("X", h); }},
        {"UnsubscribeWithPriority", [&] { return bus.UnsubscribeWithPriority("X", h); }},
        {"DequeueFirst", [&] { return bus.DequeueFirst("X"); }},
        {"DequeueLast", [&] { return bus.DequeueLast("X"); }},
        {"DequeueAll", [&] { return bus.DequeueAll("X"); }},
        {"RemoveFirst", [&] { return bus.RemoveFirst("X"); }},
        {"EmptyQueue", [&] { return bus.EmptyQueue("X"); }},
        {"PeekFirst", [&] { return bus.PeekFirst("X").has_value(); }},
        {"PeekLast", [&] { return bus.PeekLast("X").has_value(); }},
    };
    for (const auto& [name, op] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(op());
        // Checked after each operation, since an entry created by one would let the following ones
        // run against a known name and prove nothing.
        EXPECT_EQ(bus.GetEvent("X"), nullptr);
    }
    EXPECT_TRUE(logger->calls.empty());
}

TEST_F(GameEventBus, OperationsThatCreateTheEntryAreLoggedFirst) {
    RecordingLogger* logger = AttachLogger();
    const std::vector<std::tuple<const char*, std::function<bool(const std::string&)>, std::string>> cases = {
        {"Subscribe", [&](const std::string& n) { return bus.Subscribe(n, a.Make()); }, "Subscription"},
        {"SubscribeWithPriority", [&](const std::string& n) { return bus.SubscribeWithPriority(n, a.Make(), 1); },
         "Subscription"},
        {"Notify", [&](const std::string& n) { return bus.Notify(n, {5}); }, "Notification"},
        {"NotifyWithPriority", [&](const std::string& n) { return bus.NotifyWithPriority(n, {5}, false); },
         "Notification"},
        {"NotifyCallback", [&](const std::string& n) { return bus.NotifyCallback(n, {5}); }, "Notification"},
        {"Enqueue", [&](const std::string& n) { return bus.Enqueue(n, {5}); }, "Enqueue"},
    };
    for (const auto& [op, run, logged] : cases) {
        SCOPED_TRACE(op);
        // Each operation gets a name of its own, such as "FreshNotify" or "FreshEnqueue". With a
        // shared name only the first case would create the entry.
        const std::string name = std::string("Fresh") + op;
        logger->calls.clear();
        EXPECT_TRUE(run(name));
        EXPECT_NE(bus.GetEvent(name), nullptr);
        ASSERT_EQ(logger->calls.size(), 1u);
        // rfind with position 0 finds the text only at the very start, so this is a prefix test:
        // "Enqueue FreshEnqueue" must open the line, while the arguments that may follow are left
        // open.
        EXPECT_EQ(logger->calls[0].rfind(logged + " " + name, 0), 0u) << logger->calls[0];
    }
    EXPECT_TRUE(journal.empty());  // a first prioritised notify calls nobody
}

// Fills the front of Owner. Its virtual destructor and data member give it a size of its own,
// which pushes the Reactor part to a later address.
struct Base1 {
    virtual ~Base1() = default;
    int x = 0;
};
struct Reactor {
    virtual ~Reactor() = default;
    void React(const GameEventArgs&) {}
};
// Its Reactor part lives at another address than the object itself.
struct Owner : Base1, Reactor {
    void Other(const GameEventArgs&) {}
    // Takes no arguments, unlike Other, so the table below also covers Handler::Of with a member
    // function that ignores the event's record.
    void Another() {}
};

TEST(Handler, EqualWhenOwnerAndOperationAreTheSame) {
    Owner one, two;
    // Shared by the named handlers below, so a difference between two of them can come only from
    // the operation name. Function objects cannot be compared with each other, which is why a
    // named handler needs that name.
    auto fn = [](const void*, const GameEventArgs&) {};
    struct Case {
        const char* what;
        Handler left, right;
        bool equal;
    };
    // In the base case the two owner pointers hold different addresses for one object, so
    // comparing them as passed would call the handlers different. The last case gives both sides
    // the text "Other", yet a name and a member function stay different operations.
    const Case cases[] = {
        {"fresh handler for the same member", Handler::Of(&one, &Owner::Other), Handler::Of(&one, &Owner::Other), true},
        {"label is not part of equality", Handler::Of(&one, &Owner::Other, "x"), Handler::Of(&one, &Owner::Other),
         true},
        {"other member", Handler::Of(&one, &Owner::Other), Handler::Of(&one, &Owner::Another), false},
        {"other owner", Handler::Of(&one, &Owner::Other), Handler::Of(&two, &Owner::Other), false},
        {"owner seen through a base", Handler::Of(static_cast<Reactor*>(&one), &Reactor::React),
         Handler::Of(&one, &Reactor::React), true},
        {"same operation name", Handler::Named(&one, "run", fn), Handler::Named(&one, "run", fn), true},
        {"other operation name", Handler::Named(&one, "run", fn), Handler::Named(&one, "walk", fn), false},
        {"name against member", Handler::Named(&one, "Other", fn), Handler::Of(&one, &Owner::Other, "Other"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.left == c.right, c.equal);
    }
}

// The position of the removed duplicate shows in the journal: from A, B, A the last A goes and
// leaves A, B. Removing the first one would leave B, A.
TEST_F(GameEventBus, ATwiceSubscribedHandlerRunsTwiceAndUnsubscribeRemovesTheLastAdded) {
    bus.Subscribe("E", a.Make());
    bus.Subscribe("E", b.Make());
    bus.Subscribe("E", a.Make());
    bus.Notify("E");
    EXPECT_EQ(journal, (Strings{"A", "B", "A"}));

    journal.clear();
    // A newly built handler is enough to unsubscribe, so callers need not keep the one they
    // subscribed with.
    EXPECT_TRUE(bus.Unsubscribe("E", Handler::Of(&a, &Probe::OnEvent)));
    bus.Notify("E");
    EXPECT_EQ(journal, (Strings{"A", "B"}));
}

// The delivery works on the subscribers present when it began. B is still called although A has
// just removed it, and C has to wait for the next notify, so the first journal reads A, B.
TEST_F(GameEventBus, ADeliveryUsesTheListOfItsStart) {
    // A subscribes C and unsubscribes B while "E" is delivered.
    bus.Subscribe("E", Named(a, "adds C, drops B", [&] {
                      journal.push_back("A");
                      bus.Subscribe("E", c.Make());
                      bus.Unsubscribe("E", b.Make());
                  }));
    bus.Subscribe("E", b.Make());
    bus.Notify("E");
    EXPECT_EQ(journal, (Strings{"A", "B"}));

    journal.clear();
    // The empty body is never run: owner and name alone find the subscription. With A and B gone,
    // C is the one subscriber left.
    bus.Unsubscribe("E", Named(a, "adds C, drops B", {}));
    bus.Notify("E");
    EXPECT_EQ(journal, (Strings{"C"}));
}

TEST_F(GameEventBus, UnsubscribingKeepsTheEntryWhileAnythingIsLeftInIt) {
    RecordingLogger* logger = AttachLogger();

    // Records still queued keep the entry.
    bus.Subscribe("Queued", a.Make());
    bus.Enqueue("Queued", {1});
    bus.Unsubscribe("Queued", a.Make());
    ASSERT_NE(bus.GetEvent("Queued"), nullptr);
    // The record stays in the queue undelivered; losing the last subscriber does not flush it.
    EXPECT_EQ(bus.GetEvent("Queued")->eventQueue().size(), 1u);

    // A handler that never subscribed changes nothing and logs nothing.
    bus.Subscribe("Other", a.Make());
    // Subscribing has just logged a line of its own, which would hide whether the next call logs
    // one.
    logger->calls.clear();
    // The answer is true because the entry exists, even though nothing was removed. False is the
    // answer for an unknown name.
    EXPECT_TRUE(bus.Unsubscribe("Other", b.Make()));
    EXPECT_TRUE(logger->calls.empty());
    bus.Notify("Other");
    EXPECT_EQ(journal, (Strings{"A"}));

    // The last plain handler of an entry with nothing else goes with the entry, logged.
    logger->calls.clear();
    EXPECT_TRUE(bus.Unsubscribe("Other", a.Make()));
    EXPECT_EQ(bus.GetEvent("Other"), nullptr);
    // Removing the handler and dropping the entry with it gives one line, not two.
    EXPECT_EQ(logger->calls, (Strings{"Unsubscription Other"}));
}

TEST_F(GameEventBus, PlainAndPrioritisedUnsubscriptionsDoNotWipeEachOther) {
    // The end-of-run chain must survive a plain subscriber of the same name leaving,
    // and plain subscribers and queued records must survive the chain emptying.
    bus.SubscribeWithPriority("OnGameEnd", a.Make(), 1);
    // The name now has one chain subscriber and one plain one. Taking B out empties the plain
    // list, which must not count as an empty entry while A is still in the chain.
    bus.Subscribe("OnGameEnd", b.Make());
    EXPECT_TRUE(bus.Unsubscribe("OnGameEnd", b.Make()));
    EXPECT_TRUE(bus.Unsubscribe("OnGameEnd", c.Make()));  // never subscribed
    bus.NotifyWithPriority("OnGameEnd", {1}, true);
    EXPECT_EQ(journal, (Strings{"A:1"}));

    journal.clear();
    bus.Subscribe("Mixed", a.Make());
    bus.Enqueue("Mixed", {7});
    // B was never in this chain, whose list is empty. The entry must outlive the call because A's
    // plain subscription and record 7 are still there, as the delivery on the next line proves.
    EXPECT_TRUE(bus.UnsubscribeWithPriority("Mixed", b.Make()));
    bus.DequeueFirst("Mixed");
    EXPECT_EQ(journal, (Strings{"A:7"}));

    // Once nothing is left the entry goes, whichever list emptied last.
    bus.Unsubscribe("Mixed", a.Make());
    // The dequeue above took the last record, so A was the only thing left in the entry when it
    // unsubscribed.
    EXPECT_EQ(bus.GetEvent("Mixed"), nullptr);
    bus.UnsubscribeWithPriority("OnGameEnd", a.Make());
    EXPECT_EQ(bus.GetEvent("OnGameEnd"), nullptr);
}

// The entry keeps a cursor into its list sorted by priority. An initial notify sets it to the
// start and calls the first subscriber; each later notify calls the one at the cursor and moves it
// on.
TEST_F(GameEventBus, APrioritisedChainCallsOneSubscriberPerNotifyInPriorityOrder) {
    bus.SubscribeWithPriority("Chain", b.Make(), 2);
    bus.SubscribeWithPriority("Chain", a.Make(), 1);
    bus.SubscribeWithPriority("Chain", c.Make(), 3);
    bus.Subscribe("Chain", d.Make());  // plain subscribers are not part of the chain

    // Each subscriber gets the record of the notify that reached it, not the one that started the
    // chain: A sees 0, B sees 1 and C sees 2.
    bus.NotifyWithPriority("Chain", {0}, true);
    EXPECT_EQ(journal, (Strings{"A:0"}));
    bus.NotifyCallback("Chain", {1});
    // With false as its last argument this continues the chain just as NotifyCallback does.
    bus.NotifyWithPriority("Chain", {2}, false);
    EXPECT_EQ(journal, (Strings{"A:0", "B:1", "C:2"}));
    EXPECT_TRUE(bus.GetEvent("Chain")->IsPriorityEventFinished());
    // Past the end a further notify calls nobody, and the chain does not wrap round to A.
    bus.NotifyCallback("Chain", {3});
    EXPECT_EQ(journal.size(), 3u);

    // An initial notify restarts the chain, also while one is under way.
    journal.clear();
    bus.NotifyWithPriority("Chain", {4}, true);
    // The chain stands at B when this arrives, but the restart calls A again. The next callback
    // then goes to B, which gives A:4, A:5, B:6.
    bus.NotifyWithPriority("Chain", {5}, true);
    bus.NotifyCallback("Chain", {6});
    EXPECT_EQ(journal, (Strings{"A:4", "A:5", "B:6"}));
}

TEST_F(GameEventBus, EqualPrioritiesRunInSubscriptionOrder) {
    // As "OnGameEnd" is built: the screen that passes on must come before the one that
    // ends the chain at the same priority.
    bus.SubscribeWithPriority("End", c.Make(), 2);
    bus.SubscribeWithPriority("End", a.Make(), 1);
    bus.SubscribeWithPriority("End", d.Make(), 2);
    bus.SubscribeWithPriority("End", b.Make(), 1);
    bus.NotifyWithPriority("End", {}, true);
    // The initial notify runs one subscriber and these three run the rest. Sorting C2, A1, D2, B1
    // by priority while keeping ties in order gives A, B, C, D.
    for (int i = 0; i < 3; ++i) bus.NotifyCallback("End", {});
    EXPECT_EQ(journal, (Strings{"A", "B", "C", "D"}));
}

TEST_F(GameEventBus, ASubscriberContinuingFromInsideItsCallRunsTheNextBeforeItReturns) {
    bus.SubscribeWithPriority("Chain",
                              Named(a, "passes on",
                                    [&] {
                                        journal.push_back("A begins");
                                        // The cursor must already be past A when A is called.
                                        // Otherwise this nested notify would find A again and
                                        // recurse without end.
                                        bus.NotifyCallback("Chain", {});
                                        journal.push_back("A ends");
                                    }),
                              1);
    bus.SubscribeWithPriority("Chain", b.Make(), 2);
    bus.NotifyWithPriority("Chain", {}, true);
    EXPECT_EQ(journal, (Strings{"A begins", "B", "A ends"}));
}

// The cursor has to follow the next subscriber, not a fixed index. Putting D in front moves B from
// index 1 to 2, so an unchanged cursor would run A twice; removing A later moves C from 3 to 2, so
// an unchanged cursor would miss C.
TEST_F(GameEventBus, ChangingTheChainWhileItRunsNeitherRepeatsNorSkipsASubscriber) {
    bus.SubscribeWithPriority("Chain", a.Make(), 1);
    bus.SubscribeWithPriority("Chain", b.Make(), 2);
    bus.SubscribeWithPriority("Chain", c.Make(), 3);
    bus.NotifyWithPriority("Chain", {}, true);  // A ran; B is next

    bus.SubscribeWithPriority("Chain", d.Make(), 0);  // ahead of what already ran
    bus.NotifyCallback("Chain", {});
    EXPECT_EQ(journal, (Strings{"A", "B"}));

    bus.UnsubscribeWithPriority("Chain", a.Make());  // one the chain has passed
    bus.NotifyCallback("Chain", {});
    EXPECT_EQ(journal, (Strings{"A", "B", "C"}));
}

TEST_F(GameEventBus, QueueOperations) {
    auto fill = [&] {
        // Clears what the previous step left behind, so that each fill starts from exactly a, b,
        // c.
        bus.EmptyQueue("Q");
        for (const char* r : {"a", "b", "c"}) bus.Enqueue("Q", {r});
    };
    bus.Subscribe("Q", a.Make());
    // Held across the whole test, so it relies on the entry staying in place while its queue fills
    // and empties. A's plain subscription keeps something in the entry throughout.
    const auto* entry = bus.GetEvent("Q");

    fill();
    EXPECT_TRUE(journal.empty());  // enqueueing calls nobody
    EXPECT_EQ(bus.PeekFirst("Q")->GetString(0), "a");
    EXPECT_EQ(bus.PeekLast("Q")->GetString(0), "c");
    EXPECT_EQ(entry->eventQueue().size(), 3u);

    // Delivers the newest record and discards the older ones: a and b are dropped unseen and the
    // queue is empty afterwards. DequeueFirst, in contrast, takes one record and leaves the rest.
    EXPECT_TRUE(bus.DequeueLast("Q"));
    EXPECT_EQ(journal, (Strings{"A:c"}));
    EXPECT_TRUE(entry->eventQueue().empty());

    journal.clear();
    fill();
    EXPECT_TRUE(bus.DequeueFirst("Q"));
    EXPECT_EQ(journal, (Strings{"A:a"}));
    EXPECT_TRUE(bus.RemoveFirst("Q"));  // drops b undelivered
    // After a was delivered and b dropped, c is the one record left to hand over.
    EXPECT_TRUE(bus.DequeueAll("Q"));
    EXPECT_EQ(journal, (Strings{"A:a", "A:c"}));

    journal.clear();
    fill();
    EXPECT_TRUE(bus.DequeueAll("Q"));
    EXPECT_EQ(journal, (Strings{"A:a", "A:b", "A:c"}));

    // On an empty queue nothing is delivered and nothing is peeked.
    journal.clear();
    // True again tells that the name is known, not that a record was delivered.
    EXPECT_TRUE(bus.DequeueFirst("Q"));
    EXPECT_TRUE(bus.DequeueLast("Q"));
    EXPECT_TRUE(bus.DequeueAll("Q"));
    EXPECT_FALSE(bus.PeekFirst("Q").has_value());
    EXPECT_FALSE(bus.PeekLast("Q").has_value());
    EXPECT_TRUE(journal.empty());

    // A one-record queue peeks that record at both ends and keeps it.
    bus.Enqueue("Q", {"only"});
    EXPECT_EQ(bus.PeekLast("Q")->GetString(0), "only");
    EXPECT_EQ(bus.PeekFirst("Q")->GetString(0), "only");
    EXPECT_EQ(entry->eventQueue().size(), 1u);
    EXPECT_TRUE(bus.EmptyQueue("Q"));
    EXPECT_TRUE(entry->eventQueue().empty());
    EXPECT_TRUE(journal.empty());
}

// DequeueAll takes the records present at its start. Each of the two runs of A adds one, so two
// are left over; draining until the queue was empty would never end.
TEST_F(GameEventBus, DequeueAllLeavesRecordsEnqueuedByHandlersForLater) {
    bus.Subscribe("Q", Named(a, "requeues", [&] {
                      journal.push_back("A");
                      bus.Enqueue("Q", {"again"});
                  }));
    bus.Enqueue("Q", {1});
    bus.Enqueue("Q", {2});
    bus.DequeueAll("Q");
    EXPECT_EQ(journal, (Strings{"A", "A"}));
    EXPECT_EQ(bus.GetEvent("Q")->eventQueue().size(), 2u);
}

TEST_F(GameEventBus, LoggersSeeEachOperationWithTheRecordItConcerns) {
    // Subscribed before the loggers are attached, so no subscription line opens the expected list.
    bus.Subscribe("Q", a.Make());
    RecordingLogger* first = AttachLogger();
    RecordingLogger* second = AttachLogger();
    bus.PeekFirst("Q");
    bus.Enqueue("Q", {1});
    bus.Enqueue("Q", {2});
    bus.PeekFirst("Q");
    bus.PeekLast("Q");
    bus.DequeueLast("Q");
    // Finds nothing, because the DequeueLast before it delivered record 2 and threw record 1 away.
    // The attempt is logged all the same, with "none" as its record.
    bus.DequeueFirst("Q");
    bus.DequeueAll("Q");
    bus.RemoveFirst("Q");
    bus.EmptyQueue("Q");
    bus.Notify("Q", {3, "x"});
    const Strings expected = {"PeekFirst Q none",
                              "Enqueue Q [Arg 0: 1]",
                              "Enqueue Q [Arg 0: 2]",
                              "PeekFirst Q [Arg 0: 1]",
                              "PeekLast Q [Arg 0: 2]",
                              "DequeueLast Q [Arg 0: 2]",
                              "DequeueFirst Q none",
                              "DequeueAll Q",
                              "RemoveFirst Q",
                              "EmptyQueue Q",
                              "Notification Q [Arg 0: 3, Arg 1: x]"};
    EXPECT_EQ(first->calls, expected);
    EXPECT_EQ(second->calls, expected);
    // Queued records are delivered without a notification line.
    EXPECT_EQ(journal, (Strings{"A:2", "A:3"}));

    bus.RemoveLogger(first);
    // Reaches the second logger alone, which therefore holds one line more than the expected list.
    bus.Notify("Q");
    EXPECT_EQ(first->calls.size(), expected.size());
    EXPECT_EQ(second->calls.size(), expected.size() + 1);
}

TEST_F(GameEventBus, AThrowingHandlerStopsTheDeliveryAndReachesTheCaller) {
    bus.Subscribe("E", a.Make());
    bus.Subscribe("E", Named(b, "throws", [] { throw std::runtime_error("boom"); }));
    bus.Subscribe("E", c.Make());
    EXPECT_THROW(bus.Notify("E"), std::runtime_error);
    EXPECT_EQ(journal, (Strings{"A"}));
    // A throwing handler stays subscribed, and so do the ones around it.
    EXPECT_EQ(bus.GetEvent("E")->NotifyEvent().size(), 3u);

    bus.Enqueue("E", {1});
    EXPECT_THROW(bus.DequeueFirst("E"), std::runtime_error);
    // The record left the queue before its delivery began, so a failed delivery does not bring it
    // back for another try.
    EXPECT_TRUE(bus.GetEvent("E")->eventQueue().empty());

    // In a chain the cursor has already moved past the failed subscriber.
    journal.clear();
    bus.SubscribeWithPriority("Chain", Named(a, "throws", [] { throw std::runtime_error("boom"); }), 1);
    bus.SubscribeWithPriority("Chain", b.Make(), 2);
    EXPECT_THROW(bus.NotifyWithPriority("Chain", {}, true), std::runtime_error);
    // Index 0 has thrown and the cursor already stands at 1, so the following callback goes on
    // with B instead of repeating the failure.
    EXPECT_EQ(bus.GetEvent("Chain")->currentEventToCall(), 1);
    bus.NotifyCallback("Chain", {});
    EXPECT_EQ(journal, (Strings{"B"}));
}

// A component that journals each call.
class Listener : public Engine::Component {
public:
    // Must be set before the first event arrives, since OnEvent uses it without a check.
    Strings* journal = nullptr;
    std::string tag;
    // Optional hook, run after the tag is journalled, so the journal shows the call even when the
    // hook changes the scene.
    std::function<void()> onCall;
    void OnEvent(const GameEventArgs&) {
        journal->push_back(tag);
        if (onCall) onCall();
    }
};

TEST_F(GameEventBus, ADestroyedComponentsSubscriptionsAreGone) {
    auto* go = scene.CreateObject("listener");
    auto* listener = go->AddComponent<Listener>();
    listener->journal = &journal;
    listener->tag = "L";
    bus.Subscribe("Plain", Handler::Of(listener, &Listener::OnEvent));
    bus.SubscribeWithPriority("Chain", Handler::Of(listener, &Listener::OnEvent), 1);
    bus.SubscribeWithPriority("Chain", b.Make(), 2);
    bus.Subscribe("Plain", a.Make());

    // Destroy requests the removal and DestroyPending carries it out, so the checks below need
    // both calls.
    scene.Destroy(go);
    scene.DestroyPending();

    // The list sizes show that the subscriptions were really removed, not just skipped on
    // delivery.
    EXPECT_EQ(bus.GetEvent("Plain")->NotifyEvent().size(), 1u);
    EXPECT_EQ(bus.GetEvent("Chain")->priorityEventList().size(), 1u);
    bus.Notify("Plain");
    // The listener stood first in this chain. With it gone the initial notify starts at B.
    bus.NotifyWithPriority("Chain", {}, true);
    EXPECT_EQ(journal, (Strings{"A", "B"}));
}

// Differs from a plain unsubscription, where the delivery in progress still calls the removed
// handler. Here the object behind it no longer exists, so the running delivery has to leave it
// out.
TEST_F(GameEventBus, AComponentDestroyedDuringADeliveryIsNotCalledAfterwards) {
    auto* victimObject = scene.CreateObject("victim");
    auto* victim = victimObject->AddComponent<Listener>();
    victim->journal = &journal;
    victim->tag = "victim";
    auto* killer = scene.CreateObject("killer")->AddComponent<Listener>();
    killer->journal = &journal;
    killer->tag = "killer";
    killer->onCall = [&] {
        scene.Destroy(victimObject);
        scene.DestroyPending();  // outside a frame destruction completes at once
    };
    // The killer has to come first: it must destroy the victim before the delivery gets there.
    bus.Subscribe("E", Handler::Of(killer, &Listener::OnEvent));
    bus.Subscribe("E", Handler::Of(victim, &Listener::OnEvent));
    bus.Notify("E");
    EXPECT_EQ(journal, (Strings{"killer"}));
}

}  // namespace
