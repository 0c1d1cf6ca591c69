#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/net/Https.h"
#include "engine/platform/NullPlatform.h"
#include "host/AdsManagerInfo.h"
#include "host/DesktopHost.h"

// Run under ThreadSanitizer by the tsan preset (suites named Threads*).
namespace TorvellaTest {
namespace {

// The desktop host's thread answers (at once, later, several times) while the main thread
// keeps sending, and goes on answering while the scene and its bridge are torn down.
TEST(ThreadsHostBridge, TheHostAnswersWhileTheGameSendsAndWhileItIsTornDown) {
    DesktopHost::Options options;
    options.headless = true;
    ASSERT_FALSE(options.settings.AddOption("6:times=3"));
    ASSERT_FALSE(options.settings.AddOption("7:after=2,twice"));
    std::atomic<int> lines{0};
    options.logLine = [&lines](const std::string&) { ++lines; };
    auto host = std::make_shared<DesktopHost>(std::move(options));

    int videos = 0, interstitials = 0, asked = 0;
    for (int round = 0; round < 3; ++round) {
        Engine::NullPlatform platform;
        platform.SetHost(host);
        {
            Engine::Scene scene;
            Engine::Scene::CurrentScope current(scene);
            platform.Attach(scene);
            auto* bridge = scene.CreateObject("AdsManagerInfo")->AddComponent<AdsManagerInfo>();
            for (int frame = 0; frame < 120; ++frame) {
                bridge->PlayAdsVideo([&videos] { ++videos; });
                bridge->AddInsertScreenAds([&interstitials] { ++interstitials; });
                ++asked;
                scene.Frame(1.0 / 60.0);
            }
            // However slow the host's thread is on a busy machine, some answers arrive
            // while the game listens...
            ASSERT_TRUE(host->WaitQuiet(std::chrono::seconds(10)));
            scene.Frame(1.0 / 60.0);
            // ...and it is torn down with others on their way.
            bridge->PlayAdsVideo([&videos] { ++videos; });
            bridge->AddInsertScreenAds([&interstitials] { ++interstitials; });
            ++asked;
        }
        // Nobody listens now; the host keeps answering into the void.
        host->Send(R"({"cmd":"6"})");
        ASSERT_TRUE(host->WaitQuiet(std::chrono::seconds(10)));
        Engine::MainThreadQueue::Main().Drain();
    }
    // A request is paid at most once, however often its answer comes.
    EXPECT_LE(videos, asked);
    EXPECT_LE(interstitials, asked);
    EXPECT_GT(videos, 0);
    EXPECT_GT(lines.load(), 0);
    host.reset();  // the host's thread ends with it
}

// The recording host answered from many threads at once while the bridge listens and goes.
TEST(ThreadsHostBridge, AnswersFromOtherThreadsReachOnlyALiveBridge) {
    Engine::NullPlatform platform;
    std::atomic<int> answered{0};
    std::atomic<int> running{3};
    std::vector<std::thread> hosts;
    for (int i = 0; i < 3; ++i)
        hosts.emplace_back([&] {
            for (int n = 0; n < 400; ++n) {
                if (platform.nullHost().Answer(R"({"cmd":"8","flag":"1"})")) ++answered;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            --running;
        });
    int videos = 0, asked = 0;
    while (running > 0) {
        Engine::Scene scene;
        Engine::Scene::CurrentScope current(scene);
        platform.Attach(scene);
        auto* bridge = scene.CreateObject("AdsManagerInfo")->AddComponent<AdsManagerInfo>();
        for (int frame = 0; frame < 20; ++frame) {
            bridge->PlayAdsVideo([&videos] { ++videos; });
            ++asked;
            scene.Frame(1.0 / 60.0);
        }
    }
    for (auto& t : hosts) t.join();
    Engine::MainThreadQueue::Main().Drain();
    EXPECT_GT(answered.load(), 0);
    EXPECT_LE(videos, asked);
}

// HTTPS calls torn down before, during and after their worker posts its answer.
TEST(ThreadsHostBridge, HttpsCallsEndCleanlyWhenTheirOwnerGoes) {
    int delivered = 0;
    for (int i = 0; i < 20; ++i) {
        Engine::Net::HttpsRequest r;
        r.url = "https://localhost:1/s/SwitchingState.aspx";  // nothing listens: refused at once
        r.connectTimeoutMs = 500;
        auto call = std::make_unique<Engine::Net::HttpsCall>(
            r, [&delivered](const Engine::Net::HttpsAnswer& a) { delivered += a.ok ? 100 : 1; });
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 4));
        if (i % 2) Engine::MainThreadQueue::Main().Drain();
        call.reset();
    }
    Engine::MainThreadQueue::Main().Drain();
    EXPECT_LT(delivered, 100);  // never a success from nowhere
}

}  // namespace
}  // namespace TorvellaTest
