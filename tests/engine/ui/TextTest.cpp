#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using Engine::Font;
using Engine::Text;
using Engine::TextLayout;

std::shared_ptr<Font> FontOrSkip(int px) {
    return Font::Default(px);
}

#define REQUIRE_FONT(font) \
    if (!(font)) GTEST_SKIP() << "no display font installed"

std::string Join(const std::vector<std::string>& lines, const std::string& sep) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? sep : "") + lines[i];
    return s;
}

TEST(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
    auto font = FontOrSkip(40);
    REQUIRE_FONT(font);
    const std::string text = "The quick brown fox jumps over the lazy dog";
    float width = font->Measure("The quick brown fox").x + 2;
    auto lines = TextLayout::Wrap(*font, text, width);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "The quick brown fox");
    for (const auto& l : lines) {
        EXPECT_LE(font->Measure(l).x, width) << l;
        EXPECT_NE(l.front(), ' ');
        EXPECT_NE(l.back(), ' ');
    }
    EXPECT_EQ(Join(lines, " "), text);
    // Without a width each paragraph is one line, empty ones included.
    EXPECT_EQ(TextLayout::Wrap(*font, "one\n\ntwo", 0), (std::vector<std::string>{"one", "", "two"}));
    EXPECT_TRUE(TextLayout::Wrap(*font, "", 100).empty());
}

TEST(TextLayoutTest, ChineseBreaksBetweenCharactersButNotBeforeClosingMarks) {
    auto font = FontOrSkip(40);
    REQUIRE_FONT(font);
    if (!font->hasFallback() && !font->HasGlyph(0x4ECA)) GTEST_SKIP() << "no CJK font installed";
    const std::string text = "今天天气很好，我们一起去公园散步吧。";
    float width = font->Measure("今天天气很").x + 1;
    auto lines = TextLayout::Wrap(*font, text, width);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Join(lines, ""), text);
    for (const auto& l : lines) {
        // A closing mark is 3 bytes of UTF-8: "，" and "。".
        EXPECT_NE(l.substr(0, 3), "，") << l;
        EXPECT_NE(l.substr(0, 3), "。") << l;
        // Allow the glued mark to hang past the width, nothing else.
        std::string trimmed = l;
        if (trimmed.size() >= 3 &&
            (trimmed.substr(trimmed.size() - 3) == "，" || trimmed.substr(trimmed.size() - 3) == "。"))
            trimmed.resize(trimmed.size() - 3);
        EXPECT_LE(font->Measure(trimmed).x, width) << l;
    }
}

TEST(TextLayoutTest, AWordLongerThanTheLineIsBrokenInside) {
    auto font = FontOrSkip(40);
    REQUIRE_FONT(font);
    const std::string word = "Supercalifragilistic";
    float width = font->Measure("Super").x + 1;
    auto lines = TextLayout::Wrap(*font, "a " + word, width);
    EXPECT_EQ(lines.front(), "a");
    std::string rebuilt;
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_LE(font->Measure(lines[i]).x, width) << lines[i];
        rebuilt += lines[i];
    }
    EXPECT_EQ(rebuilt, word);
    // Narrower than one letter still makes progress, one letter a line.
    EXPECT_EQ(TextLayout::Wrap(*font, "abc", 1).size(), 3u);
}

