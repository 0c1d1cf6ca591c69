#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/SafeAreaFitter.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using Engine::AnchorPreset;
using Engine::Canvas;
using Engine::RectTransform;
using Engine::UiRect;

void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 max, float tol = 1e-3f) {
    EXPECT_NEAR(r.min.x, min.x, tol);
    EXPECT_NEAR(r.min.y, min.y, tol);
    EXPECT_NEAR(r.max.x, max.x, tol);
    EXPECT_NEAR(r.max.y, max.y, tol);
}

struct ScreenCase {
    glm::vec2 window;
    float scale;
    glm::vec2 size;
};

class CanvasScaleTest : public ::testing::TestWithParam<ScreenCase> {};

// Reference 1080 x 1920, width and height matched half and half (in log space).
TEST_P(CanvasScaleTest, ScaleAndSizeFollowTheWindow) {
    const ScreenCase& c = GetParam();
    UiTest::World w(c.window);
    w.Frame();
    EXPECT_NEAR(w.canvas->scaleFactor(), c.scale, 1e-4f);
    EXPECT_NEAR(w.canvas->size().x, c.size.x, 0.05f);
    EXPECT_NEAR(w.canvas->size().y, c.size.y, 0.05f);
    ExpectRect(w.canvas->rectTransform()->canvasRect(), {0, 0}, c.size, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CanvasScaleTest,
    ::testing::Values(ScreenCase{{540, 960}, 0.5f, {1080, 1920}}, ScreenCase{{1080, 1920}, 1.0f, {1080, 1920}},
                      ScreenCase{{1440, 2560}, 4.0f / 3.0f, {1080, 1920}},
                      // Twice as wide, half as tall: the two cancel out.
                      ScreenCase{{1920, 1080}, 1.0f, {1920, 1080}},
                      // A taller phone gains height, not width.
                      ScreenCase{{1080, 2400}, std::sqrt(1.25f), {1080 / std::sqrt(1.25f), 2400 / std::sqrt(1.25f)}}));

struct AnchorCase {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    // Expected canvas rect as fractions of the canvas size plus units.
    glm::vec2 minFrac, minUnits, maxFrac, maxUnits;
};

class AnchorTest : public ::testing::TestWithParam<std::tuple<AnchorCase, glm::vec2>> {};

TEST_P(AnchorTest, CanvasRectAtEveryWindowSize) {
    const auto& [c, window] = GetParam();
    SCOPED_TRACE(c.what);
    UiTest::World w(window);
    RectTransform* rt = Engine::UiBuilder::CreateElement(w.root(), "e");
    rt->SetAnchors(c.anchorMin, c.anchorMax)
        .SetPivot(c.pivot)
        .SetAnchoredPosition(c.position)
        .SetSizeDelta(c.sizeDelta);
    w.Frame();
    glm::vec2 s = w.canvas->size();
    ExpectRect(rt->canvasRect(), c.minFrac * s + c.minUnits, c.maxFrac * s + c.maxUnits, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AnchorTest,
    ::testing::Combine(
        ::testing::Values(
            // A score label hanging 80 units below the top edge.
            AnchorCase{"top centre",
                       {0.5f, 1},
                       {0.5f, 1},
                       {0.5f, 1},
                       {0, -80},
                       {600, 120},
                       {0.5f, 1},
                       {-300, -200},
                       {0.5f, 1},
                       {300, -80}},
            // Pivot at the lower left: the anchored position moves that corner.
            AnchorCase{"pivot offset",
                       {0.5f, 0.5f},
                       {0.5f, 0.5f},
                       {0, 0},
                       {10, 20},
                       {200, 100},
                       {0.5f, 0.5f},
                       {10, 20},
                       {0.5f, 0.5f},
                       {210, 120}},
            AnchorCase{"centre pivot",
                       {0.5f, 0.5f},
                       {0.5f, 0.5f},
                       {0.5f, 0.5f},
                       {0, 0},
                       {200, 100},
                       {0.5f, 0.5f},
                       {-100, -50},
                       {0.5f, 0.5f},
                       {100, 50}},
            // Stretched both ways with insets of 40 left/right, 60 bottom, 100 top.
            AnchorCase{"stretched",
                       {0, 0},
                       {1, 1},
                       {0.5f, 0.5f},
                       {0, -20},
                       {-80, -160},
                       {0, 0},
                       {40, 60},
                       {1, 1},
                       {-40, -100}},
            // Full width band along the bottom, 150 tall.
            AnchorCase{"bottom band", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 150}, {0, 0}, {0, 0}, {1, 0}, {0, 150}},
            AnchorCase{
                "right half", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.5f, 0}, {0, 0}, {1, 1}, {0, 0}}),
        ::testing::Values(glm::vec2{540, 960}, glm::vec2{1080, 1920}, glm::vec2{1440, 2560}, glm::vec2{1920, 1080})));

TEST(RectTransformTest, NestedRectsFollowTheirParent) {
    UiTest::World w({1080, 1920});
    RectTransform* panel = Engine::UiBuilder::CreateElement(w.root(), "panel");
    panel->Stretch({100, 100, 300, 200});  // canvas 1080 x 1920 -> 880 x 1420 from (100, 200)
    RectTransform* corner = Engine::UiBuilder::CreateElement(panel->transform(), "corner");
    corner->SetAnchorPreset(AnchorPreset::BottomRight).SetAnchoredPosition({-20, 30}).SetSizeDelta({120, 60});
    RectTransform* inner = Engine::UiBuilder::CreateElement(corner->transform(), "inner");
    inner->Stretch({10, 10, 10, 10});
    w.Frame();
    ExpectRect(panel->canvasRect(), {100, 200}, {980, 1620});
    ExpectRect(corner->canvasRect(), {840, 230}, {960, 290});
    ExpectRect(inner->canvasRect(), {850, 240}, {950, 280});
    // The element's own rect is around its pivot.
    ExpectRect(corner->rect(), {-120, 0}, {0, 60});

    // Moving the parent moves the children with it.
    panel->SetAnchoredPosition(panel->anchoredPosition() + glm::vec2(50, 0));
    ExpectRect(inner->canvasRect(), {900, 240}, {1000, 280});
}

