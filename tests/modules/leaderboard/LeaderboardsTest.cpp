/*
 * Drives the leaderboard manager and its button in a bare scene, with an in-memory store and a
 * two-statistic asset. A board is tied either to a statistic, whose event it listens to, or
 * directly to an event name. Opening the leaderboards, or a successful authentication, creates the
 * boards; notifications on the event bus then move their last values. The tests read the outcome
 * from the manager's public fields, the captured log and the stored settings.
 */
#include "modules/leaderboard/Leaderboards.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/stats/StatsData.h"
#include "modules/leaderboard/LeaderboardButton.h"

namespace {

namespace Events = Zentrova::Framework::Events;
using Events::EventNames;
using Zentrova::Module::Leaderboard::LeaderboardButton;
using Zentrova::Module::Leaderboard::Leaderboards;
using Zentrova::Module::Leaderboard::LeaderboardValue;
using Zentrova::Module::Leaderboard::ZentrovaLeaderBoard;

// TopScore is fed by UpdateScore and TotalRuns by UpdateRuns, so a board that names a statistic is
// reached by notifying that statistic's event.
std::shared_ptr<Zentrova::Framework::Stats::StatsData> Stats() {
    const nlohmann::json j = nlohmann::json::parse(R"({
      "eventNames": ["UpdateScore", "UpdateRuns"],
      "stats": [
        {"statName": "TopScore", "statEvent": "UpdateScore", "statType": "Top", "variableType": "Int"},
        {"statName": "TotalRuns", "statEvent": "UpdateRuns", "statType": "Total", "variableType": "Int"}]})");
    return Zentrova::Framework::Stats::StatsData::FromJson(Engine::JsonReader(j, "stats.json"));
}

// The member initializers run before the constructor body, so the scene is already current when
// the manager is created. Members are destroyed in reverse order: the scope ends first, then the
// scene, and the store last, because the scene was given a raw pointer to it.
struct LeaderboardWorld {
    LeaderboardWorld() {
        scene.services().Provide<Engine::Storage>(storage.get(), nullptr);
        manager = scene.CreateObject("Leaderboards")->AddComponent<Leaderboards>();
        manager->stats = Stats();
        manager->leaderboards.emplace_back("top", "TopScore");
        // No statistic in Stats() has this name. It sits between two valid boards to show that a
        // failed lookup does not stop the ones after it.
        manager->leaderboards.emplace_back("missing", "NoSuchStat");
        manager->leaderboards.emplace_back("runs", "TotalRuns");
        // This board names its event itself and needs no statistic.
        manager->leaderboards.emplace_back("challenge", LeaderboardValue::Absolute, std::string(EventNames::Challenge));
    }
    std::unique_ptr<Engine::Storage> storage = Engine::Storage::OpenInMemory();
    Engine::Scene scene;
    Engine::Scene::CurrentScope current{scene};
    Leaderboards* manager = nullptr;
};

TEST(LeaderboardsTest, TwoViewRequestsSubscribeEachLeaderboardOnce) {
    LeaderboardWorld w;
    Engine::LogCapture log;
    w.manager->TryOpenLeaderboard(true);
    w.manager->TryOpenLeaderboard(true);
    int creating = 0;
    // Each matching line adds 1. Four boards and two requests must give 4, not 8: the second
    // request finds the boards already created.
    for (const auto& line : log.Lines())
        creating += line.text == "[Sprocketta-Leaderboard] Leaderboard was not created, creating...";
    EXPECT_EQ(creating, 4);
    EXPECT_TRUE(w.manager->pressedLeaderboard);
    EXPECT_TRUE(log.Contains("Authenticated, opening leaderboard."));
    auto& bus = Events::GameEventManager::Instance();
    bus.Notify(EventNames::UpdateScore, {37});
    bus.Notify(EventNames::UpdateRuns, {1});
    // The first argument lands in lastValue and the second in lastTotal.
    bus.Notify(EventNames::Challenge, {10, 50});
    EXPECT_EQ(w.manager->leaderboards[0].lastValue, 37);  // once, not twice
    EXPECT_EQ(w.manager->leaderboards[2].lastValue, 1);
    EXPECT_EQ(w.manager->leaderboards[3].lastValue, 10);
    EXPECT_EQ(w.manager->leaderboards[3].lastTotal, 50);
    // A value of another kind is not the leaderboard's to fail on.
    EXPECT_NO_THROW(bus.Notify(EventNames::UpdateScore, {1.5f}));
    EXPECT_EQ(w.manager->leaderboards[0].lastValue, 37);
}

