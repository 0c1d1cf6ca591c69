/*
 * Checks the word table and the labels that fill themselves from it. The first test looks words up
 * directly; the second builds a small scene in which components replace placeholder texts.
 */
#include "game/ui/Lang.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "game/ui/BtnCN.h"
#include "game/ui/TCN.h"

namespace {

TEST(Lang, AnswersFromTheChineseColumnAndMarksWhatIsMissing) {
    const Lang& lang = Lang::Instance();
    EXPECT_TRUE(lang.isCn);
    EXPECT_EQ(lang.getWord("THEMES"), "主题");
    EXPECT_EQ(lang.getWord("LOADING"), "载入中");
    EXPECT_EQ(lang.getWord("I'M NOT CALLED MARZIPOD"), "Lumora");
    // Keys are case-sensitive: THEMES is known, themes is not, and a miss gives a visible marker
    // instead of an empty text.
    EXPECT_EQ(lang.getWord("themes"), "404Nofund");
    EXPECT_EQ(lang.getWord(5), "404");
    EXPECT_EQ(lang.eng.at("LEVEL COMPLETED"), "Level Completed");
    EXPECT_EQ(lang.cn.size(), lang.eng.size());
}

TEST(Lang, LabelsTakeTheirWordsOnTheirFirstFrame) {
    Engine::Scene scene;
    auto* title = scene.CreateObject("Title");
    auto* text = title->AddComponent<Engine::Text>("?");
    title->AddComponent<Zentrova::Torvella::UI::TCN>();
    auto* row = scene.CreateObject("Buttons");
    auto* characters = scene.CreateObject("Characters", &row->transform())->AddComponent<Engine::Text>("?");
    auto* themes = scene.CreateObject("Themes", &row->transform())->AddComponent<Engine::Text>("?");
    auto* buttons = row->AddComponent<Zentrova::Torvella::UI::BtnCN>();
    // Both labels are assigned before the first frame, because that is when they are filled.
    buttons->charTxt = characters;
    buttons->temTxt = themes;
    scene.Frame(1.0 / 60.0);
    EXPECT_EQ(text->text(), "Lumora");
    EXPECT_EQ(characters->text(), "人物");
    EXPECT_EQ(themes->text(), "主题");
}

}  // namespace
