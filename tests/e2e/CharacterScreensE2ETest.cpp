#include <gtest/gtest.h>

#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/MenuDialog.h"
#include "framework/stats/Stat.h"
#include "framework/stats/StatManager.h"
#include "game/themes/ThemeBuilder.h"
#include "modules/challenge/ChallengeEndGameEventManager.h"
#include "modules/character/CharacterManager.h"
#include "modules/character/CharacterSelect.h"
#include "modules/character/CharacterSelection.h"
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
        // Challenge 1 completed (number, index, iteration, number), as the challenges say it;
        // its own end screen is off so the unlock comes straight after the run.
        Zentrova::Framework::Events::GameEventManager::Instance().Notify(
            Zentrova::Framework::Events::EventNames::OnChallengeCompleted, {1, 0, 0, 1});
        if (auto* challengeScreen = game.scene().FindComponent<Zentrova::Module::Challenge::ChallengeEndGameEventManager>())
            challengeScreen->OpenPrompt = false;
        // No taps: the next block knocks the figure off and the run ends.
        CharacterUnlockMachine* machine = CharacterUnlockMachine::instance;
        ASSERT_NE(machine, nullptr);
        ASSERT_TRUE(game.RunUntil([&] { return machine->IsPresenting(); }, 60 * 40));
        EXPECT_EQ(CharacterManager::Instance()->GetUnlockedCount(true), unlockedBefore + 1);
        // Taps and Back while the reel runs start nothing and close nothing (Back asks
        // no quit question either).
        for (int i = 0; i < 3; ++i) {
            game.Frame(20);
            game.Tap();
            game.PressKey(Engine::Key::Escape);
        }
        EXPECT_TRUE(machine->IsPresenting());
        EXPECT_FALSE(MenuOpen());
        const auto* dialog = Zentrova::Framework::Menu::MenuDialog::instance.get();
        EXPECT_FALSE(dialog && dialog->IsShown());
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

// The carousel from the main menu's character control: coins seeded, a random unlock
// bought, shown by the overlay, the row turning to the new figure; back in the main menu
// the figure the row stopped on stands on the tower. Back answers the topmost screen:
// the overlay first (only once its reveal is shown), then the carousel.
TEST(CharacterScreensE2E, ACoinBoughtUnlockFromTheCarouselEndsInTheMainMenu) {
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "left by the Back key" : "left by its back control");
        GameHarness::Setup setup;
        setup.cohort = "Currency";
        GameHarness game(setup);
        game.Frame(2);
        Engine::Scene::CurrentScope scope(game.scene());
        Zentrova::Framework::Events::GameEventManager::Instance().Notify(
            Zentrova::Framework::Events::EventNames::UpdateCurrency,
            {5000, Zentrova::Framework::Stats::Stat::RewardCode});
        auto coins = [] {
            return Zentrova::Framework::Stats::StatManager::Instance()->GetStatValue("TotalCurrency").GetInt();
        };
        auto* manager = CharacterManager::Instance();
        const int price = manager->CharacterBuyCost;
        const int before = coins(), unlocked = manager->GetUnlockedCount(true);
        ASSERT_TRUE(game.RunUntil(MenuOpen, 60 * 5));
        ASSERT_TRUE(game.TapElement("Figures"));
        game.Frame(2);
        auto* select = Zentrova::Module::Character::CharacterSelect::instance.get();
        ASSERT_TRUE(select && select->isOn);
        EXPECT_FALSE(MenuOpen());
        ASSERT_TRUE(game.TapElement("CharacterBuy"));
        game.Frame(2);
        CharacterUnlockMachine* machine = CharacterUnlockMachine::instance;
        ASSERT_TRUE(machine->IsPresenting());
        game.Tap();  // early: the reel goes on
        game.PressKey(Engine::Key::Escape);
        game.Frame(2);
        EXPECT_TRUE(machine->IsPresenting());
        EXPECT_TRUE(select->isOn);
        EXPECT_EQ(coins(), before - price);
        EXPECT_EQ(manager->GetUnlockedCount(true), unlocked + 1);
        auto won = manager->UnlockedCharacter;
        if (backKey) {
            ASSERT_TRUE(game.RunUntil([&] { return machine->isWaitingForClose; }, 60 * 8));
            game.PressKey(Engine::Key::Escape);
            // One press closes the overlay alone.
            EXPECT_TRUE(machine->Closing());
            EXPECT_TRUE(select->isOn);
        }
        ASSERT_TRUE(game.RunUntil([&] { return !machine->IsPresenting(); }, 60 * 15));
        ASSERT_TRUE(game.RunUntil([&] { return select->GetCurrentCharacterItem() == won; }, 60 * 3));
        game.Frame(30);
        EXPECT_EQ(select->selectedCharacter, won);
        if (backKey)
            game.PressKey(Engine::Key::Escape);
        else
            EXPECT_TRUE(game.TapElement("CharacterSelectBack"));
        ASSERT_TRUE(game.RunUntil(MenuOpen, 60 * 5));
        EXPECT_FALSE(select->isOn);
        const auto* dialog = Zentrova::Framework::Menu::MenuDialog::instance.get();
        EXPECT_FALSE(dialog && dialog->IsShown());
        EXPECT_EQ(Zentrova::Module::Character::CharacterSelection::instance->SelectedCharacter, won);
        Engine::GameObject* figure = ThemeBuilder::instance->currentFigure.Get();
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(figure->activeInHierarchy());
        EXPECT_EQ(ThemeBuilder::instance->currentChar, won);
        EXPECT_TRUE(game.StartRunFromMenu());
    }
}

}  // namespace
}  // namespace TorvellaTest
