#include <gtest/gtest.h>

#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"
#include "game/themes/ThemeManager.h"
#include "game/themes/ThemeTestSupport.h"
#include "modules/character/CharacterTestSupport.h"

namespace CharacterTest {
namespace {

using Zentrova::Torvella::Themes::Theme;
using Zentrova::Torvella::Themes::ThemeBuilder;
using Zentrova::Torvella::Themes::ThemeManager;
using S = Spec;

std::shared_ptr<Theme> MakeTheme(int id) {
    Engine::ContentErrors errors;
    auto theme =
        Theme::FromJson(Engine::JsonReader(ThemeTestSupport::MinimalTheme(id), "content/themes/test.json"), errors);
    EXPECT_TRUE(theme && errors.empty()) << errors.Text();
    return theme;
}

// Categories 0..3 with themes 0..2 (category 3 has none): a default of category 0, a
// drawable and a priced character of 1, a required one of 2, one of the theme-less 3.
std::shared_ptr<CharacterSettings> Themed() {
    return Catalogue(
        4,
        {{0, S::Default}, {1, S::Random}, {1, S::Priced, "", 0, 100}, {2, S::Required, "TotalRuns", 1}, {3, S::Random}},
        {2, 3});
}

// The character world with the theme builder (three themes) and the theme manager.
class ThemedWorld : public CharacterWorld {
public:
    explicit ThemedWorld(std::shared_ptr<CharacterSettings> c) : CharacterWorld(std::move(c)) { AddThemes(); }
    void Relaunch() {
        CharacterWorld::Relaunch();
        AddThemes();
    }
    ThemeBuilder* builder = nullptr;
    ThemeManager* themes = nullptr;
    Engine::Camera* camera = nullptr;

private:
    void AddThemes() {
        camera = scene().CreateObject("Main Camera")->AddComponent<Engine::Camera>();
        camera->isMain = true;
        Engine::GameObject* o = scene().CreateObject("ThemeBuilder");
        o->SetActive(false);
        builder = o->AddComponent<ThemeBuilder>();
        builder->themes = {MakeTheme(0), MakeTheme(1), MakeTheme(2)};
        o->SetActive(true);
        themes = scene().CreateObject("ThemeManager")->AddComponent<ThemeManager>();
        themes->DefaultThemes = {builder->themes[0]};
    }
};

TEST(ThemeUnlocks, AnAnnouncedCharacterUnlocksItsThemeWhichStaysUnlockedButNotNew) {
    ThemedWorld world(Themed());
    world.Frame();
    EXPECT_TRUE(world.themes->UnlockedTheme(0));
    EXPECT_FALSE(world.themes->UnlockedTheme(2));
    // A statistic unlock comes with a notice: the announcement unlocks the theme.
    world.SetStat("TotalRuns", 1);
    world.manager->UnlockCharactersBasedOnUnlockRequirements();
    EXPECT_FALSE(world.themes->UnlockedTheme(2));
    EXPECT_TRUE(world.themes->UnlockThemeFromCharacter(*world.Character(4)));
    EXPECT_FALSE(world.themes->UnlockThemeFromCharacter(*world.Character(4)));
    EXPECT_TRUE(world.themes->UnlockedTheme(2));
    EXPECT_TRUE(world.themes->Status(2)->NewUnlock);
    EXPECT_EQ(world.saves().LoadBool("ThemeUnlocked2"), true);

    world.Relaunch();
    world.Frame();
    EXPECT_TRUE(world.themes->UnlockedTheme(2));
    EXPECT_FALSE(world.themes->Status(2)->NewUnlock);
    EXPECT_FALSE(world.themes->UnlockedTheme(1));
}

TEST(ThemeUnlocks, ACharacterWithoutANoticeUnlocksItsThemeAtOnce) {
    struct Case {
        const char* name;
        void (*arrive)(ThemedWorld&);
    } cases[] = {
        {"drawn at random", [](ThemedWorld& w) { w.manager->UnlockRandomCharacter(1, false); }},
        {"bought",
         [](ThemedWorld& w) {
             w.GiveCoins(100);
             ASSERT_TRUE(w.selection->BuyCharacter(w.Character(3), 100));
         }},
        {"given without a notice", [](ThemedWorld& w) { w.manager->UnlockSpecific(2, false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ThemedWorld world(Themed());
        world.Frame();
        k.arrive(world);
        EXPECT_TRUE(world.themes->UnlockedTheme(1));
        EXPECT_TRUE(world.themes->Status(1)->NewUnlock);
        EXPECT_EQ(world.saves().LoadBool("ThemeUnlocked1"), true);
        // The builder's random theme may now show it.
        EXPECT_TRUE(world.builder->isThemeUnlocked(1));
    }
}

TEST(ThemeUnlocks, ACategoryWithoutAThemeUnlocksNone) {
    ThemedWorld world(Themed());
    world.Frame();
    Engine::LogCapture log;
    world.manager->UnlockSpecific(5, false);
    EXPECT_TRUE(log.Contains("category 3, which has no theme"));
    EXPECT_FALSE(world.themes->UnlockThemeFromCharacter(*world.Character(5)));
    for (int id = 1; id < 5; ++id) EXPECT_FALSE(world.saves().Exists("ThemeUnlocked" + std::to_string(id))) << id;
    EXPECT_EQ(world.themes->GetThemeWithID(3), nullptr);
    // Its figure still gets a theme: the last one.
    world.builder->handleTheme(false, true, world.Character(5));
    EXPECT_EQ(world.builder->getTheme(), 2);
}

TEST(ThemeUnlocks, OwnedCharactersUnlockTheirThemesAtLaunchBeforeTheBuilderAsks) {
    // A character of category 1 is owned but its theme flag was never stored (its
    // announcement never came), and theme 1 is the stored choice: the builder's first
    // frame asks before the manager's first frame and must already find it unlocked.
    ThemedWorld world(Themed());
    world.saves().SaveBool("CharacterUnlocked2", true);
    world.saves().SaveInt("SelectedTheme", 1);
    world.saves().SaveInt("SelectedCharacter", 2);
    world.Relaunch();
    Engine::LogCapture log;
    world.Frame();
    EXPECT_EQ(world.builder->getActiveTheme(), world.builder->themes[1]);
    EXPECT_EQ(world.builder->currentChar, world.Character(2));
    EXPECT_FALSE(log.Contains("cannot be shown"));
    EXPECT_EQ(world.saves().LoadBool("ThemeUnlocked1"), true);
    world.themes->UnlockAllThemes = true;
    EXPECT_TRUE(world.themes->UnlockedTheme(2));
    EXPECT_TRUE(world.themes->IsDefaultTheme(0));
    EXPECT_FALSE(world.themes->IsDefaultTheme(*world.builder->themes[1]));
}

TEST(ThemeSelection, TheMenuShowsTheChosenThemeOrTheFiguresOwn) {
    ThemedWorld world(Themed());
    world.manager->UnlockSpecific(2, false);
    world.Frame();
    ThemeBuilder& b = *world.builder;
    ASSERT_TRUE(world.selection->SetCharacter(world.Character(2)));

    // Chosen theme 0 with a figure of category 1: the theme stays, the sounds follow the figure.
    ASSERT_TRUE(world.selection->SetTheme(0));
    b.ShowSelection();
    EXPECT_EQ(b.getActiveTheme(), b.themes[0]);
    EXPECT_EQ(b.getTheme(), 1);
    EXPECT_EQ(ThemeBuilder::ThemeString("theme{X}Cheer"), "theme2Cheer");
    EXPECT_EQ(b.currentChar, world.Character(2));

    // The random theme: the figure's own theme.
    ASSERT_TRUE(world.selection->SetTheme(std::nullopt));
    b.ShowSelection();
    EXPECT_EQ(b.getActiveTheme(), b.themes[1]);

    // The random character: a random owned one, not the figure already there, for the
    // figure; a theme-only call with nobody given changes nothing.
    ASSERT_TRUE(world.selection->SetCharacter(nullptr));
    b.handleTheme(false, true);
    EXPECT_EQ(b.getActiveTheme(), b.themes[1]);
    b.handleTheme(true, false);
    EXPECT_EQ(b.currentChar, world.Character(1));
    EXPECT_EQ(b.getTheme(), 0);
    b.setCharacter();  // nobody selected: the figure stays
    EXPECT_EQ(b.currentChar, world.Character(1));
}

}  // namespace
}  // namespace CharacterTest
