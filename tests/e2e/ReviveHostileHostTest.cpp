#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/DesktopHost.h"
#include "modules/revive/ReviveTestSupport.h"

namespace TorvellaTest {
namespace {

// A host that is late, repeats itself, lies or says nothing, met by the whole game at its
// revive offer. Whatever it does: never two revives, nothing thrown, and the offer always
// ends when the player refuses it.
TEST(ReviveHostileHost, WhateverTheHostAnswersTheOfferEndsSoundly) {
    enum class When { AfterTheRequest, AfterARefusal, DuringTheNextOffer };
    struct Case {
        const char* name;
        std::vector<std::string> rules;  // the desktop host's rules; with `texts`, the test is the host
        std::vector<std::string> texts;  // sent by the test, from a thread of its own
        When when;
        int accepted, unsuccessful;
        bool stillWaiting;  // the offer still waits for its video afterwards
    };
    const std::string mebibyte = R"({"cmd":"8","flag":"1","pad":")" + std::string(1 << 20, 'x') + "\"}";
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    const std::vector<Case> cases = {
        {"at once", {}, {}, When::AfterTheRequest, 1, 0, false},
        {"late, after the offer was refused", {"6:after=150"}, {}, When::AfterARefusal, 0, 0, false},
        {"late, into the next offer", {}, {R"({"cmd":"8","flag":"1"})"}, When::DuringTheNextOffer, 0, 0, false},
        {"twice", {"6:twice"}, {}, When::AfterTheRequest, 1, 0, false},
        {"ten times, late", {"6:after=50,times=10"}, {}, When::AfterTheRequest, 1, 0, false},
        {"cut short", {"6:malformed"}, {}, When::AfterTheRequest, 0, 0, true},
        {"not JSON", {}, {"cmd=8&flag=1"}, When::AfterTheRequest, 0, 0, true},
        {"numbers for texts", {}, {R"({"cmd":8,"flag":1})"}, When::AfterTheRequest, 0, 0, true},
        {"1 MiB", {}, {mebibyte}, When::AfterTheRequest, 0, 0, true},
        {"100,000 nested brackets", {}, {nested}, When::AfterTheRequest, 0, 0, true},
        {"never", {"6:never"}, {}, When::AfterTheRequest, 0, 0, true},
        {"flag 0", {"6:flag=0"}, {}, When::AfterTheRequest, 0, 1, false},
        {"flag 0, twice", {"6:flag=0,twice"}, {}, When::AfterTheRequest, 0, 1, false},
        {"an unknown code", {"6:code=42"}, {}, When::AfterTheRequest, 0, 0, true},
        {"9 during the video", {"6:code=9"}, {}, When::AfterTheRequest, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness::Setup setup;
        std::shared_ptr<DesktopHost> desktop;
        const bool scripted = !c.texts.empty();
        if (!scripted) {
            DesktopHost::Options options;
            for (const std::string& rule : c.rules) ASSERT_FALSE(options.settings.AddOption(rule));
            options.logLine = [](const std::string&) {};
            desktop = std::make_shared<DesktopHost>(std::move(options));
            setup.host = desktop;
        }
        ReviveGame r(setup);
        auto hostAnswers = [&] {
            if (desktop) {
                ASSERT_TRUE(desktop->WaitQuiet(std::chrono::seconds(10)));
            } else {
                std::thread host([&] {
                    for (const std::string& t : c.texts) EXPECT_TRUE(r.game.platform().nullHost().Answer(t));
                });
                host.join();
            }
            EXPECT_NO_THROW(r.game.Frame(2));
        };

        ASSERT_TRUE(r.RunUntilOffer());
        ASSERT_TRUE(r.WaitResponsive());
        ASSERT_TRUE(r.TapVideo());
        if (c.when == When::AfterTheRequest) {
            hostAnswers();
        } else {
            ASSERT_TRUE(r.TapRefuse());
            EXPECT_EQ(r.log->Count("OnReviveRefused"), 1);
            if (c.when == When::DuringTheNextOffer) {
                ASSERT_TRUE(r.RunUntilIdle());
                ASSERT_TRUE(r.RunUntilOffer());
            }
            hostAnswers();
        }
        r.game.Frame(30);
        EXPECT_EQ(r.log->Count("OnReviveAccepted"), c.accepted);
        EXPECT_EQ(r.log->Count("OnReviveUnsuccessful"), c.unsuccessful);
        EXPECT_EQ(r.OfferOpen(), c.stillWaiting || c.when == When::DuringTheNextOffer);
        if (r.OfferOpen()) {
            // The countdown stands still while a video is awaited; the refusal still ends it.
            if (c.stillWaiting) EXPECT_TRUE(r.Screen()->waitingForAdToFinish);
            ASSERT_TRUE(r.TapRefuse());
            EXPECT_FALSE(r.OfferOpen());
        }
        if (c.accepted == 1) {
            // The revived run ends at the next death, with no second offer.
            ASSERT_TRUE(r.RunUntilIdle());
            EXPECT_EQ(r.log->Count("OnReviveRequestEvent"), 1);
        } else {
            ASSERT_TRUE(r.RunUntilIdle());
        }
        EXPECT_EQ(r.log->Count("OnReviveAccepted"), c.accepted);
        EXPECT_LE(r.log->Count("OnReviveAccepted"), 1);
        EXPECT_EQ(r.log->Count("OnDeath"), c.when == When::DuringTheNextOffer ? 2 : 1);
    }
}

// Answers that come after the game is gone reach nobody, and the host lives on.
TEST(ReviveHostileHost, AnswersAfterTheGameIsGoneReachNobody) {
    DesktopHost::Options options;
    ASSERT_FALSE(options.settings.AddOption("6:after=100,times=3"));
    options.logLine = [](const std::string&) {};
    auto desktop = std::make_shared<DesktopHost>(std::move(options));
    {
        GameHarness::Setup setup;
        setup.host = desktop;
        ReviveGame r(setup);
        ASSERT_TRUE(r.RunUntilOffer());
        ASSERT_TRUE(r.WaitResponsive());
        ASSERT_TRUE(r.TapVideo());
    }
    ASSERT_TRUE(desktop->WaitQuiet(std::chrono::seconds(10)));
    // A new game on the same host plays its own offer undisturbed.
    GameHarness::Setup setup;
    setup.host = desktop;
    ReviveGame next(setup);
    ASSERT_TRUE(next.RunUntilOffer());
    next.game.Frame(5);
    EXPECT_EQ(next.log->Count("OnReviveAccepted"), 0);
    EXPECT_FALSE(next.Screen()->waitingForAdToFinish);
}

}  // namespace
}  // namespace TorvellaTest
