#include "framework/menu/MenuDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/gameplay/GameManager.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"
#include "game/ui/Menus.h"
#include "support/GameHarness.h"

// The dialog as the game builds it from content (content/ui/dialog.json).
namespace {

using TorvellaTest::GameHarness;
using Zentrova::Framework::Menu::MenuDialog;

struct Asked {
    std::vector<std::string> answers;
    MenuDialog::Answered Record() {
        return [this](const std::string& a) { answers.push_back(a); };
    }
};

MenuDialog& Dialog(GameHarness& g) {
    return *g.game().menus().dialog;
}

// Two or three answers, each on its button; Back gives the last; an answer is given once.
TEST(MenuDialog, AsksWithTwoOrThreeAnswersAndBackGivesTheLast) {
    struct Case {
        std::vector<std::string> answers;
        const char* pressed;  // a button, or "Back"
        std::string expected;
    };
    const Case cases[] = {
        {{"Yes", "No"}, "DialogAnswer1", "Yes"},        {{"Yes", "No"}, "Back", "No"},
        {{"Buy", "Cancel"}, "DialogAnswer2", "Cancel"}, {{"Yes", "No", "Later"}, "DialogAnswer3", "Later"},
        {{"Yes", "No", "Later"}, "Back", "Later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pressed) + " of " + std::to_string(c.answers.size()));
        GameHarness game;
        game.Frame(5);
        Asked asked;
        ASSERT_TRUE(Dialog(game).Ask("Rate us", "Do you want to rate us", c.answers, asked.Record()));
        EXPECT_TRUE(Dialog(game).IsOpen());
        EXPECT_EQ(Dialog(game).title->text(), "Rate us");
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(Dialog(game).answerButtons[i]->gameObject().activeSelf(), i < c.answers.size());
        if (std::string(c.pressed) == "Back") {
            game.PressKey(Engine::Key::Escape);
        } else {
            ASSERT_TRUE(game.TapElement(c.pressed));
            game.Frame();  // the click comes with the release
        }
        ASSERT_EQ(asked.answers, std::vector<std::string>{c.expected});
        EXPECT_FALSE(Dialog(game).IsOpen());
        // Pressed again while it moves out: nothing more.
        Dialog(game).Choose(0);
        game.PressKey(Engine::Key::Escape);
        EXPECT_EQ(asked.answers.size(), 1u);
        EXPECT_TRUE(game.RunUntil([&] { return !Dialog(game).IsShown(); }, 60));
    }
}

TEST(MenuDialog, AQuestionWithTooFewOrTooManyAnswersIsRefused) {
    GameHarness game;
    game.Frame(5);
    for (const std::vector<std::string>& answers : {std::vector<std::string>{}, {"OK"}, {"A", "B", "C", "D"}}) {
        SCOPED_TRACE(answers.size());
        Engine::LogCapture log;
        EXPECT_FALSE(Dialog(game).Ask("T", "M", answers, {}));
        EXPECT_TRUE(log.Contains("two or three answers"));
        EXPECT_FALSE(Dialog(game).IsShown());
    }
}

// A second question waits for the first; both are answered in turn.
TEST(MenuDialog, ASecondQuestionWaitsItsTurn) {
    GameHarness game;
    game.Frame(5);
    Asked asked;
    ASSERT_TRUE(Dialog(game).Ask("First", "", {"A", "B"}, asked.Record()));
    ASSERT_TRUE(Dialog(game).Ask("Second", "", {"C", "D", "E"}, asked.Record()));
    EXPECT_EQ(Dialog(game).Waiting(), 1u);
    EXPECT_EQ(Dialog(game).title->text(), "First");
    Dialog(game).Choose(1);
    ASSERT_TRUE(game.RunUntil([&] { return Dialog(game).IsOpen(); }, 60));
    EXPECT_EQ(Dialog(game).title->text(), "Second");
    EXPECT_TRUE(Dialog(game).answerButtons[2]->gameObject().activeSelf());
    Dialog(game).Choose(2);
    EXPECT_EQ(asked.answers, (std::vector<std::string>{"B", "E"}));
}

// Up, it takes every tap on the screen, and it moves with the game's time stopped; its
// first answer wears the theme's accent.
TEST(MenuDialog, CoversTheScreenMovesWhilePausedAndWearsTheAccent) {
    GameHarness game;
    game.Frame(5);
    game.scene().time().SetTimeScale(0.0f);
    Asked asked;
    ASSERT_TRUE(Dialog(game).Ask("Skip Challenge 3", "40 coins", {"Buy", "Cancel"}, asked.Record()));
    game.Frame(30);
    auto& events = Engine::EventSystem::Of(game.scene());
    for (glm::vec2 at : {glm::vec2(5, 5), glm::vec2(270, 900), glm::vec2(530, 480)}) {
        Engine::Graphic* hit = events.Raycast(at);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit->transform().IsChildOf(&Dialog(game).transform())) << hit->gameObject().name();
    }
    // Where the main menu's play control is, the tap is the dialog's.
    game.TapAt({270, 960 - 165});
    game.Frame();
    EXPECT_TRUE(asked.answers.empty());
    EXPECT_FALSE(Zentrova::Torvella::Gameplay::GameManager::instance->gameStarted);
    Dialog(game).Choose(1);
    EXPECT_TRUE(game.RunUntil([&] { return !Dialog(game).IsShown(); }, 60));
    const auto theme = Zentrova::Torvella::Themes::ThemeBuilder::instance->currentTheme;
    auto* accent = Dialog(game).answerButtons[0]->GetComponent<Engine::Graphic>();
    EXPECT_EQ(glm::vec3(accent->color()), glm::vec3(theme->levelCompleteColor));
}

}  // namespace
