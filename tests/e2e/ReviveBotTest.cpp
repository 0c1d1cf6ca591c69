#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "host/DesktopHost.h"
#include "modules/revive/ReviveTestSupport.h"

namespace TorvellaTest {
namespace {

// The autoplay bot meets the offer as a player in a hurry: it refuses at once, or, when
// told to, watches the video (here the headless desktop host grants it at once).
TEST(ReviveBot, TheBotRefusesAtOnceOrWatchesWhenTold) {
    for (bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "watching" : "refusing");
        DesktopHost::Options options;
        options.logLine = [](const std::string&) {};
        auto host = std::make_shared<DesktopHost>(std::move(options));
        GameHarness::Setup setup;
        setup.host = host;
        setup.autoplayRuns = 1;
        setup.autoplayWatchesVideos = watch;
        ReviveGame r(setup);
        ASSERT_TRUE(r.game.RunUntil([&] { return r.log->Count("OnReviveRequestEvent") == 1; }, 60 * 600));
        // It answers the offer within its first moments, never letting it run out; the
        // host's thread answers the video in its own time.
        ASSERT_TRUE(r.game.RunUntil(
            [&] { return r.log->Count("OnReviveRefused") + r.log->Count("OnReviveAdRequestEvent") > 0; }, 60));
        ASSERT_TRUE(host->WaitQuiet(std::chrono::seconds(10)));
        r.game.Frame(2);
        EXPECT_FALSE(r.OfferOpen());
        EXPECT_EQ(r.log->Count("OnReviveRefused"), watch ? 0 : 1);
        EXPECT_EQ(r.log->Count("OnReviveAdRequestEvent"), watch ? 1 : 0);
        ASSERT_TRUE(r.game.RunUntil([&] { return r.game.quitRequested; }, 60 * 600));
        EXPECT_EQ(r.log->Count("OnReviveAccepted"), watch ? 1 : 0);
        EXPECT_EQ(r.log->Count("OnDeath"), 1);
        EXPECT_EQ(r.game.lines.size(), 1u);
    }
}

}  // namespace
}  // namespace TorvellaTest
