/*
 * Checks how command-line options and timed input scripts are turned into values and events.
 * ParseOptions fills an Options object and returns an error text only when a line is bad, so
 * success tests false. The script tests parse a text once, then act out frames: Feed with a time
 * that never goes back, OnInput, and only then the queries on Input. Screenshots and the quit come
 * back from Feed itself, and focus changes go to the lifecycle queue passed to it.
 */
#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/ScriptPlayer.h"
#include "engine/platform/Input.h"
#include "engine/platform/Lifecycle.h"

namespace {

using Torvella::Options;
using Torvella::ParseOptions;

TEST(OptionsTest, GoodLines) {
    Options o;
    ASSERT_FALSE(ParseOptions({"--headless", "--seed", "42", "--frames", "10", "--window", "720x1280", "--now",
                               "2026-12-23T09:30:00", "--cohort", "Currency", "--autoplay", "3"},
                              o));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(*o.seed, 42u);
    EXPECT_EQ(o.frames, 10u);
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
    EXPECT_EQ(o.cohort, "Currency");
    EXPECT_EQ(o.autoplay, 3);

    // A soak is the bot playing headless; it says how many runs.
    Options soak;
    ASSERT_FALSE(ParseOptions({"--soak", "1000", "--tower", "100", "--fixed-step"}, soak));
    EXPECT_EQ(soak.autoplay, 1000);
    EXPECT_TRUE(soak.headless);
    EXPECT_TRUE(soak.fixedStep);
}

TEST(OptionsTest, BadLinesAreOneLineErrors) {
    // The option at fault stands first in each row, because the loop looks for args[0] in the
    // message.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--seed"},
        {"--seed", "-1"},
        {"--seed", "12x"},
        {"--frames", "0"},
        {"--window", "540"},
        {"--window", "ax9"},
        {"--now", "yesterday"},
        {"--now", "2026-13-01T00:00:00"},
        {"--log-level", "loud"},
        {"--fps", "0"},
        {"--level", "Standard"},
        {"--soak", "0"},
        {"--soak"},
        {"--host-answer", "6"},
        {"--host-answer", "6:sometimes"},
        {"--host-answer", "6:after=-5"},
        {"--host-settings"},
    };
    for (const auto& args : bad) {
        // A fresh object for each row, so nothing set by an earlier row carries over.
        Options o;
        auto error = ParseOptions(args, o);
        // This must stop the test when there is no error, since the lines below dereference it.
        ASSERT_TRUE(error) << args[0];
        EXPECT_EQ(error->find('\n'), std::string::npos);
        EXPECT_NE(error->find(args[0]), std::string::npos) << *error;
    }
}

TEST(OptionsTest, IsoDateTimes) {
    EXPECT_EQ(*Torvella::ParseIsoDateTime("1970-01-02T00:00:00Z"), 86400);
    // Seconds may be left out. The value is in UTC seconds: 20810 days * 86400 + 10 hours * 3600 =
    // 1798020000.
    EXPECT_EQ(*Torvella::ParseIsoDateTime("2026-12-23T10:00Z"), 1798020000);
    EXPECT_FALSE(Torvella::ParseIsoDateTime("2026-12-23T25:00:00"));
    // A trailing Z is accepted above, but an offset such as +01 is refused.
    EXPECT_FALSE(Torvella::ParseIsoDateTime("2026-12-23T10:00:00+01"));
}

TEST(ScriptPlayerTest, ParsesAndFeedsOnTime) {
    Torvella::ScriptPlayer script;
    // Five lines give four actions, as the # line is skipped. The screenshot path keeps its space.
    ASSERT_FALSE(script.Parse("# warm up\n1.25 tap\n3.0 key Escape\n4.5 screenshot shots/a b.png\n9 quit\n", "s"));
    ASSERT_EQ(script.actions().size(), 4u);
    Engine::Input input;
    auto due = script.Feed(input, 1.0);
    input.OnInput();
    EXPECT_FALSE(input.TapThisFrame());
    // An action is due once the time has reached or passed its own: 1.26 is past 1.25.
    due = script.Feed(input, 1.26);
    input.OnInput();
    EXPECT_TRUE(input.TapThisFrame());
    due = script.Feed(input, 3.0);
    input.OnInput();
    // The tap from the earlier frame must not linger. Escape is read as the back button.
    EXPECT_FALSE(input.TapThisFrame());
    EXPECT_TRUE(input.BackPressed());
    due = script.Feed(input, 5.0);
    ASSERT_EQ(due.screenshots.size(), 1u);
    EXPECT_EQ(due.screenshots[0], "shots/a b.png");
    EXPECT_FALSE(due.quit);
    due = script.Feed(input, 9.0);
    EXPECT_TRUE(due.quit);
}