TEST(TextTest, PreferredSizeAndWrappingFollowTheCanvasScale) {
    for (glm::vec2 window : {glm::vec2{1080, 1920}, glm::vec2{540, 960}}) {
        UiTest::World w(window);
        const float ppu = window.x / 1080.0f;
        auto font = Font::Default(static_cast<int>(std::lround(48 * ppu)));
        REQUIRE_FONT(font);
        const std::string s = "Collect coins to unlock new characters and themes";
        Text* t = Engine::UiBuilder::CreateText(w.root(), "t", s, 48);
        t->rectTransform()->SetSizeDelta({400, 300});
        w.Frame();
        EXPECT_NEAR(t->preferredWidth(), font->Measure(s).x / ppu, 1e-3f);
        size_t lines = TextLayout::Wrap(*font, s, 400 * ppu).size();
        EXPECT_EQ(t->lineCount(), static_cast<int>(lines));
        EXPECT_GT(t->lineCount(), 1);
        EXPECT_NEAR(t->preferredHeight(), static_cast<float>(lines) * font->lineHeight() / ppu, 1e-3f);
        for (const auto& line : t->layout().lines()) EXPECT_LE(line.width, 400 * ppu);
        // Crisp text: drawn at the canvas's pixel size.
        EXPECT_NEAR(t->resolvedFontSize(), 48, 1.0f / ppu);
        // Without wrapping there is one line, as wide as the text.
        t->SetWrap(false);
        w.Frame();
        EXPECT_EQ(t->lineCount(), 1);
    }
}

struct AlignCase {
    Engine::Alignment alignment;
    int column, row;  // 0 start, 1 centre, 2 end (left/top first)
};

class TextAlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlignTest, GlyphsSitWhereTheAlignmentSays) {
    auto font = FontOrSkip(40);
    REQUIRE_FONT(font);
    UiTest::World w({1080, 1920});
    Text* t = Engine::UiBuilder::CreateText(w.root(), "t", "Hello", 40);
    t->rectTransform()->SetSizeDelta({600, 300});
    t->SetAlignment(GetParam().alignment);
    w.Frame();
    Engine::UiRect r = t->rectTransform()->canvasRect();
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& v : w.canvas->vertices()) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    const float textW = font->Measure("Hello").x, lineH = font->lineHeight();
    const float slack = 6;  // glyph side bearings and the atlas border
    switch (GetParam().column) {
        case 0:
            EXPECT_NEAR(lo.x, r.min.x, slack);
            break;
        case 1:
            EXPECT_NEAR((lo.x + hi.x) * 0.5f, r.center().x, slack);
            break;
        default:
            EXPECT_NEAR(hi.x, r.max.x, slack);
            break;
    }
    EXPECT_NEAR(hi.x - lo.x, textW, 2 * slack);
    // The line box sits at the top, the middle or the bottom; glyphs are inside it.
    float boxTop = GetParam().row == 0 ? r.max.y : GetParam().row == 1 ? r.center().y + lineH / 2 : r.min.y + lineH;
    EXPECT_LE(hi.y, boxTop + 1);
    EXPECT_GE(lo.y, boxTop - lineH - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Nine, TextAlignTest,
    ::testing::Values(AlignCase{Engine::Alignment::UpperLeft, 0, 0}, AlignCase{Engine::Alignment::UpperRight, 2, 0},
                      AlignCase{Engine::Alignment::MiddleCenter, 1, 1}, AlignCase{Engine::Alignment::MiddleLeft, 0, 1},
                      AlignCase{Engine::Alignment::LowerCenter, 1, 2}, AlignCase{Engine::Alignment::LowerRight, 2, 2}));

TEST(TextTest, BestFitShrinksUntilTheTextFits) {
    auto font = FontOrSkip(96);
    REQUIRE_FONT(font);
    UiTest::World w({1080, 1920});
    Text* t = Engine::UiBuilder::CreateText(w.root(), "t", "Almost a new high score, keep going", 96);
    t->rectTransform()->SetSizeDelta({500, 160});
    t->SetBestFit(true, 20);
    w.Frame();
    EXPECT_LT(t->resolvedFontSize(), 96);
    EXPECT_GE(t->resolvedFontSize(), 20);
    EXPECT_LE(t->layout().size().y, 160.5f);
    // One pixel larger would not fit.
    auto bigger = Font::Default(static_cast<int>(t->resolvedFontSize()) + 1);
    TextLayout next;
    next.Build(*bigger, t->text(), 500);
    EXPECT_GT(next.size().y, 160.5f);
    // A short text keeps its full size.
    t->SetText("Go");
    w.Frame();
    EXPECT_FLOAT_EQ(t->resolvedFontSize(), 96);
}