TEST(RectTransformTest, OffsetsAndSizeDeltaAgree) {
    UiTest::World w({1080, 1920});
    RectTransform* rt = Engine::UiBuilder::CreateElement(w.root(), "e");
    rt->SetAnchors({0.2f, 0.1f}, {0.8f, 0.3f}).SetPivot({0.25f, 0.75f});
    rt->SetOffsetMin({12, -8}).SetOffsetMax({-30, 44});
    EXPECT_NEAR(rt->offsetMin().x, 12, 1e-4f);
    EXPECT_NEAR(rt->offsetMin().y, -8, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().x, -30, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().y, 44, 1e-4f);
    ExpectRect(rt->canvasRect(), {0.2f * 1080 + 12, 0.1f * 1920 - 8}, {0.8f * 1080 - 30, 0.3f * 1920 + 44});
    rt->SetSizeWithCurrentAnchors(0, 500);
    EXPECT_NEAR(rt->rect().width(), 500, 1e-3f);
}

TEST(RectTransformTest, TransformScaleAndRotationTurnAboutThePivot) {
    UiTest::World w({1080, 1920});
    RectTransform* rt = Engine::UiBuilder::CreateElement(w.root(), "e");
    rt->SetPivot({0, 0}).SetSizeDelta({200, 100});  // lower-left corner at the centre (540, 960)
    rt->transform().SetLocalScale({2, 2, 1});
    w.Frame();
    ExpectRect(rt->canvasRect(), {540, 960}, {940, 1160});
    rt->transform().SetLocalScale({1, 1, 1});
    rt->transform().SetLocalEulerAngles({0, 0, 90});
    w.Frame();
    // Turned a quarter counter-clockwise about the lower-left corner.
    ExpectRect(rt->canvasRect(), {440, 960}, {540, 1160});
    // The layout rect itself is unchanged: only the pose turns.
    ExpectRect(rt->rect(), {0, 0}, {200, 100});
    // The local position nudges it without touching its layout values.
    rt->transform().SetLocalEulerAngles({0, 0, 0});
    rt->transform().SetLocalPosition({15, -5, 0});
    w.Frame();
    ExpectRect(rt->canvasRect(), {555, 955}, {755, 1055});
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(0, 0));
}

TEST(RectTransformTest, WindowPixelsMapToCanvasUnitsOnHighDpiScreens) {
    // A window of 540 x 960 points drawn on 1080 x 1920 pixels.
    UiTest::World w({540, 960}, {1080, 1920});
    w.Frame();
    EXPECT_NEAR(w.canvas->scaleFactor(), 1.0f, 1e-5f);
    glm::vec2 c = w.canvas->ScreenToCanvas({270, 480});
    EXPECT_NEAR(c.x, 540, 1e-3f);
    EXPECT_NEAR(c.y, 960, 1e-3f);
    // Window y runs down, canvas y up.
    glm::vec2 topLeft = w.canvas->ScreenToCanvas({0, 0});
    EXPECT_NEAR(topLeft.x, 0, 1e-3f);
    EXPECT_NEAR(topLeft.y, 1920, 1e-3f);
    glm::vec2 back = w.canvas->CanvasToScreen({100, 200});
    glm::vec2 again = w.canvas->ScreenToCanvas(back);
    EXPECT_NEAR(again.x, 100, 1e-3f);
    EXPECT_NEAR(again.y, 200, 1e-3f);

    RectTransform* rt = Engine::UiBuilder::CreateElement(w.root(), "e");
    rt->SetSizeDelta({200, 200});
    EXPECT_TRUE(rt->ContainsScreenPoint({270, 480}));
    EXPECT_FALSE(rt->ContainsScreenPoint({270 + 60, 480}));  // 120 units right of centre
}

TEST(RectTransformTest, SafeAreaFitterAnchorsToTheSafeArea) {
    UiTest::World w({1080, 1920});
    // A notch of 120 window pixels at the top and 60 at the bottom.
    w.ui.SetSafeArea(Engine::UiRect{{0, 120}, {1080, 1860}});
    RectTransform* rt = Engine::UiBuilder::CreateElement(w.root(), "safe");
    rt->gameObject().AddComponent<Engine::SafeAreaFitter>();
    w.Frame();
    ExpectRect(rt->canvasRect(), {0, 60}, {1080, 1800});
}

TEST(RectTransformTest, LayoutFollowsResizeAndReparenting) {
    UiTest::World w({540, 960});
    RectTransform* a = Engine::UiBuilder::CreateElement(w.root(), "a");
    a->SetAnchorPreset(AnchorPreset::TopLeft).SetSizeDelta({100, 100});
    RectTransform* b = Engine::UiBuilder::CreateElement(w.root(), "b");
    b->SetAnchorPreset(AnchorPreset::BottomRight).SetSizeDelta({300, 300});
    w.Frame();
    w.input->SetScreenSize({1920, 1080}, {1920, 1080});
    w.Frame();
    ExpectRect(a->canvasRect(), {0, 980}, {100, 1080});
    // Moved under another element without any setter being called: found on the next frame.
    a->transform().SetParent(&b->transform(), false);
    w.Frame();
    ExpectRect(a->canvasRect(), {1620, 200}, {1720, 300});
}

}  // namespace
