#include <gtest/gtest.h>

#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "game/themes/ThemeBuilder.h"
#include "modules/character/CharacterManager.h"
#include "modules/character/CharacterUnlockMachine.h"
#include "support/GameHarness.h"

namespace TorvellaTest {
namespace {

using Zentrova::Module::Character::CharacterManager;
using Zentrova::Module::Character::CharacterUnlockMachine;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::GameplayLinks;
using Zentrova::Torvella::Themes::ThemeBuilder;

bool MenuOpen() {
    auto* screens = GameplayLinks::screens.get();
    return screens && screens->IsMainMenuOpen();
}

// A challenge completed during a run: the run ends in the unlock overlay, the menu
// waits for it, and closing it (by a tap, and on its own) opens the main menu with a
// figure on the tower; nothing starts a run meanwhile.
TEST(CharacterScreensE2E, TheEndOfRunUnlockClosesIntoTheMainMenu) {
    for (bool tap : {true, false}) {
        SCOPED_TRACE(tap ? "closed by a tap" : "closed on its own");
        GameHarness::Setup setup;
        setup.cohort = "Currency";
        GameHarness game(setup);
        game.Frame(2);
        Engine::Scene::CurrentScope scope(game.scene());
        const int unlockedBefore = CharacterManager::Instance()->GetUnlockedCount(true);
        ASSERT_TRUE(game.StartRunFromMenu());
        Zentrova::Framework::Events::GameEventManager::Instance().Notify(
            Zentrova::Framework::Events::EventNames::OnChallengeCompleted);
        // No taps: the next block knocks the figure off and the run ends.
        CharacterUnlockMachine* machine = CharacterUnlockMachine::instance;
        ASSERT_NE(machine, nullptr);
        ASSERT_TRUE(game.RunUntil([&] { return machine->IsPresenting(); }, 60 * 40));
        EXPECT_EQ(CharacterManager::Instance()->GetUnlockedCount(true), unlockedBefore + 1);
        // Taps while the reel runs start nothing and close nothing.
        for (int i = 0; i < 3; ++i) {
            game.Frame(20);
            game.Tap();
        }
        EXPECT_TRUE(machine->IsPresenting());
        EXPECT_FALSE(MenuOpen());
        EXPECT_FALSE(GameManager::instance->gameStarted);
        if (tap) {
            ASSERT_TRUE(game.RunUntil([&] { return machine->isWaitingForClose; }, 60 * 8));
            game.Tap();
        }
        ASSERT_TRUE(game.RunUntil([&] { return !machine->IsPresenting(); }, 60 * 15));
        ASSERT_TRUE(game.RunUntil(MenuOpen, 60 * 5));
        EXPECT_FALSE(GameManager::instance->gameStarted);
        Engine::GameObject* figure = ThemeBuilder::instance->currentFigure.Get();
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(figure->activeInHierarchy());
        // And the game goes on from there.
        EXPECT_TRUE(game.StartRunFromMenu());
    }
}

}  // namespace
}  // namespace TorvellaTest
