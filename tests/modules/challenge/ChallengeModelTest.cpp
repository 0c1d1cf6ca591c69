#include <gtest/gtest.h>

#include <sstream>

#include "ChallengeTestSupport.h"
#include "framework/events/EventNames.h"

namespace ChallengeTest {
namespace {

using Zentrova::Framework::Events::EventNames;

// A run of play written as tokens: a number is an objective notification of that
// amount, "$" one marked as a reward, "F" the failure event, "R" the required event,
// "A" / "E" open and close the window, "N" a new run, "|" the end of a run.
struct ModelCase {
    const char* name;
    Entry entry;
    const char* script;
    int completedAt;         // which end of a run completes the challenge; -1: none
    std::vector<int> shown;  // what each end of a run that does not complete shows
    int inGame;              // times the target was first reached during a run
    int progress;            // the main counter afterwards (when not completed)
};

Entry Rows(glm::vec3 row) {
    Entry e;
    e.rows = {row};
    return e;
}
Entry With(Entry e, void (*edit)(Entry&)) {
    edit(e);
    return e;
}

TEST(ChallengeModelTest, RunsAreCountedAndJudgedByTheirRules) {
    const Entry inOneRun50 = With(Rows({50, 0, 0}), [](Entry& e) { e.inOneRun = true; });
    const Entry exact7 = With(Rows({7, 0, 0}), [](Entry& e) { e.exact = true; });
    const Entry inARow = With(Rows({10, 0, 3}), [](Entry& e) { e.inARow = true; });
    const Entry spoiled5 = With(Rows({5, 0, 0}), [](Entry& e) {
        e.inOneRun = true;
        e.condition = "Fail";
    });
    const Entry needs5 = With(Rows({5, 0, 0}), [](Entry& e) {
        e.inOneRun = true;
        e.condition = "Need";
    });
    const Entry window5 = With(Rows({5, 0, 0}), [](Entry& e) { e.condition = "Window"; });
    const Entry failAcc5 = With(Rows({5, 0, 0}), [](Entry& e) { e.condition = "Fail"; });
    const Entry inOneRun10 = With(Rows({10, 0, 0}), [](Entry& e) { e.inOneRun = true; });
    const ModelCase cases[] = {
        {"accumulates over runs", Rows({50, 0, 0}), "30 | 25 |", 1, {30}, 1, 0},
        {"in one run loses each run's amount", inOneRun50, "30 | 25 |", -1, {-30, -25}, 0, 0},
        {"exact: 7 completes", exact7, "7 |", 0, {}, 0, 0},
        {"exact: 8 starts again, nothing shown lost", exact7, "8 |", -1, {0}, 0, 0},
        {"range: passing 20 but ending at 24 is no success", Rows({20, 3, 0}), "20 4 |", -1, {0}, 0, 0},
        {"range: ending at 22 is", Rows({20, 3, 0}), "12 10 |", 0, {}, 0, 0},
        {"3 runs in a row: a bad run loses the streak", inARow, "10 | 10 | 5 |", -1, {1, 2, -2}, 0, 0},
        {"3 runs: a bad run keeps the count", Rows({10, 0, 3}), "10 | 10 | 5 |", -1, {1, 2, 2}, 0, 2},
        {"3 runs: the third completes", Rows({10, 0, 3}), "10 | 4 6 | 12 |", 2, {1, 2}, 1, 0},
        {"failure spoils its run only", spoiled5, "5 F | 5 |", 1, {-5}, 2, 0},
        {"a run without the required event fails", needs5, "5 | R 5 |", 1, {-5}, 2, 0},
        {"only the window counts", window5, "3 A 2 E 3 | A 3 |", 1, {2}, 1, 0},
        {"a reward adds nothing", Rows({5, 0, 0}), "$ |", -1, {0}, 0, 0},
        // Reached, then spoiled: the next run must reach the target again.
        {"a spoiled run's target is not kept", spoiled5, "5 F | |", -1, {-5, 0}, 1, 0},
        {"a spoiled accumulation starts again", failAcc5, "5 F | |", -1, {0, 0}, 1, 0},
        // A run left unjudged (pause, preset level) gives nothing to the next one...
        {"an unjudged run's amount goes", inOneRun10, "8 N 5 |", -1, {-5}, 0, 0},
        {"an unjudged run's per-run count goes", Rows({10, 0, 2}), "8 N 5 |", -1, {0}, 0, 0},
        {"an unjudged run's spoiled condition goes", spoiled5, "F N 5 |", 0, {}, 1, 0},
        // ...but an accumulation keeps what was counted.
        {"an accumulation keeps an unjudged run's amount", Rows({10, 0, 0}), "8 N 5 |", 0, {}, 1, 0},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChallengeWorld world;
        world.Launch(MakeSettings({c.entry}));
        int checks = 0, completedAt = -1;
        std::vector<int> shown;
        std::istringstream tokens(c.script);
        for (std::string t; tokens >> t;) {
            if (t == "|") {
                const size_t before = world.log->entries.size();
                world.Notify(kCheck);
                int last = 0;
                bool completed = false;
                for (size_t i = before; i < world.log->entries.size(); ++i) {
                    const auto& e = world.log->entries[i];
                    if (e.name == "OnChallengeCompleted") completed = true;
                    if (e.name == "OnProgressChangedEvent") last = e.args[0].AsInt();
                }
                if (completed && completedAt < 0) completedAt = checks;
                if (!completed) shown.push_back(last);
                ++checks;
            } else if (t == "$") {
                world.Notify(kObjective, {7, Stat::RewardCode});
            } else if (t == "F") {
                world.Notify("Bad");
            } else if (t == "R") {
                world.Notify("Good");
            } else if (t == "A") {
                world.Notify("Open");
            } else if (t == "E") {
                world.Notify("Close");
            } else if (t == "N") {
                world.Notify(EventNames::OnRunStart);
            } else {
                world.Notify(kObjective, {std::stoi(t)});
            }
        }
        EXPECT_EQ(completedAt, c.completedAt);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(world.log->Count("OnInGameChallengeCompleteEvent"), c.inGame);
        if (completedAt < 0) {
            EXPECT_EQ(world.model().GetProgress(), c.progress);
        }
    }
}

// An objective event without an int first argument counts one.
TEST(ChallengeModelTest, AnEventWithoutAnAmountCountsOne) {
    ChallengeWorld world;
    world.Launch(MakeSettings({Rows({3, 0, 0})}));
    world.Notify(kObjective);
    world.Notify(kObjective, {"text"});
    world.Notify(kObjective, {2.5f});
    EXPECT_EQ(world.model().GetProgress(), 3);
    EXPECT_EQ(world.log->Count("OnInGameChallengeCompleteEvent"), 1);
}

TEST(ChallengeModelTest, NearlyCompleteAndTargets) {
    auto data = std::make_shared<Ch::ChallengeData>();
    data->values = {glm::vec3(10, 0, 0), glm::vec3(10, 0, 4)};
    ChallengeWorld world;
    world.Launch(MakeSettings({Rows({1, 0, 0})}));
    Ch::ChallengeModel open(data, 0, 1, 0, 8, 0);
    EXPECT_EQ(open.GetTarget(), 10);
    EXPECT_TRUE(open.GetPartialCompletion(0.75f, 0.5f));
    EXPECT_FALSE(open.GetPartialCompletion(0.9f, 0.5f));
    Ch::ChallengeModel runs(data, 0, 1, 1, 3, 0);
    EXPECT_EQ(runs.GetTarget(), 4);
    EXPECT_EQ(runs.GetSecondaryTarget(), 10);
    EXPECT_TRUE(runs.GetPartialCompletion(0.9f, 0.75f));
    data->values = {glm::vec3(0, 0, 0)};
    Ch::ChallengeModel zero(data, 0, 1, 0, 0, 0);
    EXPECT_FALSE(zero.GetPartialCompletion(0.0f, 0.0f));
}

}  // namespace
}  // namespace ChallengeTest
