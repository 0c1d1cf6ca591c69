/*
 * Checks which screen answers a press of Escape or the phone's back key. On a press BackButton
 * raises an event, listeners offer a priority with an action, and at most one action runs. The
 * first test plays scripted offers in a bare scene. The second brings the whole game to a given
 * screen, presses Escape and looks at what changed; the last follows the quit question to the end
 * of the game.
 */
#include "game/ui/BackButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/BackPriority.h"
#include "framework/menu/MenuDialog.h"
#include "framework/menu/MenuSettings.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/ui/LevelSelectMenu.h"
#include "game/ui/MainMenu.h"
#include "game/ui/Menus.h"
#include "game/ui/PauseMenu.h"
#include "support/GameHarness.h"

namespace {

using Zentrova::Framework::Menu::BackPriority;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::UI::BackButton;
namespace Events = Zentrova::Framework::Events;

// Offers made for every press, as screens make them: (priority, name), each its own owner
// unless the name repeats.
class Offers : public Engine::Component {
public:
    // Made again on each press in list order, which decides between equal priorities.
    std::vector<std::pair<int, std::string>> offers;
    // Names of the offers whose action ran, in order; two entries would mean that two offers
    // answered.
    std::vector<std::string> answered;

protected:
    void Awake() override {
        Events::GameEventManager::Instance().Subscribe(
            BackButton::OnBackButton,
            Events::Handler::Named(this, "offer", [this](const void*, const Events::GameEventArgs&) {
                for (const auto& [priority, name] : offers) {
                    const std::string* owner = &Owner(name);
                    // The action holds its own copy of the name, because it runs later than this
                    // loop step.
                    BackButton::SetPriority(priority, owner, [this, name = name] { answered.push_back(name); });
                }
            }));
    }

private:
    // Returns the same string object for the same name. Its address, not its text, identifies the
    // owner, so a repeated name must not get a second object.
    const std::string& Owner(const std::string& name) {
        for (const auto& o : owners_)
            if (*o == name) return *o;
        owners_.push_back(std::make_unique<std::string>(name));
        return *owners_.back();
    }
    // Held by pointer so that the addresses stay put when the vector grows; moved strings would
    // turn into different owners.
    std::vector<std::unique_ptr<std::string>> owners_;
};

TEST(BackButton, TheHighestOfferAnswersThePressAlone) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> offers;
        std::vector<std::string> answered;
    };
    // In the repeated-owner case menu already stands at 0 when it offers 5. The 5 is ignored, so
    // levels wins with 1.
    const Case cases[] = {
        {"one offer", {{0, "menu"}}, {"menu"}},
        {"the higher of two", {{0, "menu"}, {2, "popup"}}, {"popup"}},
        {"equal: the first made", {{1, "levels"}, {1, "characters"}}, {"levels"}},
        {"below 0 never", {{-1, "hidden"}}, {}},
        {"an owner keeps its first offer", {{0, "menu"}, {1, "levels"}, {5, "menu"}}, {"levels"}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Scene scene;
        Engine::Scene::CurrentScope current(scene);
        auto* input = scene.AddSystem<Engine::Input>();
        auto* offers = scene.CreateObject("Offers")->AddComponent<Offers>();
        offers->offers = c.offers;
        scene.CreateObject("Back")->AddComponent<BackButton>();
        // A frame before the key, so that the new components have started when the press comes.
        scene.Frame(1.0 / 60.0);
        input->FeedKey(Engine::Key::Escape, true);
        scene.Frame(1.0 / 60.0);
        input->FeedKey(Engine::Key::Escape, false);
        // The release gets a frame of its own before the check, so an answer to the release would
        // show up as a second name.
        scene.Frame(1.0 / 60.0);
        EXPECT_EQ(offers->answered, c.answered);
        EXPECT_EQ(BackPriority::Count(), 0u);  // nothing carries over to the next press
    }
}