TEST(LeaderboardsTest, AStatisticTheAssetDoesNotHaveStaysUnsubscribedTheOthersStillSubscribe) {
    LeaderboardWorld w;
    w.manager->TryOpenLeaderboard(false);
    EXPECT_TRUE(w.manager->leaderboards[0].subscribed());
    EXPECT_FALSE(w.manager->leaderboards[1].subscribed());
    // Created and subscribed are separate states: the board without a statistic reaches the first
    // but not the second.
    EXPECT_TRUE(w.manager->leaderboards[1].IsCreated());
    EXPECT_TRUE(w.manager->leaderboards[2].subscribed());
    EXPECT_EQ(w.manager->leaderboards[3].subscribedTo(), "Challenge");
}

TEST(LeaderboardsTest, SubscriptionsEndWithTheManager) {
    LeaderboardWorld w;
    w.manager->TryOpenLeaderboard(false);
    w.scene.Destroy(&w.manager->gameObject());
    // The destruction has to be carried out before the notification below, which must find no
    // handler of the old manager.
    w.scene.DestroyPending();
    EXPECT_NO_FATAL_FAILURE(Events::GameEventManager::Instance().Notify(EventNames::UpdateScore, {3}));
    const auto* e = Events::GameEventManager::Instance().GetEvent(EventNames::UpdateScore);
    // Either no event is registered, or it is there with no handlers left.
    EXPECT_TRUE(!e || e->NotifyEvent().empty());
}

TEST(LeaderboardsTest, TheFirstStartKeyGoesFromMissingToZeroAndStays) {
    // The store outlives both scenes, so the second pass sees what the first one saved, like a
    // relaunch.
    auto storage = Engine::Storage::OpenInMemory();
    for (int launch = 0; launch < 2; ++launch) {
        Engine::Scene scene;
        Engine::Scene::CurrentScope current(scene);
        scene.services().Provide<Engine::Storage>(storage.get(), nullptr);
        EXPECT_EQ(storage->Settings().HasKey("Quillo18LeaderboardFirstStartup"), launch > 0);
        Engine::LogCapture log;
        scene.CreateObject("Leaderboards")->AddComponent<Leaderboards>();
        scene.Frame(1.0 / 60.0);
        // The fallback is 1, so a missing key would fail here instead of passing as 0.
        EXPECT_EQ(storage->Settings().GetInt("Quillo18LeaderboardFirstStartup", 1), 0);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);  // no game services
    }
}

TEST(LeaderboardsTest, TheButtonHidesItselfAndMarksCompletionAsTheServicesWould) {
    LeaderboardWorld w;
    auto* button = w.scene.CreateObject("LeaderboardButton")->AddComponent<LeaderboardButton>();
    w.scene.Frame(1.0 / 60.0);
    EXPECT_FALSE(button->gameObject().activeSelf());
    // Called directly, since the button's object is already inactive after the first frame.
    button->OnPress();
    EXPECT_TRUE(w.manager->pressedLeaderboard);

    LeaderboardWorld fresh;
    Engine::LogCapture log;
    fresh.manager->OnAuthenticationCompletion(false, "no account");
    EXPECT_TRUE(log.Contains("no account"));
    // A failed authentication only logs its message; the later success creates every board,
    // including the one without a statistic.
    EXPECT_FALSE(fresh.manager->leaderboards[0].IsCreated());
    fresh.manager->OnAuthenticationCompletion(true, "");
    for (const auto& board : fresh.manager->leaderboards) EXPECT_TRUE(board.IsCreated());
    fresh.manager->leaderboards[0].OnReportScoreCompletion(false, "offline");
    EXPECT_TRUE(log.Contains("ReportScorecompletion: Things went wrong : offline for top"));
}

}  // namespace
