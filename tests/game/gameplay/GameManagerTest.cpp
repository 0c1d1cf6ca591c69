/*
 * Checks what the game manager does around a run: records, days in a row, the launch grant, the
 * time scale and the chain that brings the game back to the menu. Tests prepare settings, clock
 * and services before the call or frame that reads them, then compare the settings, the chunks
 * object's numbers and the logged events. Ending a run writes the records at once, while the
 * OnGameEnd chain follows after a delay unless the player leaves the run. Handlers pass that event
 * on themselves, so one can hold the rest back until an overlay closes.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "game/gameplay/CharacterUnlockStarter.h"
#include "game/gameplay/EndGameEvent.h"
#include "game/gameplay/GameplayFixture.h"

namespace GameplayTest {
namespace {

using namespace std::chrono;
using Zentrova::Torvella::Gameplay::CharacterUnlockStarter;
using Zentrova::Torvella::Gameplay::EndGameEvent;

// Noon, local time, on a day of 2026.
system_clock::time_point Noon(int month, int day, int year = 2026) {
    // tm counts years from 1900 and months from 0. With tm_isdst at -1, mktime works out daylight
    // saving itself, and noon is far enough from midnight that an hour's shift cannot change the
    // date.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&t));
}

void SetDate(World& world, system_clock::time_point when) {
    // The clock stands still: the lambda holds its own copy of the time and returns it however
    // often the manager asks.
    world.scene->time().SetClock([when] { return when; });
}

// Ends a Standard run with this score.
void EndRun(World& world, int score) {
    // The flag is set by hand in place of a real start. The score has to be set before GameOver,
    // which is what writes the records from it.
    world.gm->gameStarted = true;
    world.chunks->SetScore(score);
    world.gm->GameOver(false);
}

TEST(GameManagerRecords, AverageHighAndPreviousScore) {
    struct Case {
        int high, count;
        float average;
        int score;
        int expHigh;
        float expAverage;
    };
    // The new average is (average × count + score) / (count + 1): (5 × 3 + 10) / 4 = 6.25, and (30
    // × 1 + 0) / 2 = 15, so a run of 0 counts too. With -4 runs the count is taken as 0 and the
    // old average drops out, leaving 6 / 1.
    const Case cases[] = {
        {8, 3, 5.0f, 10, 10, 6.25f},  // 10 after an average of 5 over 3 runs
        {40, 0, 0.0f, 12, 40, 12.0f},
        {40, 1, 30.0f, 0, 40, 15.0f},
        {0, -4, 2.0f, 6, 6, 6.0f},  // a damaged count starts the average again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        World world;
        auto& s = world.settings();
        s.SetInt("PPHighScore", c.high);
        s.SetInt("PPAverageCount", c.count);
        s.SetFloat("PPAverageScore", c.average);
        EndRun(world, c.score);
        EXPECT_EQ(s.GetInt("PPHighScore"), c.expHigh);
        EXPECT_EQ(s.GetInt("PPAverageCount"), std::max(c.count, 0) + 1);
        EXPECT_FLOAT_EQ(s.GetFloat("PPAverageScore"), c.expAverage);
        EXPECT_EQ(s.GetInt("PPScore"), c.score);
        EXPECT_EQ(world.chunks->previousScore, c.score);
        EXPECT_EQ(world.chunks->highScore, c.expHigh);
        EXPECT_FLOAT_EQ(world.chunks->averageScore, c.expAverage);
    }
}

TEST(GameManagerRecords, TodaysBestBelongsToOneDay) {
    struct Case {
        const char* what;
        system_clock::time_point stored;
        int storedScore;
        int score;
        bool replaced;
    };
    // Only a lower score on the very same date keeps the stored best; another day or another year
    // lets even 12 replace 20.
    const Case cases[] = {
        {"lower score, same day", Noon(3, 10), 20, 12, false},
        {"higher score, same day", Noon(3, 10), 20, 25, true},
        {"lower score, the next day", Noon(3, 9), 20, 12, true},
        {"lower score, same date a year before", Noon(3, 10, 2025), 20, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        // Three hours after the stored noon: even on the same day a rewritten date differs in its
        // text, so the comparison below can tell whether it was written.
        SetDate(world, Noon(3, 10) + hours(3));
        auto& s = world.settings();
        const std::string storedText = GameManager::EncodeDate(c.stored);
        s.SetString("PPTodayTime", storedText);
        s.SetInt("PPTodayScore", c.storedScore);
        EndRun(world, c.score);
        EXPECT_EQ(s.GetInt("PPTodayScore"), c.replaced ? c.score : c.storedScore);
        EXPECT_EQ(s.GetString("PPTodayTime") != storedText, c.replaced);
        // A best that stands is not copied to the chunks object, whose field keeps its starting 0.
        EXPECT_EQ(world.chunks->todayScore, c.replaced ? c.score : 0);
    }
}

TEST(GameManagerRecords, StoredDateRoundTripsAndBadTextIsToday) {
    const auto when = Noon(7, 4) + microseconds(123456);
    system_clock::time_point back;
    ASSERT_TRUE(GameManager::DecodeDate(GameManager::EncodeDate(when), back));
    EXPECT_EQ(back, when);
    // Nothing at all, digits followed by letters, a sign without digits, and 23 digits, more than
    // a 64-bit integer can hold.
    for (const char* bad : {"", "12ab", "-", "99999999999999999999999"})
        EXPECT_FALSE(GameManager::DecodeDate(bad, back));

    World world;
    SetDate(world, Noon(3, 10));
    // Taken as another day, this date would let the 10 replace the 30. Taken as today, the 30
    // stands and the log names the key.
    world.settings().SetString("PPTodayTime", "yesterday");
    world.settings().SetInt("PPTodayScore", 30);
    Engine::LogCapture capture;
    EndRun(world, 10);
    EXPECT_EQ(world.settings().GetInt("PPTodayScore"), 30);
    EXPECT_TRUE(capture.Contains("PPTodayTime"));
}

TEST(GameManagerRecords, RunEndNotifiesTheSixEventsInOrder) {
    World world;
    world.log->Listen({"UpdateJumps", "UpdatePerfectJumps", "UpdateScore", "UpdateCurrency", "UpdateRuns", "OnDeath"});
    world.player->jumpCount = 7;
    world.player->perfectJumpCount = 3;
    world.player->currencyCount = 2;
    EndRun(world, 11);
    EXPECT_EQ(world.log->Names(), (std::vector<std::string>{"UpdateJumps", "UpdatePerfectJumps", "UpdateScore",
                                                            "UpdateCurrency", "UpdateRuns", "OnDeath"}));
    // One value for each of the first five events in their order; the 1 is the single run just
    // played.
    const int values[] = {7, 3, 11, 2, 1};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(world.log->entries[i].args.size(), 1u);
        EXPECT_EQ(world.log->entries[i].args[0].AsInt(), values[i]);
    }
    EXPECT_TRUE(world.log->entries[5].args.empty());
}

TEST(GameManagerDays, DaysInARowFollowTheCalendar) {
    struct Case {
        const char* what;
        int lastOffset;  // DayPlayLast relative to today; nothing stored when absent
        bool stored;
        int storedCount;
        int expected;
        bool written;
    };
    // A gap of exactly one day adds 1, a longer one starts again at 1. The same day, or a stored
    // day still ahead of the clock, changes neither number, so setting the clock back does not
    // cost the count.
    const Case cases[] = {
        {"first launch", 0, false, 0, 1, true},    {"played yesterday", -1, true, 1, 2, true},
        {"a day skipped", -2, true, 5, 1, true},   {"again today", 0, true, 4, 4, false},
        {"clock went back", 2, true, 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        SetDate(world, Noon(5, 20));
        const int today = world.gm->GetCurrentDay();
        if (c.stored) {
            world.settings().SetInt("DayPlayLast", today + c.lastOffset);
            world.settings().SetInt("DayPlayCount", c.storedCount);
        }
        Engine::LogCapture capture;
        world.gm->CheckDates();
        EXPECT_EQ(world.settings().GetInt("DayPlayCount", 1), c.written ? c.expected : c.storedCount);
        EXPECT_EQ(world.settings().GetInt("DayPlayLast"), c.written ? today : today + c.lastOffset);
        // No statistics service is plugged in here: the days are still counted and the lack is
        // only logged.
        EXPECT_TRUE(capture.Contains("No stat manager found - stats may not be saved or processed!"));
    }
}

TEST(GameManagerDays, DayNumberCountsFromYearOne) {
    // 1 January of year 1 is day 0, which puts 1 January 1970 at 719162.
    EXPECT_EQ(GameManager::DayNumber(Noon(1, 1, 1970)), 719162);
    EXPECT_EQ(GameManager::DayNumber(Noon(3, 1, 2024)) - GameManager::DayNumber(Noon(2, 28, 2024)), 2);
}

// Statistics that record what the game manager sets.
struct StatsLog : Zentrova::Torvella::Gameplay::IStats {
    void SaveAllStatsAsyncDelay(float seconds) override { saves.push_back(seconds); }
    bool SetStatValue(const std::string& name, int value) override {
        set.emplace_back(name, value);
        return true;
    }
    std::vector<float> saves;
    std::vector<std::pair<std::string, int>> set;
};

TEST(GameManagerDays, ConsecutiveLaunchesReachTheStatistic) {
    StatsLog stats;
    // Outlives the loop, so what one launch stores is there for the next, although each World is
    // built anew.
    auto storage = Engine::Storage::OpenInMemory();
    for (int day = 0; day < 3; ++day) {
        World world;
        // Each launch of the same installation sees the same store.
        Engine::Storage::ThreadScope storeScope4(*storage);
        // Has to be plugged in before the frame below, when the days are counted and passed on.
        Engine::ServicePlug<Zentrova::Torvella::Gameplay::IStats> statsPlug(Engine::Scene::Current()->services(),
                                                                            &stats);
        SetDate(world, Noon(6, 1 + day));
        world.Frame();
    }
    // The launches fall on 1, 2 and 3 June with one report each, so the last one carries 3.
    ASSERT_EQ(stats.set.size(), 3u);
    EXPECT_EQ(stats.set.back(), (std::pair<std::string, int>{"DaysPlayedInARow", 3}));
}

TEST(GameManagerLaunch, FirstLaunchGrantsTheStartingCoinsOnce) {
    auto storage = Engine::Storage::OpenInMemory();
    std::vector<std::vector<Events::EventArg>> grants;
    for (int launch = 0; launch < 2; ++launch) {
        World world;
        Engine::Storage::ThreadScope storeScope5(*storage);
        world.log->Listen({"UpdateCurrency"});
        world.Frame();
        EXPECT_EQ(world.gm->firstOpen, launch == 0);
        for (const auto& e : world.log->entries) grants.push_back(e.args);
    }
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0][0].AsInt(), 75);
    EXPECT_EQ(grants[0][1].AsInt(), GameManager::kRewardCode);
    // The default of 1 would show a flag that was never stored.
    EXPECT_EQ(storage->Settings().GetInt("PPFirstTime", 1), 0);
}

TEST(GameManagerTimeScale, ModesSetTheStepAndTheScale) {
    struct Levels : Zentrova::Torvella::Gameplay::ILevels {
        void ActivateCurrentLevel() override {}
        bool ActiveLevelCompletedBefore() const override { return false; }
        void ActiveLevelCompleted() override {}
        void ReportLevelFailed() override {}
        float SlowTimeScale() const override { return 0.5f; }
        float FastTimeScale() const override { return 1.5f; }
        std::string FireParticlesTemplate() const override { return {}; }
        std::string FireballTemplate() const override { return {}; }
        int ActiveLevelHeight() const override { return 0; }
        bool PlayingPresetLevel() const override { return false; }
        bool StartLevel(int, int) override { return false; }
        bool LevelStartPending() const override { return false; }
        std::string LevelName(int, int) const override { return {}; }
    } levels;
    struct Case {
        GameMode mode;
        bool menu;
        float step, scale;
    };
    // In slow motion a step of 1/120 at scale 0.5 still comes 60 times a real second. In the menu
    // the scale goes back to 1 while the step stays at 1/120.
    const Case cases[] = {{GameMode::SlowMotion, false, 1 / 120.0f, 0.5f},
                          {GameMode::HighSpeed, false, 1 / 60.0f, 1.5f},
                          {GameMode::SlowMotion, true, 1 / 120.0f, 1.0f},
                          {GameMode::Standard, false, 1 / 60.0f, 1.0f},
                          {GameMode::PerfectJumps, false, 1 / 60.0f, 1.0f}};
    World world;
    Engine::ServicePlug<Zentrova::Torvella::Gameplay::ILevels> levelsPlug(Engine::Scene::Current()->services(),
                                                                          &levels);
    // One World serves all cases in turn, so each mode must also undo what the one before it set.
    for (const Case& c : cases) {
        world.gm->gameMode = c.mode;
        world.gm->UpdateTimeScale(c.menu);
        EXPECT_FLOAT_EQ(world.scene->time().fixedDeltaTime(), c.step);
        EXPECT_FLOAT_EQ(world.scene->time().timeScale(), c.scale);
        EXPECT_FLOAT_EQ(world.gm->GetTimeMod(), 1.0f / c.scale);
    }
}

// First in the end-of-run chain: records the call and passes it on.
class ChainHead : public Engine::Component {
public:
    std::vector<int> args;
    void Subscribe() {
        Events::GameEventManager::Instance().SubscribeWithPriority(
            "OnGameEnd",
            Events::Handler::Named(this, "head",
                                   [this](const void*, const Events::GameEventArgs& a) {
                                       // Each call adds two numbers, the count of arguments and
                                       // the first one, so {1, 1} means one call with the single
                                       // argument 1.
                                       args.push_back(a.Count());
                                       args.push_back(a.GetInt(0));
                                       // Without this the chain would stop here and the handlers
                                       // behind it would not run.
                                       Events::GameEventManager::Instance().NotifyCallback("OnGameEnd", a);
                                   }),
            1);
    }
};

struct Characters : Zentrova::Torvella::Gameplay::ICharacters {
    void UnlockCharactersBasedOnUnlockRequirements() override {}
    bool CanUnlockRandomCharacter() const override { return true; }
    // The request is recorded even when the draw finds nobody, so tests can tell a failed draw
    // from none at all.
    bool UnlockRandomCharacter(int category, bool show) override {
        unlocks.emplace_back(category, show);
        return drawFindsSomeone;
    }
    bool CanPresentUnlock() const override { return overlay; }
    // The overlay stays open until the test closes it.
    void WhenUnlockClosed(std::function<void()> then) override { closeOverlay = std::move(then); }
    bool IsRandomCharacterSelected() const override { return false; }
    void PickRandomCharacter() override {}
    std::vector<std::pair<int, bool>> unlocks;
    bool drawFindsSomeone = true;
    bool overlay = true;
    std::function<void()> closeOverlay;
};

TEST(GameManagerReset, EndOfRunChainRunsByPriorityWithItsOneArgument) {
    // After a challenge whose random draw finds nobody, the run ends as a plain one and
    // the prompt waits for the next end.
    // With no overlay to show the unlock, the character is unlocked and the run ends as
    // a plain one.
    struct Case {
        const char* name;
        bool challengeDone, drawFindsSomeone, overlay;
    };
    for (const Case& k : {Case{"plain run", false, true, true}, Case{"after a challenge", true, true, true},
                          Case{"after a challenge, nobody to draw", true, false, true},
                          Case{"after a challenge, no overlay", true, true, false}}) {
        SCOPED_TRACE(k.name);
        const bool challengeDone = k.challengeDone;
        // The unlock is shown only when all three hold; in the other cases the menu follows
        // without a wait.
        const bool presented = k.challengeDone && k.drawFindsSomeone && k.overlay;
        World world;
        Characters characters;
        characters.drawFindsSomeone = k.drawFindsSomeone;
        characters.overlay = k.overlay;
        Engine::ServicePlug<Zentrova::Torvella::Gameplay::ICharacters> charactersPlug(
            Engine::Scene::Current()->services(), &characters);
        auto* head = world.scene->CreateObject("Head")->AddComponent<ChainHead>();
        auto* unlock = world.gm->gameObject().AddComponent<CharacterUnlockStarter>();
        world.gm->gameObject().AddComponent<EndGameEvent>();
        head->Subscribe();
        int figures = 0;
        world.gm->recreateFigure = [&figures] { ++figures; };
        // Half a second is 30 frames: after 25 the chain must not have begun, after 35 it must
        // have.
        world.gm->resetTime = 0.5f;
        world.Frame();
        if (challengeDone) Events::GameEventManager::Instance().Notify("OnChallengeCompleted");
        EXPECT_EQ(unlock->OpenPrompt, challengeDone);

        Engine::LogCapture capture;
        world.BuildTower(3);
        // A weak reference, so that watching the block does not keep it alive.
        Engine::Weak<Engine::GameObject> oldBlock(&world.chunks->PlatformAt(1)->gameObject());
        EndRun(world, 4);  // no camera: the reset is scheduled at once
        EXPECT_TRUE(head->args.empty());
        world.Frame(25);
        EXPECT_TRUE(head->args.empty());
        world.Frame(10);
        EXPECT_EQ(head->args, (std::vector<int>{1, 1}));
        // Idle even while the overlay is open: the manager's own reset does not wait for the rest
        // of the chain.
        EXPECT_EQ(world.gm->phase(), GameManager::Phase::Idle);
        if (challengeDone)
            EXPECT_EQ(characters.unlocks, (std::vector<std::pair<int, bool>>{{-1, true}}));
        else
            EXPECT_TRUE(characters.unlocks.empty());
        if (presented) {
            // The chain waits while the overlay shows, and goes on to the menu when it closes.
            EXPECT_EQ(figures, 0);
            EXPECT_FALSE(capture.Contains("RateUs"));
            world.Frame(30);
            EXPECT_EQ(figures, 0);
            ASSERT_TRUE(characters.closeOverlay);
            std::exchange(characters.closeOverlay, nullptr)();
            world.Frame();
            EXPECT_EQ(figures, 1);
            EXPECT_TRUE(capture.Contains("Tried to call RateUs, but no instance of RateUs exists!"));
        } else {
            EXPECT_FALSE(characters.closeOverlay);
            EXPECT_EQ(figures, 1);  // the menu's fresh figure
            EXPECT_TRUE(capture.Contains("Tried to call RateUs, but no instance of RateUs exists!"));
        }
        // The prompt is used up by a successful draw, shown or not, and stays open only when
        // nobody was found.
        EXPECT_EQ(unlock->OpenPrompt, challengeDone && !k.drawFindsSomeone);
        world.Frame();
        EXPECT_FALSE(oldBlock);  // the tower went with the reset
    }
}

TEST(GameManagerReset, LeavingARunResetsAtOnce) {
    World world;
    world.log->Listen({"OnDeath"});
    int ends = 0;
    auto* end = world.scene->CreateObject("End")->AddComponent<ChainHead>();
    Events::GameEventManager::Instance().SubscribeWithPriority(
        "OnGameEnd",
        Events::Handler::Named(end, "count", [&ends](const void*, const Events::GameEventArgs&) { ++ends; }), 1);
    world.BuildTower(3);
    world.gm->gameStarted = true;
    world.gm->exitRun();
    // No frame has run: leaving skips the delay that a normal end waits for.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(world.gm->gameStarted);
    EXPECT_FALSE(world.gm->forceQuit);  // cleared by the reset
    EXPECT_EQ(world.log->Count("OnDeath"), 0);
}

}  // namespace
}  // namespace GameplayTest
