/*
 * Checks the host used on the desktop, which answers the game's commands itself. Rules, one per
 * command code, set the delay, flag, answer code and number of answers; they come from option
 * texts or a JSON file. Headless, the host answers from its own thread, so the tests guard what
 * its callbacks write with a mutex and wait for it to go quiet before reading. With a window, the
 * overlay shows a page for the command, and the answer waits for the player's choice.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/GameManager.h"
#include "host/AdsManagerInfo.h"
#include "host/DesktopHost.h"
#include "host/HostOverlay.h"
#include "support/GameHarness.h"

namespace TorvellaTest {
namespace {

using Clock = std::chrono::steady_clock;

TEST(DesktopHostSettings, RulesFromOptionsAndFiles) {
    DesktopHostSettings s;
    // AddOption and LoadJson return an error, so an empty result means the rule was taken. An
    // option is the command code, a colon, then settings parted by commas.
    ASSERT_FALSE(s.AddOption("6:after=1500,flag=0"));
    ASSERT_FALSE(s.AddOption("7:twice,code=42"));
    ASSERT_FALSE(s.AddOption("20:never,malformed,times=3"));
    HostAnswerRule six;
    six.afterMs = 1500;
    six.flag = "0";
    // Compares the whole rule, so settings the option did not name must have kept their defaults.
    EXPECT_EQ(s.RuleFor(6), six);
    EXPECT_EQ(s.RuleFor(7).times, 2);
    EXPECT_EQ(s.RuleFor(7).code, 42);
    EXPECT_TRUE(s.RuleFor(20).never);
    EXPECT_EQ(s.RuleFor(20).times, 3);
    EXPECT_EQ(s.RuleFor(5), HostAnswerRule{});  // no rule: the default answer
    // A file's rule replaces an option's for the same code.
    ASSERT_FALSE(s.LoadJson(R"({"6": {"afterMs": 10, "twice": true}})", "rules.json"));
    EXPECT_EQ(s.RuleFor(6).afterMs, 10);
    EXPECT_EQ(s.RuleFor(6).times, 2);
    // The file's rule takes the place of the whole earlier one: the flag "0" given by the option
    // is gone, not merged in.
    EXPECT_FALSE(s.RuleFor(6).flag);

    // Refused for a missing colon, a code that is no number, no settings, an empty or negative
    // delay, a flag of 2, an unknown word and too many repeats. A refused option must leave no
    // half-made rule behind.
    for (const char* bad : {"6", "x:never", "6:", "6:after=", "6:after=-1", "6:flag=2", "6:soon", "6:times=1000"}) {
        DesktopHostSettings t;
        EXPECT_TRUE(t.AddOption(bad)) << bad;
        EXPECT_TRUE(t.rules.empty()) << bad;
    }
    // Values must have the right type, so a flag given as the number 0 is refused, and so is an
    // unknown setting.
    for (const char* bad : {R"([])", R"({"six": {}})", R"({"6": 1})", R"({"6": {"afterMs": "soon"}})",
                            R"({"6": {"flag": 0}})", R"({"6": {"later": true}})", "not json"}) {
        DesktopHostSettings t;
        auto error = t.LoadJson(bad, "rules.json");
        ASSERT_TRUE(error) << bad;
        EXPECT_NE(error->find("rules.json"), std::string::npos) << *error;
        EXPECT_TRUE(t.rules.empty()) << bad;
    }
}

// Headless, the host answers on its own thread as its rules say; every command and
// answer is one JSON line.
TEST(DesktopHost, HeadlessAnswersFollowTheRules) {
    struct Case {
        const char* name;
        std::vector<std::string> rules;
        std::string command;
        std::vector<std::string> answers;
        // Only a lower limit, since a busy machine may deliver later.
        int atLeastMs;
    };
    // The usual answers are 8 for command 6 and 9 for command 7; code=8 replaces that 9. The
    // malformed rule cuts the text off after the flag's colon, and the listener still receives
    // what is left.
    const std::vector<Case> cases = {
        {"a video", {}, R"({"cmd":"6"})", {R"({"cmd":"8","flag":"1"})"}, 0},
        {"an interstitial", {}, R"({"cmd":"7"})", {R"({"cmd":"9","flag":"1"})"}, 0},
        {"show more is not answered", {}, R"({"cmd":"5"})", {}, 0},
        {"the privacy page is not answered", {}, R"({"cmd":"20"})", {}, 0},
        {"late", {"6:after=120"}, R"({"cmd":"6"})", {R"({"cmd":"8","flag":"1"})"}, 120},
        {"twice with flag 0",
         {"6:twice,flag=0"},
         R"({"cmd":"6"})",
         {R"({"cmd":"8","flag":"0"})", R"({"cmd":"8","flag":"0"})"},
         0},
        {"another code", {"7:code=8"}, R"({"cmd":"7"})", {R"({"cmd":"8","flag":"1"})"}, 0},
        {"cut short", {"6:malformed"}, R"({"cmd":"6"})", {R"({"cmd":"8","flag":)"}, 0},
        {"never", {"6:never"}, R"({"cmd":"6"})", {}, 0},
        {"a command that is not JSON", {}, "six", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopHost::Options options;
        for (const std::string& r : c.rules) ASSERT_FALSE(options.settings.AddOption(r));
        // The mutex and both lists are declared before the host, so they outlive it; its callbacks
        // refer to them from another thread.
        std::mutex mutex;
        std::vector<std::string> lines, answers;
        options.logLine = [&](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        };
        DesktopHost host(std::move(options));
        // Set before the command goes out, so that a quick answer finds someone listening.
        host.SetListener([&](std::string m) {
            std::lock_guard lock(mutex);
            answers.push_back(std::move(m));
        });
        // Taken before Send, so the measured time cannot come out shorter than the rule's delay.
        const auto sent = Clock::now();
        host.Send(c.command);
        // Also returns for commands that get no answer; 5 s is only the limit.
        ASSERT_TRUE(host.WaitQuiet(std::chrono::seconds(5)));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
        std::lock_guard lock(mutex);
        EXPECT_EQ(answers, c.answers);
        EXPECT_GE(took, c.atLeastMs);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            // With exceptions turned off, a bad line gives a discarded value, and the next check
            // can show its text.
            auto j = nlohmann::json::parse(line, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << line;
            EXPECT_TRUE(j.contains("host") && j.contains("ms")) << line;
        }
        // The first line repeats the command as it was sent, even when it is not JSON.
        EXPECT_EQ(nlohmann::json::parse(lines.front())["message"], c.command);
        host.SetListener({});
    }
}

// With a window, the host's pages are drawn over the game and take its input until the
// player closes them; the answer follows the player's choice.
class DesktopHostPages : public ::testing::Test {
protected:
    DesktopHostPages() {
        DesktopHost::Options options;
        options.headless = false;
        options.logLine = [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        };
        // Shared, because the game harness is given the same host that the test goes on asking.
        host_ = std::make_shared<DesktopHost>(std::move(options));
        GameHarness::Setup setup;
        setup.host = host_;
        game_ = std::make_unique<GameHarness>(setup);
        game_->Frame(3);
        // The game's scene is current only while the overlay and the bridge are looked up.
        Engine::Scene::CurrentScope current(game_->scene());
        overlay_ = game_->scene().Find("DesktopHostOverlay")->GetComponent<HostOverlay>();
        bridge_ = AdsManagerInfo::Instance;
    }
    ~DesktopHostPages() override {
        // The game goes first, while the host it uses is still there.
        game_.reset();
        host_.reset();
    }
    // Frames until the host has decided and the overlay shows what it asked for.
    void Settle() {
        // Called in this order because the host decides on its own thread, and the overlay needs
        // frames after that to show the page.
        ASSERT_TRUE(host_->WaitQuiet(std::chrono::seconds(5)));
        game_->Frame(2);
    }
    std::vector<std::string> Lines() {
        // Returns a copy made under the lock, so the caller can read it while the host goes on
        // logging.
        std::lock_guard lock(mutex_);
        return lines_;
    }

    // Declared before the host, so they are still there for its log callback while it is being
    // destroyed.
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::shared_ptr<DesktopHost> host_;
    std::unique_ptr<GameHarness> game_;
    HostOverlay* overlay_ = nullptr;
    AdsManagerInfo* bridge_ = nullptr;
};

TEST_F(DesktopHostPages, APageTakesTheGamesTapsAndKeysUntilItIsClosed) {
    ASSERT_NE(overlay_, nullptr);
    ASSERT_NE(bridge_, nullptr);
    auto* gm = Zentrova::Torvella::Gameplay::GameManager::instance.get();
    // Low on the menu's start control, below the page's own button.
    glm::vec2 onPlay{0.0f};
    // Names what a tap at onPlay would hit; empty when it hits nothing.
    auto hitName = [&] {
        Engine::Graphic* hit = Engine::EventSystem::Of(game_->scene()).Raycast(onPlay);
        return hit ? hit->gameObject().name() : std::string();
    };
    // Being active is not enough: the control must also be what the raycast hits, or a tap failing
    // later would prove nothing. The condition sets onPlay as it goes, a point 6% up from the
    // control's lower edge.
    ASSERT_TRUE(game_->RunUntil(
        [&] {
            Engine::GameObject* play = game_->scene().Find("Play");
            auto* rect = play ? play->GetComponent<Engine::RectTransform>() : nullptr;
            if (!rect || !play->activeInHierarchy()) return false;
            const Engine::UiRect r = rect->rect();
            onPlay = rect->LocalToScreen(glm::vec2(r.center().x, r.min.y + r.height() * 0.06f));
            return hitName() == "Play";
        },
        120));
    bridge_->ClickYinsi({});
    Settle();
    ASSERT_EQ(overlay_->ShownPage(), DesktopHost::Page::Privacy);
    // Neither the menu's start control under the page nor the start key reach the game.
    EXPECT_NE(hitName(), "Play");
    game_->TapAt(onPlay);
    game_->Frame(3);
    game_->PressKey(Engine::Key::LeftShift);
    game_->Frame(3);
    EXPECT_FALSE(gm->gameStarted);
    EXPECT_TRUE(Engine::EventSystem::Of(game_->scene()).IsPointerOverUI(glm::vec2(10, 10)));  // every corner
    // Choose returns whether the page accepted the choice.
    ASSERT_TRUE(overlay_->Choose(DesktopHost::Choice::Closed));
    Settle();
    EXPECT_FALSE(overlay_->ShownPage());
    EXPECT_EQ(host_->OpenPages(), 0);
    // Closed: the game has its input back.
    EXPECT_TRUE(game_->StartRunFromMenu());
}

TEST_F(DesktopHostPages, TheVideoIsWatchedOnlyOnceItHasPlayedAndPagesComeInTurn) {
    int videos = 0, interstitials = 0;
    // Both are asked for before a page is shown, so the second has to wait its turn.
    bridge_->PlayAdsVideo([&] { ++videos; });
    bridge_->AddInsertScreenAds([&] { ++interstitials; });
    Settle();
    ASSERT_EQ(overlay_->ShownPage(), DesktopHost::Page::Video);
    EXPECT_FALSE(overlay_->Choose(DesktopHost::Choice::Watched));  // still playing
    // The video's length in frames at 60 per second, and two more to be clearly past it.
    game_->Frame(static_cast<int>(overlay_->videoSeconds * 60) + 2);
    ASSERT_TRUE(overlay_->Choose(DesktopHost::Choice::Watched));
    Settle();
    EXPECT_EQ(videos, 1);
    // Then the interstitial asked for meanwhile.
    ASSERT_EQ(overlay_->ShownPage(), DesktopHost::Page::Interstitial);
    // Showing the page does not run the callback; only the answer after closing does.
    EXPECT_EQ(interstitials, 0);
    ASSERT_TRUE(overlay_->Choose(DesktopHost::Choice::Closed));
    Settle();
    EXPECT_EQ(interstitials, 1);
    EXPECT_FALSE(overlay_->ShownPage());

    // A video closed early answers flag "0": no reward, reported as closed early.
    bridge_->PlayAdsVideo([&] { ++videos; });
    Settle();
    // Unlike Watched, this choice is accepted without waiting for the video to play.
    ASSERT_TRUE(overlay_->Choose(DesktopHost::Choice::ClosedEarly));
    Settle();
    // Still the one reward from the first video.
    EXPECT_EQ(videos, 1);
    bool closedEarly = false;
    for (const std::string& line : Lines())
        closedEarly = closedEarly || line.find(R"("choice":"closed early")") != std::string::npos;
    EXPECT_TRUE(closedEarly);
}

}  // namespace
}  // namespace TorvellaTest