TEST(OptionsTest, DesktopHostAndBotOptions) {
    Options o;
    ASSERT_FALSE(ParseOptions({"--autoplay-watch", "--host-answer", "6:after=1500,flag=0", "--host-answer", "7:never",
                               "--host-settings", "rules.json", "--host-log", "host.log"},
                              o));
    EXPECT_TRUE(o.autoplayWatch);
    EXPECT_EQ(o.hostAnswers, (std::vector<std::string>{"6:after=1500,flag=0", "7:never"}));
    EXPECT_EQ(o.hostSettings, "rules.json");
    EXPECT_EQ(o.hostLog, "host.log");
}

// A tap at a place presses and releases there, not in the middle.
TEST(ScriptPlayerTest, ATapAtAPlace) {
    Torvella::ScriptPlayer script;
    ASSERT_FALSE(script.Parse("1 tap 100 700\n2 tap\n", "s"));
    Engine::Input input;
    // Both sizes are equal, so script coordinates come out unscaled.
    input.SetScreenSize({540, 960}, {540, 960});
    script.Feed(input, 1.0);
    input.OnInput();
    EXPECT_TRUE(input.TapThisFrame());
    EXPECT_EQ(input.mousePosition(), glm::vec2(100, 700));
    // Nothing is scripted for 1.5; this frame exists to let the tap from 1.0 be released.
    script.Feed(input, 1.5);
    input.OnInput();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.mousePosition(), glm::vec2(100, 700));
    script.Feed(input, 2.0);
    input.OnInput();
    // With no place given, the tap lands in the middle: 540 / 2 = 270 and 960 / 2 = 480.
    EXPECT_EQ(input.mousePosition(), glm::vec2(270, 480));
    EXPECT_TRUE(script.Parse("1 tap 100\n", "one"));
    EXPECT_TRUE(script.Parse("1 tap -3 5\n", "neg"));
}

// A tap at a point given as shares of the window (both at most 1), and what the window is told.
TEST(ScriptPlayerTest, TapsAPointAndTellsTheAppOfFocus) {
    Torvella::ScriptPlayer script;
    ASSERT_FALSE(script.Parse("1.5 tap 0.5 0.82\n2 focus lost\n2.5 focus gained\n3 background\n3 foreground\n", "s"));
    Engine::Input input;
    input.SetScreenSize({540, 960}, {540, 960});
    Engine::LifecycleQueue lifecycle;
    script.Feed(input, 1.5, &lifecycle);
    input.OnInput();
    EXPECT_TRUE(input.TapThisFrame());
    // Shares are multiplied by the window size: 0.5 * 540 = 270, and 0.82 * 960 = 787.2 below.
    EXPECT_FLOAT_EQ(input.mousePosition().x, 270.0f);
    EXPECT_FLOAT_EQ(input.mousePosition().y, 0.82f * 960.0f);
    script.Feed(input, 1.6, &lifecycle);
    input.OnInput();
    EXPECT_TRUE(input.GetMouseButtonUp(0));  // released at the same point
    EXPECT_FLOAT_EQ(input.mousePosition().y, 0.82f * 960.0f);
    EXPECT_TRUE(lifecycle.Take().empty());
    // One Feed catches up on everything after 1.6. The events keep script order, even the two that
    // share the time 3.
    script.Feed(input, 3.0, &lifecycle);
    EXPECT_EQ(lifecycle.Take(),
              (std::vector<Engine::LifecycleEvent>{
                  Engine::LifecycleEvent::FocusLost, Engine::LifecycleEvent::FocusGained,
                  Engine::LifecycleEvent::EnteredBackground, Engine::LifecycleEvent::EnteredForeground}));
}

TEST(ScriptPlayerTest, ErrorsNameFileAndLine) {
    Torvella::ScriptPlayer script;
    auto e = script.Parse("1 tap\nsoon tap\n", "run.txt");
    ASSERT_TRUE(e);
    // Lines are counted from 1, so the bad second line is reported as 2.
    EXPECT_NE(e->find("run.txt:2"), std::string::npos);
    EXPECT_TRUE(script.Parse("1 key Hyper\n", "k"));
    EXPECT_TRUE(script.Parse("1 dance\n", "d"));
    for (const char* bad :
         {"1 tap 0.5\n", "1 tap 0.5 -0.1\n", "1 tap a b\n", "1 tap 0.1 0.2 0.3\n", "1 focus maybe\n", "1 focus\n"}) {
        SCOPED_TRACE(bad);
        auto error = script.Parse(bad, "t");
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("t:1"), std::string::npos);
    }
}

}  // namespace
