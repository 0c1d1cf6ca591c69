#include "game/rateus/RateUs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/NullPlatform.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

namespace {

using Zentrova::Torvella::RateUs::IRateQuestion;
using Zentrova::Torvella::RateUs::RateUs;

// The in-game dialog: keeps the question's answer callback for the test to press.
class Dialog : public Engine::Component, public IRateQuestion {
public:
    int asked = 0;
    std::vector<std::string> answers;
    std::function<void(const std::string&)> press;
    void Ask(const std::string&, const std::string&, const std::vector<std::string>& a,
             std::function<void(const std::string&)> answered) override {
        ++asked;
        answers = a;
        press = std::move(answered);
    }

protected:
    void Awake() override { Engine::Provide<IRateQuestion>(*this, this); }
};

// One launch of the game: a scene on the shared store with the rating prompt (3, 5) and
// the dialog.
struct Launch {
    explicit Launch(Engine::Storage& storage, Engine::NullPlatform& platform) {
        scene.services().Provide<Engine::Storage>(&storage, nullptr);
        platform.Attach(scene);
        rate = scene.CreateObject("RateUs")->AddComponent<RateUs>();
        rate->MinimumRuns = 3;
        rate->IntervalRuns = 5;
        dialog = scene.CreateObject("Dialog")->AddComponent<Dialog>();
        scene.Frame(1.0 / 60.0);
    }
    // Finished runs; returns the runs (1-based) after which the question came.
    std::vector<int> Runs(int n, int first = 1) {
        std::vector<int> asked;
        for (int run = first; run < first + n; ++run) {
            const int before = dialog->asked;
            rate->OnRateRequest();
            if (dialog->asked > before) asked.push_back(run);
        }
        return asked;
    }
    Engine::Scene scene;
    Engine::Scene::CurrentScope current{scene};
    RateUs* rate = nullptr;
    Dialog* dialog = nullptr;
};

TEST(RateUsTest, AsksAfterTheThirdRunThenEveryFifthAcrossRestarts) {
    Engine::NullPlatform platform;
    auto storage = Engine::Storage::OpenInMemory();
    {
        Launch launch(*storage, platform);
        EXPECT_EQ(launch.Runs(13), (std::vector<int>{3, 8, 13}));
        EXPECT_EQ(launch.dialog->answers, (std::vector<std::string>{"Yes", "No", "Later"}));
    }
    // Restarted right after a question: the store says 0, so the next run asks again.
    EXPECT_EQ(storage->Settings().GetInt("rateUsRequestCount"), 0);
    {
        Launch launch(*storage, platform);
        EXPECT_EQ(launch.Runs(7, 14), (std::vector<int>{14, 19}));
    }
    // Restarted in the middle of an interval: the countdown goes on where it was.
    {
        Launch launch(*storage, platform);
        EXPECT_EQ(launch.Runs(6, 21), (std::vector<int>{24}));
    }
}

TEST(RateUsTest, YesAndNoStopTheQuestionsLaterKeepsThemAndYesOpensTheStorePage) {
    struct Case {
        const char* answer;
        bool asksAgain;
        int stored;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"Yes", false, 0, {"https://example.com/store"}},
        {"No", false, 0, {}},
        {"Later", true, 1, {}},
        {"Maybe", true, -1, {}},  // not an answer: nothing stored, nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Engine::NullPlatform platform;
        auto storage = Engine::Storage::OpenInMemory();
        {
            Launch launch(*storage, platform);
            launch.rate->storeUrl = "https://example.com/store";
            ASSERT_EQ(launch.Runs(3), (std::vector<int>{3}));
            launch.dialog->press(c.answer);
            EXPECT_EQ(storage->Settings().GetInt("rateUsEnabled", -1), c.stored);
            EXPECT_EQ(platform.OpenedUrls(), c.opened);
        }
        Launch restarted(*storage, platform);
        EXPECT_EQ(restarted.Runs(10, 4).empty(), !c.asksAgain);
    }
}

TEST(RateUsTest, WithoutADialogOrAStorePageItOnlySaysSo) {
    Engine::NullPlatform platform;
    auto storage = Engine::Storage::OpenInMemory();
    Engine::Scene scene;
    Engine::Scene::CurrentScope current(scene);
    scene.services().Provide<Engine::Storage>(storage.get(), nullptr);
    platform.Attach(scene);
    auto* rate = scene.CreateObject("RateUs")->AddComponent<RateUs>();
    rate->MinimumRuns = 1;
    Engine::LogCapture log;
    rate->OnRateRequest();  // before its first frame: it reads the store first
    EXPECT_EQ(rate->questionsPrepared(), 1);
    EXPECT_TRUE(log.Contains("there is no dialog to ask it"));
    rate->OnRequestAnswer("Yes");
    EXPECT_TRUE(log.Contains("no store page is configured"));
    EXPECT_TRUE(platform.OpenedUrls().empty());
    EXPECT_FALSE(rate->requestEnabled);
}

}  // namespace