// In the game as built: whatever is in front takes the press, and one press does one thing.
TEST(BackButton, InTheGameThePressGoesToWhatIsInFront) {
    using Harness = TorvellaTest::GameHarness;
    auto menus = [](Harness& g) -> const Zentrova::Torvella::UI::MenuObjects& { return g.game().menus(); };
    auto menuUp = [&](Harness& g) { return g.RunUntil([&] { return menus(g).mainMenu->IsShown(); }, 60 * 3); };
    struct Case {
        const char* what;
        // Brings a fresh game to the wanted screen. False means it was not reached, and the test
        // stops before the press.
        std::function<bool(Harness&)> arrange;
        // Runs straight after the press, so whatever closes with an animation may still be on its
        // way out.
        std::function<void(Harness&)> check;
    };
    const Case cases[] = {
        {"the main menu alone asks whether to quit", menuUp,
         [&](Harness& g) {
             EXPECT_TRUE(menus(g).dialog->IsOpen());
             // Yes comes first, which makes it the button that the last test taps as
             // DialogAnswer1.
             EXPECT_EQ(menus(g).dialog->answers(), (std::vector<std::string>{"Yes", "No"}));
             EXPECT_TRUE(menus(g).mainMenu->IsShown());
             EXPECT_FALSE(g.quitRequested);
         }},
        {"the quit question answers No and goes; the menu stays",
         [&](Harness& g) {
             if (!menuUp(g)) return false;
             // This press only raises the question. The one under test is the second, sent by the
             // loop below.
             g.PressKey(Engine::Key::Escape);
             g.Frame(30);
             return menus(g).dialog->IsOpen();
         },
         [&](Harness& g) {
             EXPECT_FALSE(menus(g).dialog->IsOpen());
             // The dialog counts as closed at once but stays visible for a while, so its
             // disappearance is waited for.
             EXPECT_TRUE(g.RunUntil([&] { return !menus(g).dialog->IsShown(); }, 60));
             EXPECT_EQ(menus(g).dialog->Waiting(), 0u);
             EXPECT_TRUE(menus(g).mainMenu->IsShown());
             EXPECT_FALSE(g.quitRequested);
         }},
        {"the level select closes over the main menu's offer",
         [&](Harness& g) {
             if (!menuUp(g)) return false;
             // Both up at once: the main menu offers 0, the level select 1.
             menus(g).levelSelect->OpenMenu();
             g.Frame(40);
             // Both must be up, otherwise the case would not show which of the two offers wins.
             return menus(g).levelSelect->IsReady() && menus(g).mainMenu->IsShown();
         },
         [&](Harness& g) {
             EXPECT_TRUE(menus(g).levelSelect->IsClosing());
             // No question on screen means that the main menu's lower offer did not run as well.
             EXPECT_FALSE(menus(g).dialog->IsShown());
         }},
        {"the settings close; nothing asks",
         [&](Harness& g) {
             if (!menuUp(g)) return false;
             menus(g).settings->OpenMenu();
             // Waits for the opening animation to end, so that the press meets settled settings.
             return g.RunUntil([&] { return menus(g).settings->IsOpen() && !menus(g).settings->isAnimating; }, 120);
         },
         [&](Harness& g) {
             EXPECT_TRUE(g.RunUntil([&] { return !menus(g).settings->IsOpen(); }, 120));
             EXPECT_FALSE(menus(g).dialog->IsShown());
         }},
        {"in a run the pause menu opens", [&](Harness& g) { return g.StartRunFromMenu(); },
         [&](Harness& g) {
             EXPECT_TRUE(menus(g).pauseMenu->IsPaused());
             EXPECT_EQ(g.scene().time().timeScale(), 0.0f);
         }},
        {"the pause menu shown: the run goes on",
         [&](Harness& g) {
             if (!g.StartRunFromMenu()) return false;
             // A speed other than 1, so that resuming at plain normal speed would fail the check:
             // the pause must give back the scale it found.
             g.scene().time().SetTimeScale(1.25f);
             menus(g).pauseMenu->OpenMenu();
             g.Frame(10);
             return menus(g).pauseMenu->IsPaused();
         },
         [&](Harness& g) {
             EXPECT_FALSE(menus(g).pauseMenu->IsPaused());
             EXPECT_FLOAT_EQ(g.scene().time().timeScale(), 1.25f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game for each case, so no open menu or changed time scale reaches the next one.
        Harness game;
        ASSERT_TRUE(c.arrange(game));
        game.PressKey(Engine::Key::Escape);
        c.check(game);
    }
}

TEST(BackButton, TheQuitQuestionsYesEndsTheGame) {
    TorvellaTest::GameHarness game;
    const auto& menus = game.game().menus();
    ASSERT_TRUE(game.RunUntil([&] { return menus.mainMenu->IsShown(); }, 60 * 3));
    game.PressKey(Engine::Key::Back);  // the phone's back key
    ASSERT_TRUE(game.TapElement("DialogAnswer1"));
    game.Frame();  // the click comes with the release
    EXPECT_TRUE(game.quitRequested);
}

}  // namespace
