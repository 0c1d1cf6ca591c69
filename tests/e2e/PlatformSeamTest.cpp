#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/ContentSource.h"
#include "engine/platform/Lifecycle.h"
#include "engine/storage/Settings.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/MenuHighScore.h"
#include "game/gameplay/CharacterUnlockStarter.h"
#include "game/gameplay/EndGameEvent.h"
#include "game/gameplay/GameManager.h"
#include "modules/challenge/ChallengeEndGameEventManager.h"
#include "support/GameHarness.h"

namespace TorvellaTest {
namespace {

using Zentrova::Framework::Events::EventNames;
using Zentrova::Framework::Events::GameEventManager;
using Zentrova::Torvella::Gameplay::GameManager;

// Two whole games in one process, stepped in turn: each has its own services, bus and
// store, and each plays its own run to the end.
TEST(PlatformSeam, TwoGamesSideBySideEachPlayTheirOwnRun) {
    GameHarness::Setup setup;
    setup.autoplayRuns = 1;
    GameHarness a(setup), b(setup);
    GameManager* gmA = nullptr;
    GameManager* gmB = nullptr;
    {
        Engine::Scene::CurrentScope current(a.scene());
        gmA = GameManager::instance;
    }
    {
        Engine::Scene::CurrentScope current(b.scene());
        gmB = GameManager::instance;
    }
    ASSERT_NE(gmA, nullptr);
    ASSERT_NE(gmB, nullptr);
    EXPECT_NE(gmA, gmB);
    for (int frame = 0; frame < 60 * 120 && !(a.quitRequested && b.quitRequested); ++frame) {
        if (!a.quitRequested) a.Frame();
        if (!b.quitRequested) b.Frame();
    }
    ASSERT_EQ(a.lines.size(), 1u);
    ASSERT_EQ(b.lines.size(), 1u);
    // Each store holds its own run's records, and nothing of the other's.
    EXPECT_EQ(a.storage().Settings().GetInt("PPAverageCount"), 1);
    EXPECT_EQ(b.storage().Settings().GetInt("PPAverageCount"), 1);
    EXPECT_NE(&a.storage(), &b.storage());
    {
        Engine::Scene::CurrentScope current(a.scene());
        EXPECT_EQ(GameManager::instance.get(), gmA);
        EXPECT_EQ(&Engine::Storage::Current(), &a.storage());
    }
}

// On the null platform every content file the game reads, sound included, comes from
// the platform's content source; none falls through to the content folder.
TEST(PlatformSeam, EveryContentReadGoesThroughThePlatform) {
    const uint64_t before = Engine::Content::DefaultSourceUses();
    GameHarness::Setup setup;
    setup.autoplayRuns = 1;
    GameHarness game(setup);
    ASSERT_TRUE(game.RunUntil([&] { return game.quitRequested; }, 60 * 120));
    ASSERT_EQ(game.lines.size(), 1u);
    EXPECT_EQ(Engine::Content::DefaultSourceUses(), before);
    const std::vector<std::string> reads = game.platform().memoryContent().Reads();
    for (const char* file : {"scene.json", "ui/menus.json", "stats/stats.json", "levels/settings.json"})
        EXPECT_NE(std::find(reads.begin(), reads.end(), file), reads.end()) << file;
    bool sound = false;
    for (const auto& r : reads) sound |= r.rfind("sounds/", 0) == 0;
    EXPECT_TRUE(sound);
}

// The end-of-run chain on the built scene runs in the order of its table; the challenge
// end screen stands in it while challenges are on.
TEST(PlatformSeam, TheEndOfRunChainRunsInItsTableOrder) {
    for (const char* cohort : {"", "Currency"}) {
        SCOPED_TRACE(cohort);
        GameHarness::Setup setup;
        setup.cohort = cohort;
        GameHarness game(setup);
        game.Frame(2);
        Engine::Scene::CurrentScope current(game.scene());
        const auto* chain = GameEventManager::Instance().GetEvent(EventNames::OnGameEnd);
        ASSERT_NE(chain, nullptr);
        std::vector<std::string> order;
        for (const auto& link : chain->priorityEventList()) {
            const Engine::Component* owner = link.NotifyEvent().ownerComponent();
            if (dynamic_cast<const Zentrova::Framework::Menu::MenuHighScore*>(owner))
                order.push_back("high score screen");
            else if (dynamic_cast<const Zentrova::Module::Challenge::ChallengeEndGameEventManager*>(owner))
                order.push_back("challenge end screen");
            else if (dynamic_cast<const Zentrova::Torvella::Gameplay::CharacterUnlockStarter*>(owner))
                order.push_back("character unlock");
            else if (dynamic_cast<const Zentrova::Torvella::Gameplay::EndGameEvent*>(owner))
                order.push_back("end game");
            else
                order.push_back("unknown");
        }
        if (std::string(cohort) == "Currency")
            EXPECT_EQ(order, (std::vector<std::string>{"high score screen", "challenge end screen", "character unlock",
                                                       "end game"}));
        else
            EXPECT_EQ(order, (std::vector<std::string>{"high score screen", "character unlock", "end game"}));
    }
}

// A lifecycle event the platform posts (from any thread) reaches the scene at the start
// of its next frame, not before.
TEST(PlatformSeam, LifecycleEventsArriveAtTheNextFrame) {
    GameHarness game;
    struct Listener : Engine::Component {
        std::vector<Engine::LifecycleEvent> heard;
    };
    auto* listener = game.scene().CreateObject("Listener")->AddComponent<Listener>();
    auto* lifecycle = game.scene().GetSystem<Engine::Lifecycle>();
    ASSERT_NE(lifecycle, nullptr);
    lifecycle->Listen(*listener, [listener](Engine::LifecycleEvent e) { listener->heard.push_back(e); });
    game.platform().LifecycleEvents().Post(Engine::LifecycleEvent::FocusLost);
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_TRUE(lifecycle->HasFocus());
    game.Frame();
    EXPECT_EQ(listener->heard, std::vector<Engine::LifecycleEvent>{Engine::LifecycleEvent::FocusLost});
    EXPECT_FALSE(lifecycle->HasFocus());
}

}  // namespace
}  // namespace TorvellaTest