TEST(TextTest, GlyphCoordinatesStayRightWhenTheAtlasGrows) {
    // A size no other test uses, so this font's atlas starts empty.
    auto font = FontOrSkip(151);
    REQUIRE_FONT(font);
    UiTest::World w({1080, 1920});
    Text* early = Engine::UiBuilder::CreateText(w.root(), "early", "AB", 151);
    early->rectTransform()->SetSizeDelta({600, 200});
    w.Frame();
    const int before = font->atlas().height();
    std::string many;
    for (char c = 'C'; c <= 'Z'; ++c) many += c;
    for (char c = 'a'; c <= 'z'; ++c) many += c;
    for (char c = '0'; c <= '9'; ++c) many += c;
    Text* late = Engine::UiBuilder::CreateText(w.root(), "late", many, 151);
    late->rectTransform()->SetSizeDelta({1000, 1800});
    w.Frame();
    ASSERT_GT(font->atlas().height(), before) << "the atlas did not grow; the test needs more glyphs";
    // The early text's first glyph now reads the moved atlas coordinates.
    const Font::Glyph* a = font->GetGlyph('A');
    const Engine::UiVertex& first = early->mesh().vertices().front();
    EXPECT_NEAR(first.uv.x, a->uvMin.x, 1e-6f);
    EXPECT_NEAR(first.uv.y, a->uvMin.y, 1e-6f);
}

}  // namespace

namespace {

// The player's larger text: every text is drawn larger at once (wrapped ones wrap at the
// new size), but a one-line text grows only as far as its rectangle allows.
TEST(TextTest, TheScenesTextScaleEnlargesEveryTextAndOneLineTextsStayInTheirRectangles) {
    auto font = FontOrSkip(60);
    REQUIRE_FONT(font);
    UiTest::World w({1080, 1920});
    Text* roomy = Engine::UiBuilder::CreateText(w.root(), "roomy", "Sound", 60);
    roomy->rectTransform()->SetSizeDelta({700, 100});
    roomy->SetWrap(false);
    Text* tight = Engine::UiBuilder::CreateText(w.root(), "tight", "Second chance!", 60);
    tight->SetWrap(false);
    w.Frame();
    const float tightWidth = tight->layout().size().x;
    tight->rectTransform()->SetSizeDelta({tightWidth + 20, 100});  // just fits at its own size
    Text* wrapped = Engine::UiBuilder::CreateText(w.root(), "wrapped", "Tap to jump onto each block", 60);
    wrapped->rectTransform()->SetSizeDelta({700, 400});
    w.Frame();
    const int wrappedLines = wrapped->lineCount();
    EXPECT_FLOAT_EQ(roomy->resolvedFontSize(), 60);

    w.ui.SetTextScale(1.5f);
    w.Frame();
    EXPECT_NEAR(roomy->resolvedFontSize(), 90, 0.5f);
    EXPECT_GT(roomy->layout().size().x, 1.4f * 60 * 2);  // drawn, not only measured, larger
    // Held to its rectangle, but never smaller than authored.
    EXPECT_GE(tight->resolvedFontSize(), 60);
    EXPECT_LT(tight->resolvedFontSize(), 90);
    EXPECT_LE(tight->layout().size().x, tightWidth + 20.5f);
    EXPECT_GT(wrapped->lineCount(), wrappedLines);

    // Back to normal: every text as authored again.
    w.ui.SetTextScale(1.0f);
    w.Frame();
    EXPECT_FLOAT_EQ(roomy->resolvedFontSize(), 60);
    EXPECT_FLOAT_EQ(tight->resolvedFontSize(), 60);
    EXPECT_EQ(wrapped->lineCount(), wrappedLines);
    // Out-of-range scales are held to 0.5..2.
    w.ui.SetTextScale(9.0f);
    EXPECT_FLOAT_EQ(w.ui.textScale(), 2.0f);
    w.ui.SetTextScale(std::nanf(""));
    EXPECT_FLOAT_EQ(w.ui.textScale(), 1.0f);
}

}  // namespace
