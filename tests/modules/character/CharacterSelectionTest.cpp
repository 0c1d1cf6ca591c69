/*
 * Checks how the player's character and theme choices are made, stored and read back, using a
 * four-character catalogue and a themes service plugged into the scene. Choices go through the
 * selection, which writes them to the store; a relaunch on the same store then shows what
 * survives. An empty choice, nullptr for a character or nullopt for a theme, stands for random.
 * Choices that are locked or do not exist are refused when set and replaced by a default when
 * loaded.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "modules/character/CharacterTestSupport.h"
#include "modules/character/ISelectableThemes.h"

namespace CharacterTest {
namespace {

using S = Spec;

// Themes 0..count-1 exist; `locked` are not unlocked.
struct Themes : Zentrova::Module::Character::ISelectableThemes {
    int count = 3;
    std::vector<int> locked;
    int FirstThemeId() const override { return 0; }
    bool IsThemeSelectable(int id) override {
        return id >= 0 && id < count && std::find(locked.begin(), locked.end(), id) == locked.end();
    }
};

// Ids follow the order: 1 is the default and 2 a random unlock, both in category 0; 3 costs 250
// and 4 is a random unlock, both in category 1. The tests below rely on these numbers.
std::shared_ptr<CharacterSettings> Small() {
    return Catalogue(2, {{0, S::Default}, {0, S::Random}, {1, S::Priced, "", 0, 250}, {1, S::Random}});
}

TEST(CharacterSelection, FirstLaunchSelectsTheFirstDefaultAndTheFirstTheme) {
    CharacterWorld world(Small());
    Themes themes;
    // The selection was built with the world, before this service is plugged in, so it has to look
    // the themes up when a choice is read. Being declared after themes, the plug is also destroyed
    // before the object it points to.
    Engine::ServicePlug<Zentrova::Module::Character::ISelectableThemes> plug(world.scene().services(), &themes);
    EXPECT_EQ(world.selection->GetSelectedCharacter(), world.Character(1));
    EXPECT_FALSE(world.selection->SelectRandomCharacter);
    EXPECT_EQ(world.selection->GetChosenTheme(), 0);
    EXPECT_FALSE(world.selection->SelectRandomTheme);
    // Reading writes nothing: the keys appear when the player chooses.
    EXPECT_FALSE(world.saves().Exists("SelectedCharacter"));
    EXPECT_FALSE(world.saves().Exists("SelectedTheme"));
}

TEST(CharacterSelection, AStoredChoiceThatCannotBeShownFallsBack) {
    struct Case {
        const char* name;
        int storedCharacter, storedTheme;
        int character, theme;
    } cases[] = {
        {"unlocked and unlocked", 2, 1, 2, 1},       {"a character not in the catalogue", 42, 1, 1, 1},
        {"a locked character", 4, 1, 1, 1},          {"a locked theme", 2, 2, 2, 0},
        {"a theme that does not exist", 2, 9, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CharacterWorld world(Small());
        // Written before the relaunch so that the new manager finds character 2 unlocked; without
        // this key the cases that store 2 would fall back to 1.
        world.saves().SaveBool("CharacterUnlocked2", true);
        world.saves().SaveInt("SelectedCharacter", k.storedCharacter);
        world.saves().SaveInt("SelectedTheme", k.storedTheme);
        world.Relaunch();
        Themes themes;
        themes.locked = {2};
        Engine::ServicePlug<Zentrova::Module::Character::ISelectableThemes> plug(world.scene().services(), &themes);
        // Starts after the relaunch, so the warnings counted are those raised while the two
        // choices are read.
        Engine::LogCapture log;
        EXPECT_EQ(world.selection->GetSelectedCharacter()->ID, k.character);
        EXPECT_EQ(world.selection->GetChosenTheme(), k.theme);
        // One warning for each value that had to be replaced: a stored character 4 with theme 1
        // gives one, since only the character changes to 1.
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning),
                  (k.character != k.storedCharacter) + (k.theme != k.storedTheme));
    }
}

// Covers a refused purchase first, which must leave the coins, the lock, the selection and the
// store untouched, and then a paid one, which unlocks, selects and stores in a single call.
TEST(CharacterSelection, BuyingAPricedCharacterNeedsTheCoins) {
    CharacterWorld world(Small());
    auto frog = world.Character(3);
    world.GiveCoins(200);
    Engine::LogCapture log;
    EXPECT_FALSE(world.selection->BuyCharacter(frog, 250));
    EXPECT_TRUE(log.Contains("Could not unlock character; player has too little currency: required 250"));
    EXPECT_FALSE(world.manager->IsUnlocked(3));
    EXPECT_EQ(world.Coins(), 200);
    EXPECT_EQ(world.selection->GetSelectedCharacter()->ID, 1);
    EXPECT_FALSE(world.saves().Exists("SelectedCharacter"));

    // Brings the balance to 300, so paying 250 leaves 50.
    world.GiveCoins(100);
    EXPECT_TRUE(world.selection->BuyCharacter(frog, 250));
    EXPECT_TRUE(world.manager->IsUnlocked(3));
    EXPECT_FALSE(world.manager->Status(3)->NewUnlockNotice);
    EXPECT_EQ(world.Coins(), 50);
    EXPECT_EQ(world.selection->GetSelectedCharacter(), frog);
    EXPECT_EQ(world.saves().LoadInt("SelectedCharacter"), 3);
    EXPECT_EQ(world.saves().LoadBool("SelectedCharacterRandom"), false);
    // A price of nothing is no price; an owned character is just selected.
    EXPECT_FALSE(world.selection->BuyCharacter(world.Character(4), 0));
    EXPECT_TRUE(world.selection->BuyCharacter(world.Character(1), 250));
    // Still 50: the price passed for the owned character was not taken.
    EXPECT_EQ(world.Coins(), 50);
    world.Relaunch();
    EXPECT_EQ(world.selection->GetSelectedCharacter()->ID, 1);
}

TEST(CharacterSelection, TheRandomChoiceAvoidsTheSelectionAndTheFigureOnScreen) {
    Engine::Random::Global().Seed(3);
    CharacterWorld world(Small());
    world.manager->UnlockSpecific(2, true);
    world.manager->UnlockSpecific(4, false);
    EXPECT_FALSE(world.selection->SetCharacter(world.Character(3)));  // locked
    EXPECT_TRUE(world.selection->SetCharacter(world.Character(2)));
    EXPECT_FALSE(world.manager->Status(2)->NewUnlock);  // selecting clears its new mark
    // Characters 1, 2 and 4 are unlocked. 2 is selected and 4 is passed as the figure on screen,
    // which leaves 1 as the sole candidate, so every draw must return it.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(world.selection->GetRandomCharacter(world.Character(4).get())->ID, 1);
    EXPECT_TRUE(world.selection->SetCharacter(nullptr));
    EXPECT_EQ(world.selection->GetSelectedCharacter(), nullptr);
    EXPECT_EQ(world.saves().LoadBool("SelectedCharacterRandom"), true);
    EXPECT_EQ(world.saves().LoadInt("SelectedCharacter"), 2);  // the last character chosen stays stored
    world.Relaunch();
    // The next check reads a plain member, which loads nothing by itself, so the stored choice has
    // to be loaded first.
    world.selection->InitIfNotInited();
    EXPECT_TRUE(world.selection->SelectRandomCharacter);
    EXPECT_EQ(world.selection->GetSelectedCharacter(), nullptr);
}

// The key for a random theme, SelectRandomTheme, is worded differently from
// SelectedCharacterRandom, its counterpart for characters; both are names in the player's store,
// so a rename would lose saved choices.
TEST(CharacterSelection, ThemeChoiceIsStoredAndALockedThemeRefused) {
    CharacterWorld world(Small());
    Themes themes;
    themes.locked = {2};
    Engine::ServicePlug<Zentrova::Module::Character::ISelectableThemes> plug(world.scene().services(), &themes);
    EXPECT_FALSE(world.selection->SetTheme(2));
    EXPECT_TRUE(world.selection->SetTheme(1));
    EXPECT_EQ(world.saves().LoadInt("SelectedTheme"), 1);
    EXPECT_TRUE(world.selection->SetTheme(std::nullopt));
    EXPECT_EQ(world.selection->GetChosenTheme(), std::nullopt);
    EXPECT_EQ(world.saves().LoadBool("SelectRandomTheme"), true);
}

}  // namespace
}  // namespace CharacterTest
