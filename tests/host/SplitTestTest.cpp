/*
 * Checks how a split test is resolved to one reaction and one group name, and how the manager
 * keeps its counters, cohort keys and consent answer. Most tests build a world with an in-memory
 * store, a manager and a component that share one settings object, then invoke the component and
 * read which reaction indexes were recorded. The launch and consent tests build their scenes by
 * hand, because there the store or the platform has to outlive a scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/platform/NullPlatform.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "host/SplitTestComponent.h"
#include "host/SplitTestManager.h"
#include "host/SplitTestSettings.h"

namespace {

// A scene with an in-memory store, the split-test manager and one component over test
// "T" whose groups are "Control", "A" and "B"; each reaction records its index.
struct SplitTestWorld {
    // The store is provided before the manager is added, so the manager can find it from its first
    // moment. Settings and names are filled in after AddComponent and before any frame runs, which
    // is early enough for what the component does on its first frame.
    explicit SplitTestWorld(std::shared_ptr<const SplitTestSettings> settings, size_t reactions = 3) {
        scene.services().Provide<Engine::Storage>(storage.get(), nullptr);
        manager = scene.CreateObject("SplitTests")->AddComponent<SplitTestManager>();
        manager->settings = settings;
        component = scene.CreateObject("Reactions")->AddComponent<SplitTestComponent>();
        component->settings = settings;
        component->testName = "T";
        component->eventNames = {"Control", "A", "B"};
        // Each reaction keeps a pointer to this world and its own copy of i, so the world must
        // stay where it was built for as long as the component can run them.
        for (size_t i = 0; i < reactions; ++i) component->events.push_back({[this, i] { ran.push_back(int(i)); }});
    }
    // Members are destroyed in reverse order: the current-scene scope goes first, then the scene
    // with its components, and the store last. Declaring the store after the scene would leave the
    // components with a dead store during teardown.
    std::unique_ptr<Engine::Storage> storage = Engine::Storage::OpenInMemory();
    Engine::Scene scene;
    Engine::Scene::CurrentScope current{scene};
    SplitTestManager* manager = nullptr;
    SplitTestComponent* component = nullptr;
    std::vector<int> ran;
};

// Test "T" with the groups A and B (so its options are A, B, "Split Test", "Control").
std::shared_ptr<const SplitTestSettings> Settings(int setGroup, bool finished = false, bool present = true) {
    auto s = std::make_shared<SplitTestSettings>();
    SplitTestSettings::SplitTest t("T", {"A", "B"});
    t.setGroup = setGroup;
    // "Other" comes first in the list, so a lookup that took the first test instead of searching
    // by name would be noticed. It is also what remains when "T" is left out.
    s->splitTests.push_back(SplitTestSettings::SplitTest("Other", {"X"}));
    if (present) (finished ? s->finishedSplitTests : s->splitTests).push_back(t);
    return s;
}

// One row of the table: what is configured and stored, and what must come out. The reaction and
// the group name are separate expectations because they can disagree: a stored "Gone" runs the
// control reaction, yet is still reported as the player's group.
struct Resolution {
    const char* name;
    int setGroup;
    std::optional<std::string> stored;  // "AB Test T"
    bool finished;
    bool present;
    size_t reactions;
    std::vector<int> ran;
    std::string group;   // GetPlayerTestGroup
    const char* logged;  // a line the case must log; empty for none
};

// A setGroup in range picks reaction setGroup - 1 but names the option at index setGroup. With the
// options A, B, "Split Test", "Control", a value of 2 runs reaction 1 and reports "Split Test",
// and a value of 1 runs reaction 0 and reports "B". Otherwise the stored name is looked up in
// eventNames: "B" is at index 2 and runs reaction 2, or falls back to 0 when only two reactions
// exist.
TEST(SplitTestResolution, EachGroupSettingRunsItsReactionAndNamesItsGroup) {
    const Resolution cases[] = {
        {"no stored group: control",
         0,
         std::nullopt,
         false,
         true,
         3,
         {0},
         "NotInTestGroup",
         "Player not in test group, calling control function: 0"},
        {"stored group present", 0, "B", false, true, 3, {2}, "B", "calling function of group:B"},
        {"stored group unknown to eventNames",
         0,
         "Gone",
         false,
         true,
         3,
         {0},
         "Gone",
         "Saved group:Gone no longer in SplitTestSettings, using control function: 0"},
        {"empty stored group: control", 0, "", false, true, 3, {0}, "", "Player not in test group"},
        {"setGroup 2 forces events[1] whatever is stored",
         2,
         "B",
         false,
         true,
         3,
         {1},
         "Split Test",
         "option set in settings, group:1"},
        {"setGroup 1 forces the control reaction", 1, std::nullopt, false, true, 3, {0}, "B", ""},
        {"setGroup past the reactions acts as 0: stored group",
         4,
         "A",
         false,
         true,
         3,
         {1},
         "A",
         "forces group 4 but has 3 reactions"},
        {"setGroup past the options acts as 0: stored group", 9, "B", false, true, 3, {2}, "B", "forces group 9"},
        {"setGroup -1 acts as 0: control", -1, std::nullopt, false, true, 3, {0}, "NotInTestGroup", "forces group -1"},
        {"a finished test still resolves", 0, "A", true, true, 3, {1}, "A", ""},
        {"a missing test runs nothing", 0, "A", false, false, 3, {}, "NotInTestGroup", "the settings have no test T"},
        {"no reactions: nothing runs, and it says so",
         0,
         std::nullopt,
         false,
         true,
         0,
         {},
         "NotInTestGroup",
         "has no reaction 0 (0 given)"},
        {"a stored group past the reactions falls back to control",
         0,
         "B",
         false,
         true,
         2,
         {0},
         "B",
         "no longer in SplitTestSettings"},
    };
    for (const Resolution& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened before the world, so lines logged while the world is being built are captured as
        // well.
        Engine::LogCapture log;
        SplitTestWorld w(Settings(c.setGroup, c.finished, c.present), c.reactions);
        // Without a stored value the key stays absent, which is how a player who was never
        // assigned a group looks.
        if (c.stored) w.storage->Settings().SetString("AB Test T", *c.stored);
        w.component->InvokeSplitTestEvents();
        EXPECT_EQ(w.ran, c.ran);
        EXPECT_EQ(w.manager->GetPlayerTestGroup("T"), c.group);
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        }
    }
}

TEST(SplitTestResolution, FinishedRunsTheFinalReactionAndDisabledNothing) {
    SplitTestWorld w(Settings(0));
    int finals = 0;
    // "Disabled" is a reserved choice and not the name of a test, so invoking runs no reaction at
    // all.
    w.component->testName = "Disabled";
    w.component->InvokeSplitTestEvents();
    EXPECT_TRUE(w.ran.empty());
    Engine::LogCapture log;
    // Setting the final event also moves the component to "Finished". The next invoke therefore
    // runs this reaction alone, and the three recorded ones stay silent.
    w.component->SetFinalEvent({[&] { ++finals; }});
    EXPECT_TRUE(log.Contains("Setting final event Finished"));
    w.component->InvokeSplitTestEvents();
    EXPECT_EQ(finals, 1);
    EXPECT_TRUE(w.ran.empty());
}

TEST(SplitTestResolution, TheComponentRunsOnItsFirstFrameOnlyWhenAskedTo) {
    for (bool invoke : {false, true}) {
        SplitTestWorld w(Settings(0));
        // Set before the first frame, since that is when the component acts on it. Nothing is
        // stored, so the run that was asked for is the control reaction, 0.
        w.component->invokeOnStart = invoke;
        w.scene.Frame(1.0 / 60.0);
        EXPECT_EQ(w.ran, invoke ? std::vector<int>{0} : std::vector<int>{});
    }
}

TEST(SplitTestSettingsTest, NamesOptionsAndEventsAsTheEditorMakesThem) {
    SplitTestSettings::SplitTest t("Colours", {"Red", "Blue"});
    EXPECT_EQ(t.options, (std::vector<std::string>{"Red", "Blue", "Split Test", "Control"}));
    EXPECT_EQ(t.GetEventOptions(), (std::vector<std::string>{"Red", "Blue"}));
    // A new name goes to the very end, behind "Split Test" and "Control", while removal takes the
    // name out of both lists. The order matters because setGroup is an index into the options.
    t.AddEvent("Green");
    t.RemoveEvent("Red");
    EXPECT_EQ(t.options, (std::vector<std::string>{"Blue", "Split Test", "Control", "Green"}));
    EXPECT_EQ(t.eventOptions, (std::vector<std::string>{"Blue", "Green"}));

    // "T" is finished here: it is no longer offered among the test names, but its options can
    // still be looked up.
    SplitTestWorld w(Settings(0, true));
    EXPECT_EQ(w.component->GetTestNames(), (std::vector<std::string>{"Disabled", "Finished", "Other"}));
    EXPECT_EQ(w.component->GetTestOptions("T"), (std::vector<std::string>{"A", "B", "Split Test", "Control"}));
    EXPECT_FALSE(w.component->GetTestOptions("Finished"));
    EXPECT_FALSE(w.component->GetTestOptions("Nope"));
}

TEST(SplitTestManagerTest, CountsLaunchesAndGamesAndReadsTheCohortKeys) {
    auto storage = Engine::Storage::OpenInMemory();
    // Three scenes over one store act as three launches. Adding the manager counts a launch
    // without any frame having run, giving 3; only the first two rounds start a game, giving 2,
    // and finishing a game does not add to that count.
    for (int launch = 0; launch < 3; ++launch) {
        Engine::Scene scene;
        scene.services().Provide<Engine::Storage>(storage.get(), nullptr);
        Engine::Scene::CurrentScope current(scene);
        auto* m = scene.CreateObject("SplitTests")->AddComponent<SplitTestManager>();
        if (launch < 2) m->OnGameStarted();
        m->OnGameFinished(true, 12);
    }
    EXPECT_EQ(storage->Settings().GetInt("Mirthkit_AppLaunchCount"), 3);
    EXPECT_EQ(storage->Settings().GetInt("Mirthkit_GameCount"), 2);

    SplitTestWorld w(Settings(0));
    EXPECT_FALSE(w.manager->PlayerIsInACohort());
    EXPECT_FALSE(w.manager->PlayerPeopleIsTrackedOnMixpanel());
    // The manager already exists and has answered false, so the answers have to follow the store
    // and must not be remembered from the first question.
    w.storage->Settings().SetString("Mirthkit_Cohort", "Currency");
    w.storage->Settings().SetInt("Mirthkit_MixpanelPeopleTracked", 1);
    EXPECT_TRUE(w.manager->PlayerIsInACohort());
    EXPECT_TRUE(w.manager->PlayerPeopleIsTrackedOnMixpanel());
}

TEST(SplitTestManagerTest, TheConsentAnswerArrivesLaterFromAnyThreadAndNeverAfterTheManagerIsGone) {
    Engine::NullPlatform platform;
    // The platform now keeps each consent question as a callback in consentQuestions, and the test
    // decides when, and on which thread, to answer it.
    platform.holdConsent = true;
    auto storage = Engine::Storage::OpenInMemory();
    {
        Engine::Scene scene;
        scene.services().Provide<Engine::Storage>(storage.get(), nullptr);
        platform.Attach(scene);
        auto* m = scene.CreateObject("SplitTests")->AddComponent<SplitTestManager>();
        scene.CreateObject("Second")->AddComponent<SplitTestManager>();  // not the instance: never asks
        scene.Frame(1.0 / 60.0);
        ASSERT_EQ(platform.consentQuestions.size(), 1u);
        EXPECT_FALSE(m->IsGDPRInitialized);  // asked, not waited for
        std::thread sdk([&] { platform.consentQuestions[0](true); });
        // After the join the answer has certainly been given, so a flag that is still false shows
        // that it is waiting for the main thread.
        sdk.join();
        EXPECT_FALSE(m->IsGDPRInitialized);  // it lands on the main thread
        scene.Frame(1.0 / 60.0);
        EXPECT_TRUE(m->IsGDPRInitialized);
    }
    {
        Engine::Scene scene;
        scene.services().Provide<Engine::Storage>(storage.get(), nullptr);
        platform.Attach(scene);
        scene.CreateObject("SplitTests")->AddComponent<SplitTestManager>();
        scene.Frame(1.0 / 60.0);
        ASSERT_EQ(platform.consentQuestions.size(), 2u);
    }
    // The game is gone when the SDK answers: the answer reaches nothing.
    std::thread late([&] { platform.consentQuestions[1](false); });
    late.join();
    // Draining runs the late answer here, inside the test, so a callback that still reached for
    // the destroyed manager would do so now and not in some later test.
    EXPECT_GE(Engine::MainThreadQueue::Main().Drain(), 1u);
}

TEST(SplitTestManagerTest, TheDebugDrawLeavesTheAuthoredListAsItIs) {
    auto s = std::make_shared<SplitTestSettings>();
    for (const char* name : {"One", "Two", "Three", "Four"}) s->splitTests.push_back({name, {"G"}});
    SplitTestWorld w(s);
    Engine::LogCapture log;
    w.manager->TestRandom(0.5f, 0.05f, 0.1f);
    std::vector<std::string> order;
    // The manager holds this same settings object, so a draw that shuffled or removed entries in
    // place would show up in the order read here.
    for (const auto& t : s->splitTests) order.push_back(t.name);
    EXPECT_EQ(order, (std::vector<std::string>{"One", "Two", "Three", "Four"}));
    EXPECT_TRUE(log.Contains("Group option:G"));
    EXPECT_TRUE(log.Contains("Players in group:Control :"));
    EXPECT_TRUE(log.Contains("Players in group:G :"));
    EXPECT_TRUE(log.Contains("Total players:"));
}

}  // namespace
