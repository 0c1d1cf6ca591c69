/*
 * Checks text from bytes to placed glyphs: UTF-8 decoding, measuring and layout, the glyph atlas,
 * the default font lookup and TextMesh anchors. Decoding needs no font, but the rest runs on an
 * installed one and is skipped without it. Laying out text also puts its glyphs into the font's
 * atlas, so the atlas checks come after a LayoutText call. The default font paths are shared by
 * all tests, so the fixture puts them back after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Font.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"

namespace {

using Engine::Font;

const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

TEST(FontTest, DecodesUtf8AndReplacesBrokenBytes) {
    // One, two and three bytes in a row. For the last, E5 gives 5, AE gives 0x2E and 8C gives
    // 0x0C, and 5 << 12 | 0x2E << 6 | 0x0C is 0x5B8C.
    EXPECT_EQ(Font::DecodeUtf8("A\xC3\xA9\xE5\xAE\x8C"), (std::vector<uint32_t>{'A', 0xE9, 0x5B8C}));
    EXPECT_EQ(Font::DecodeUtf8("\xF0\x9F\x98\x80"), (std::vector<uint32_t>{0x1F600}));
    // A lone continuation byte, a truncated sequence, an overlong slash and a surrogate.
    EXPECT_EQ(Font::DecodeUtf8("\x80"), (std::vector<uint32_t>{0xFFFD}));
    // Each byte of the cut-off sequence gets its own replacement character, so two stray bytes
    // give two.
    EXPECT_EQ(Font::DecodeUtf8("a\xE5\xAE"), (std::vector<uint32_t>{'a', 0xFFFD, 0xFFFD}));
    EXPECT_EQ(Font::DecodeUtf8("\xC0\xAF").front(), 0xFFFDu);
    EXPECT_EQ(Font::DecodeUtf8("\xED\xA0\x80").front(), 0xFFFDu);
}

class DefaultFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default(48);
        if (!font) GTEST_SKIP() << "no font installed (fonts-dejavu-core / fonts-wqy-microhei)";
    }
    // Runs even when a test fails half way, so paths set by one test cannot leak into the next.
    void TearDown() override { Font::ResetDefaultPaths(); }
    std::shared_ptr<Font> font;
};

TEST_F(DefaultFontTest, MeasuresAndLaysOutLatinAndChinese) {
    EXPECT_GT(font->lineHeight(), 40.0f);
    glm::vec2 one = font->Measure("Score");
    glm::vec2 two = font->Measure("Score Score");
    EXPECT_GT(one.x, 48.0f);
    // More than twice as wide, because the space between the words has a width too.
    EXPECT_GT(two.x, 2 * one.x);
    EXPECT_FLOAT_EQ(one.y, font->lineHeight());

    auto lines = font->LayoutText("+12\n完美");
    EXPECT_EQ(lines.lines, 2);
    EXPECT_FLOAT_EQ(lines.size.y, 2 * font->lineHeight());
    // Three glyphs on the first line and two on the second; the line break makes none. Glyph 3 is
    // therefore the first of the second line, and y grows downwards.
    ASSERT_EQ(lines.glyphs.size(), 5u);
    EXPECT_GT(lines.glyphs[3].position.y, lines.glyphs[0].position.y);
    if (std::filesystem::exists(kCjk)) {
        EXPECT_TRUE(font->HasGlyph(0x5B8C));
        const Font::Glyph* g = font->GetGlyph(0x5B8C);
        ASSERT_NE(g, nullptr);
        EXPECT_GT(g->size.x, 20.0f);  // a full-width ideograph, inked
    }
    // Glyphs landed in the atlas: some texels are covered.
    const auto& px = font->atlas().pixels();
    size_t inked = 0;
    // Starts at 3 and steps by 4 to read just the alpha byte of each RGBA texel.
    for (size_t i = 3; i < px.size(); i += 4) inked += px[i] > 128;
    EXPECT_GT(inked, 500u);
    for (const auto& g : lines.glyphs) {
        EXPECT_LT(g.uvMin.x, g.uvMax.x);
        EXPECT_LE(g.uvMax.y, 1.0f);
    }
}

TEST_F(DefaultFontTest, KerningAndCacheAreConsistent) {
    // Laying out the same text twice gives the same result (glyphs come from the cache).
    auto a = font->LayoutText("AVATAR Wave");
    auto b = font->LayoutText("AVATAR Wave");
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (size_t i = 0; i < a.glyphs.size(); ++i) EXPECT_EQ(a.glyphs[i].position, b.glyphs[i].position);
    EXPECT_EQ(Font::Default(48), font);  // one font per size
    EXPECT_NE(Font::Default(24), font);
}

TEST_F(DefaultFontTest, TheAtlasGrowsWhenFullAndKeepsCoordinatesRight) {
    // A separate font at a large size, so that 80 ideographs push its atlas past 512 rows.
    auto big = Font::Load(font->path(), 120, kCjk);
    ASSERT_NE(big, nullptr);
    std::string many;
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + 80; ++cp) {
        // Writes the code point as three UTF-8 bytes, the form for U+0800 to U+FFFF. 0x4E00
        // becomes E4 B8 80.
        many += static_cast<char>(0xE0 | (cp >> 12));
        many += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        many += static_cast<char>(0x80 | (cp & 0x3F));
    }
    auto first = big->LayoutText("A");
    ASSERT_EQ(first.glyphs.size(), 1u);
    unsigned generation = big->atlasGeneration();
    big->LayoutText(many);
    EXPECT_GT(big->atlas().height(), 512);
    EXPECT_NE(big->atlasGeneration(), generation);  // tells holders of old layouts to lay out again
    // The glyph placed before the atlas grew still points at its texels.
    auto again = big->LayoutText("A");
    const auto& g = again.glyphs[0];
    // Walks down the middle column of the A and counts texels with any alpha. Coordinates still
    // scaled to the old height would point at other rows.
    int x = static_cast<int>((g.uvMin.x + g.uvMax.x) * 0.5f * big->atlas().width());
    int y0 = static_cast<int>(g.uvMin.y * big->atlas().height());
    int y1 = static_cast<int>(g.uvMax.y * big->atlas().height());
    int inked = 0;
    for (int y = y0; y < y1; ++y)
        inked += big->atlas().pixels()[(static_cast<size_t>(y) * big->atlas().width() + x) * 4 + 3] > 0;
    EXPECT_GT(inked, 10);
    // The v span is the glyph's height divided by the new atlas height, so it shrinks as the atlas
    // grows while the glyph keeps its size in texels.
    EXPECT_NEAR(g.uvMax.y - g.uvMin.y, g.size.y / big->atlas().height(), 1e-6f);
}

TEST_F(DefaultFontTest, AMissingFontLogsOnceAndFallsBack) {
    Engine::LogCapture log;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", 32), nullptr);
    EXPECT_TRUE(log.Contains("/nonexistent/font.ttf"));

    log.Clear();
    // The first path fails and the second is a font known to load, so the fallback has to go down
    // the list.
    Font::SetDefaultPaths({"/nonexistent/display.ttf", font->path()}, {kCjk});
    auto f1 = Font::Default(30);
    auto f2 = Font::Default(31);
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->path(), font->path());
    EXPECT_NE(f2, nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);  // once, not per size

    log.Clear();
    Font::SetDefaultPaths({"/nonexistent/a.ttf"}, {"/nonexistent/b.ttc"});
    // Size 30 was loaded a moment ago, so a null here shows that setting new paths also drops the
    // fonts already cached.
    EXPECT_EQ(Font::Default(30), nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    // A text mesh with no font available lays out nothing and does not crash.
    Engine::Scene scene;
    auto* t = scene.CreateObject("+N")->AddComponent<Engine::TextMesh>();
    t->text = "+5";
    EXPECT_EQ(t->GetLayout(), nullptr);
    EXPECT_EQ(t->WorldSize(), glm::vec2(0.0f));
}

TEST_F(DefaultFontTest, TextMeshAnchorsPlaceTheTextAroundItsOrigin) {
    Engine::Scene scene;
    auto* t = scene.CreateObject("+N")->AddComponent<Engine::TextMesh>();
    t->text = "+5";
    // The same size as the fixture's font, so its line height can be used to predict the world
    // size, at 0.05 units per font pixel.
    t->fontSize = 48;
    t->characterSize = 0.05f;
    glm::vec2 size = t->WorldSize();
    EXPECT_NEAR(size.y, font->lineHeight() * 0.05f, 1e-4f);
    struct Case {
        Engine::TextAnchor anchor;
        glm::vec2 offset;  // of the top-left corner, in units of the size
    };
    // World y points up, so centring moves the top-left corner left by half the width and up by
    // half the height.
    for (Case c : {Case{Engine::TextAnchor::UpperLeft, {0, 0}}, Case{Engine::TextAnchor::MiddleCenter, {-0.5f, 0.5f}},
                   Case{Engine::TextAnchor::LowerRight, {-1, 1}}, Case{Engine::TextAnchor::UpperCenter, {-0.5f, 0}}}) {
        t->anchor = c.anchor;
        glm::vec2 o = t->AnchorOffset();
        EXPECT_NEAR(o.x, c.offset.x * size.x, 1e-4f);
        EXPECT_NEAR(o.y, c.offset.y * size.y, 1e-4f);
    }
}

}  // namespace
