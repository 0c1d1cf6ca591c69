/*
 * Builds small scenes in a UiTest::World, runs frames and reads back the vertices and draw batches
 * of the canvas. A frame is what turns setter calls into vertices, so each test changes something,
 * calls Frame and then looks. Four consecutive vertices make a quad and quads stand in drawing
 * order, which is why plain indexes such as v[4] pick out a given shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using Engine::Image;
using Engine::UiVertex;

// The mode is a set of bit flags carried in a float, so it goes back to int before being compared
// with ORed constants.
int Mode(const UiVertex& v) {
    return static_cast<int>(v.shape.w);
}

TEST(CanvasGeometryTest, AtRestNothingIsRebuiltAndAChangeTouchesOnlyItsElement) {
    UiTest::World w;
    Image* a = w.Box("a", {-200, 0}, {200, 200});
    Image* b = w.Box("b", {200, 0}, {200, 200});
    a->SetCornerRadius(30);
    w.Frame();
    const uint64_t version = w.canvas->geometryVersion();
    const std::vector<UiVertex> before = w.canvas->vertices();
    const UiVertex* storage = w.canvas->vertices().data();
    w.Frame(5);
    EXPECT_EQ(w.canvas->geometryVersion(), version);
    EXPECT_EQ(w.canvas->vertices().data(), storage);

    b->SetColor({1, 0, 0, 1});
    w.Frame();
    EXPECT_GT(w.canvas->geometryVersion(), version);
    const auto& after = w.canvas->vertices();
    ASSERT_EQ(after.size(), before.size());
    // a was made first, so its quads fill the front of the buffer and the rest belongs to b.
    size_t aQuads = a->mesh().quadCount();
    for (size_t i = 0; i < aQuads * 4; ++i) EXPECT_EQ(after[i].position, before[i].position);
    for (size_t i = aQuads * 4; i < after.size(); ++i) EXPECT_EQ(after[i].color, glm::vec4(1, 0, 0, 1));

    // A transform tween moves the element: found by the frame's check, re-emitted, not rebuilt.
    const uint64_t v2 = w.canvas->geometryVersion();
    // The local position acts as an offset on top of the anchored one: b was placed at x = 200,
    // yet setting 10 here must shift it by +10.
    b->transform().SetLocalPosition({10, 0, 0});
    w.Frame();
    EXPECT_GT(w.canvas->geometryVersion(), v2);
    EXPECT_NEAR(w.canvas->vertices()[aQuads * 4].position.x - before[aQuads * 4].position.x, 10, 1e-4f);
}

TEST(CanvasGeometryTest, PanelShapesShadowFillAndOutline) {
    UiTest::World w;
    Image* panel = w.Box("panel", {0, 0}, {400, 200});
    panel->SetCornerRadius(1000);  // more than the shape allows: a pill
    panel->SetOutline(6, {0, 0, 0, 1});
    Image::Shadow s;
    s.offset = {0, -12};
    s.blur = 20;
    panel->SetShadow(s);
    w.Frame();
    // A reference to the canvas's own vector, so the same indexes read new data after later
    // frames. Twelve vertices are three quads: 0 to 3, 4 to 7 and 8 to 11.
    const auto& v = w.canvas->vertices();
    ASSERT_EQ(v.size(), 12u);
    // Drawn in order: shadow, fill, outline.
    EXPECT_EQ(Mode(v[0]), Engine::kShapeRounded | Engine::kShapeSoft);
    EXPECT_EQ(Mode(v[4]), Engine::kShapeRounded);
    EXPECT_EQ(Mode(v[8]), Engine::kShapeRounded | Engine::kShapeRing);
    EXPECT_FLOAT_EQ(v[4].shape.x, 100);  // radius clamped to half the height
    EXPECT_FLOAT_EQ(v[8].shape.y, 6);
    EXPECT_EQ(v[4].halfSize, glm::vec2(200, 100));
    // The shadow is offset 12 down and its quad reaches out past the blur.
    EXPECT_NEAR((v[0].position.y + v[3].position.y) / 2 - (v[4].position.y + v[7].position.y) / 2, -12, 1e-3f);
    EXPECT_GT(v[1].position.x - v[0].position.x, 400 + 2 * 20);
    EXPECT_EQ(v[0].shape.z, 20);

    panel->SetFillMethod(Engine::FillMethod::Radial360).SetFillAmount(0.25f).SetFillOrigin(2);
    w.Frame();
    // The attribute holds 3 for Radial360, then the amount and the origin set above. The fill
    // still starts at vertex 4 because the shadow still comes before it.
    EXPECT_EQ(v[4].fill, glm::vec4(3, 0.25f, 2, 1));
    panel->SetFillAmount(0);
    w.Frame();
    EXPECT_TRUE(w.canvas->vertices().empty());  // nothing left to show, shadow included
}

TEST(CanvasGeometryTest, GroupAlphaTintAndActivityReachTheVertices) {
    UiTest::World w;
    auto* outer = w.canvas->gameObject().AddComponent<Engine::CanvasGroup>();
    Image* panel = w.Box("panel", {0, 0}, {300, 300});
    panel->SetColor({1, 1, 1, 0.8f});
    panel->gameObject().AddComponent<Engine::CanvasGroup>()->SetAlpha(0.5f);
    outer->SetAlpha(0.5f);
    w.Frame();
    // Alphas multiply down the hierarchy: 0.8 from the colour, 0.5 from the panel's group and 0.5
    // from the canvas's group give 0.2.
    EXPECT_NEAR(w.canvas->vertices()[0].color.a, 0.8f * 0.25f, 1e-6f);
    panel->SetTint({0.5f, 0.5f, 0.5f, 1});
    w.Frame();
    EXPECT_NEAR(w.canvas->vertices()[0].color.r, 0.5f, 1e-6f);

    panel->gameObject().SetActive(false);
    w.Frame();
    EXPECT_TRUE(w.canvas->vertices().empty());
    panel->gameObject().SetActive(true);
    w.Frame();
    EXPECT_EQ(w.canvas->vertices().size(), 4u);
}

TEST(CanvasGeometryTest, MasksClipTheirDescendants) {
    UiTest::World w({1080, 1920});
    Image* view = w.Box("view", {0, 0}, {400, 300});
    view->gameObject().AddComponent<Engine::RectMask>();
    // At 500 above the view's centre the item spans y 1410 to 1510, wholly outside. It still makes
    // a quad, so what hides it is the clip rectangle in its vertices.
    Image* item = w.Box(view->transform(), "item", {0, 500}, {100, 100});
    w.Frame();
    const auto& v = w.canvas->vertices();
    const glm::vec4 open = v[0].clip;  // the view itself is not clipped
    EXPECT_LT(open.x, -1e8f);
    ASSERT_EQ(item->mesh().quadCount(), 1u);
    EXPECT_EQ(v[4].clip, glm::vec4(340, 810, 740, 1110));  // the view's box in canvas units
}

TEST(CanvasGeometryTest, TextsAndPanelsShareOneDrawCallPerFontSize) {
    auto font = Engine::Font::Default(24);
    if (!font) GTEST_SKIP() << "no font installed";
    UiTest::World w;  // scale 0.5: size 48 draws at 24 pixels
    for (int i = 0; i < 4; ++i) {
        Image* p = w.Box("panel", {0, 300.0f * i - 600}, {600, 200});
        p->SetCornerRadius(40);
        Engine::UiBuilder::CreateText(p->transform(), "label", "Label " + std::to_string(i), 48);
    }
    w.Frame();
    ASSERT_EQ(w.canvas->batches().size(), 1u);
    // The panels are drawn with the font's atlas bound as well, which is what lets a panel and its
    // label stay in one batch.
    EXPECT_EQ(w.canvas->batches()[0].texture, &font->atlas());
    EXPECT_EQ(w.canvas->batches()[0].quadCount, w.canvas->vertices().size() / 4);

    // Alternating font sizes alternate atlases.
    w.scene.Find("label")->GetComponent<Engine::Text>()->SetFontSize(80);
    w.Frame();
    // All four labels share a name, so Find changes just one. Its 80 units draw at 40 pixels,
    // which needs another atlas than the 24 pixel one.
    EXPECT_EQ(w.canvas->batches().size(), 2u);
}

TEST(CanvasGeometryTest, TextSnapsToWholePixels) {
    auto font = Engine::Font::Default(24);
    if (!font) GTEST_SKIP() << "no font installed";
    UiTest::World w;  // two units a pixel
    Engine::Text* t = Engine::UiBuilder::CreateText(w.root(), "t", "Score 120", 48);
    t->rectTransform()->SetAnchoredPosition({0.3f, 0.7f}).SetSizeDelta({401.1f, 99.3f});
    w.Frame();
    // An empty buffer would let the loop below pass without checking anything.
    ASSERT_FALSE(w.canvas->vertices().empty());
    for (const auto& v : w.canvas->vertices()) {
        float px = v.position.x * 0.5f, py = v.position.y * 0.5f;
        EXPECT_NEAR(px, std::round(px), 1e-3f);
        EXPECT_NEAR(py, std::round(py), 1e-3f);
    }
}

}  // namespace
