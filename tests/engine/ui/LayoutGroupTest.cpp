/*
 * Lays out children with vertical, horizontal and grid groups and checks the resulting boxes, then
 * lets a ContentSizeFitter size the group from its children. GroupWorld supplies the group and
 * makes the children; a test adds a layout component, sets it up and calls Frame, which applies
 * the layout. FromTopLeft turns the upward y of the canvas into a distance from the group's top,
 * so expected values read like paddings and offsets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Font.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using Engine::Alignment;
using Engine::RectTransform;
using Engine::UiRect;

// A group element of 600 x 800 at the canvas centre, its rect from (240, 560) to (840, 1360).
struct GroupWorld : UiTest::World {
    RectTransform* group = nullptr;
    std::vector<RectTransform*> kids;
    GroupWorld() : World({1080, 1920}) {
        group = Engine::UiBuilder::CreateElement(root(), "group");
        group->SetSizeDelta({600, 800});
    }
    // The size given here lasts only under a group that does not control child sizes; otherwise
    // the layout replaces it.
    RectTransform* Kid(glm::vec2 size) {
        RectTransform* k = Engine::UiBuilder::CreateElement(group->transform(), "kid" + std::to_string(kids.size()));
        k->SetSizeDelta(size);
        kids.push_back(k);
        return k;
    }
    // Child rect relative to the group's top-left corner, y measured down.
    UiRect FromTopLeft(RectTransform* k) {
        // y is flipped, so the top comes from the larger canvas value: with the group's top at
        // 1360, a child that reaches up to 1330 gets a top of 30.
        UiRect g = group->canvasRect(), c = k->canvasRect();
        return {{c.min.x - g.min.x, g.max.y - c.max.y}, {c.max.x - g.min.x, g.max.y - c.min.y}};
    }
};

void ExpectBox(const UiRect& r, float left, float top, float width, float height) {
    EXPECT_NEAR(r.min.x, left, 1e-3f);
    EXPECT_NEAR(r.min.y, top, 1e-3f);
    EXPECT_NEAR(r.width(), width, 1e-3f);
    EXPECT_NEAR(r.height(), height, 1e-3f);
}

TEST(LayoutGroupTest, VerticalStacksWithPaddingSpacingAndAlignment) {
    GroupWorld w;
    auto* v = w.group->gameObject().AddComponent<Engine::VerticalLayoutGroup>();
    v->SetSpacing(15);
    // The order is left, right, top, bottom, as the expected boxes below bear out.
    v->SetPadding(Engine::Padding{20, 40, 30, 10});
    v->SetChildAlignment(Alignment::UpperCenter);
    w.Kid({100, 100});
    w.Kid({200, 50});
    w.Kid({300, 80});
    w.Frame();
    // Centred in the 540 units between the paddings: left = 20 + (540 - width) / 2.
    ExpectBox(w.FromTopLeft(w.kids[0]), 240, 30, 100, 100);
    // Each top is the one before plus that child's height and the spacing: 30 + 100 + 15 = 145,
    // then 145 + 50 + 15 = 210.
    ExpectBox(w.FromTopLeft(w.kids[1]), 190, 145, 200, 50);
    ExpectBox(w.FromTopLeft(w.kids[2]), 140, 210, 300, 80);

    // The whole column moves to the bottom right: 800 - 10 - (100 + 50 + 80 + 2 * 15) = 530.
    v->SetChildAlignment(Alignment::LowerRight);
    w.Frame();
    ExpectBox(w.FromTopLeft(w.kids[0]), 460, 530, 100, 100);
    ExpectBox(w.FromTopLeft(w.kids[2]), 260, 710, 300, 80);
}

TEST(LayoutGroupTest, HorizontalControlsAndExpandsChildSizes) {
    GroupWorld w;
    auto* h = w.group->gameObject().AddComponent<Engine::HorizontalLayoutGroup>();
    h->SetSpacing(10);
    h->SetPadding(20);
    h->SetControlChildSize(true, true);
    h->SetChildForceExpand(true, false);
    w.Kid({999, 999})->gameObject().AddComponent<Engine::LayoutElement>()->SetPreferredSize(100, 50);
    w.Kid({999, 999})->gameObject().AddComponent<Engine::LayoutElement>()->SetPreferredSize(200, 70);
    w.Frame();
    // 560 inner width: preferred 100 + 200 + spacing 10 leaves 250, shared equally.
    ExpectBox(w.FromTopLeft(w.kids[0]), 20, 20, 225, 50);
    // The first child gets 100 + 125 = 225 and ends at 245, so after the spacing the second starts
    // at 255 with 200 + 125 = 325. Only widths are expanded, so heights stay at the preferred 50
    // and 70.
    ExpectBox(w.FromTopLeft(w.kids[1]), 255, 20, 325, 70);

    // A flexible child takes all the free space when the others are not expanded.
    h->SetChildForceExpand(false, false);
    w.kids[1]->GetComponent<Engine::LayoutElement>()->SetFlexibleSize(1, -1);
    w.Frame();
    ExpectBox(w.FromTopLeft(w.kids[0]), 20, 20, 100, 50);
    // All 250 spare units go to the second child: 200 + 250 = 450.
    ExpectBox(w.FromTopLeft(w.kids[1]), 130, 20, 450, 70);
}

TEST(LayoutGroupTest, InactiveAndIgnoredChildrenAreSkipped) {
    GroupWorld w;
    w.group->gameObject().AddComponent<Engine::VerticalLayoutGroup>()->SetSpacing(10);
    w.Kid({100, 100});
    RectTransform* hidden = w.Kid({100, 100});
    RectTransform* floating = w.Kid({100, 100});
    RectTransform* last = w.Kid({100, 100});
    hidden->gameObject().SetActive(false);
    floating->gameObject().AddComponent<Engine::LayoutElement>()->SetIgnoreLayout(true);
    floating->SetAnchoredPosition({0, 0});
    w.Frame();
    // Only the first child counts before this one: 100 + 10 = 110. Showing the hidden child again
    // adds another 110.
    EXPECT_NEAR(w.FromTopLeft(last).min.y, 110, 1e-3f);
    // The ignored child keeps its own place (the group's centre).
    EXPECT_NEAR(floating->canvasRect().center().y, w.group->canvasRect().center().y, 1e-3f);
    hidden->gameObject().SetActive(true);
    w.Frame();
    EXPECT_NEAR(w.FromTopLeft(last).min.y, 220, 1e-3f);
}

struct GridCase {
    const char* what;
    Engine::GridLayoutGroup::Constraint constraint;
    int count;
    Engine::GridLayoutGroup::Corner corner;
    std::vector<glm::vec2> topLefts;  // of the five children, from the group's top left
};

class GridTest : public ::testing::TestWithParam<GridCase> {};

// With cells of 150 x 100 and spacing of 10 x 20, columns are 160 apart and rows 120, starting at
// the padding (5, 8). The third row is therefore at 8 + 2 * 120 = 248.
TEST_P(GridTest, CellsFillRowByRow) {
    const GridCase& c = GetParam();
    SCOPED_TRACE(c.what);
    GroupWorld w;
    auto* g = w.group->gameObject().AddComponent<Engine::GridLayoutGroup>();
    g->SetCellSize({150, 100}).SetSpacing({10, 20});
    g->SetConstraint(c.constraint, c.count);
    g->SetStartCorner(c.corner);
    g->SetPadding(Engine::Padding{5, 5, 8, 8});
    for (int i = 0; i < 5; ++i) w.Kid({1, 1});
    w.Frame();
    for (size_t i = 0; i < w.kids.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectBox(w.FromTopLeft(w.kids[i]), c.topLefts[i].x, c.topLefts[i].y, 150, 100);
    }
}

using C = Engine::GridLayoutGroup::Constraint;
using K = Engine::GridLayoutGroup::Corner;
// Two rows for five children means three columns, 5 / 2 rounded up, and cells still fill along the
// rows. Flexible stops at three because a fourth would need 4 * 150 + 3 * 10 = 630 units. Another
// start corner mirrors the order inside the block, which itself stays at the group's upper left:
// from the lower left, the first cell is in the last row at 248 and the fifth at 8.
INSTANTIATE_TEST_SUITE_P(
    Grids, GridTest,
    ::testing::Values(
        GridCase{
            "two columns", C::FixedColumnCount, 2, K::UpperLeft, {{5, 8}, {165, 8}, {5, 128}, {165, 128}, {5, 248}}},
        // 590 inner units hold three columns of 150 with 10 between.
        GridCase{"flexible", C::Flexible, 1, K::UpperLeft, {{5, 8}, {165, 8}, {325, 8}, {5, 128}, {165, 128}}},
        GridCase{"two rows", C::FixedRowCount, 2, K::UpperLeft, {{5, 8}, {165, 8}, {325, 8}, {5, 128}, {165, 128}}},
        GridCase{"from the upper right",
                 C::FixedColumnCount,
                 2,
                 K::UpperRight,
                 {{165, 8}, {5, 8}, {165, 128}, {5, 128}, {165, 248}}},
        GridCase{"from the lower left",
                 C::FixedColumnCount,
                 2,
                 K::LowerLeft,
                 {{5, 248}, {165, 248}, {5, 128}, {165, 128}, {5, 8}}}));

TEST(LayoutGroupTest, ContentSizeFitterGrowsWithTheChildren) {
    GroupWorld w;
    w.group->SetAnchorPreset(Engine::AnchorPreset::TopCenter);
    auto* v = w.group->gameObject().AddComponent<Engine::VerticalLayoutGroup>();
    v->SetSpacing(10);
    v->SetPadding(Engine::Padding{0, 0, 20, 30});
    auto* fit = w.group->gameObject().AddComponent<Engine::ContentSizeFitter>();
    fit->SetFit(Engine::ContentSizeFitter::Fit::Unconstrained, Engine::ContentSizeFitter::Fit::PreferredSize);
    w.Kid({100, 100});
    w.Kid({100, 60});
    w.Frame();
    EXPECT_NEAR(w.group->rect().height(), 20 + 100 + 10 + 60 + 30, 1e-3f);
    EXPECT_NEAR(w.group->rect().width(), 600, 1e-3f);
    w.Kid({100, 40});
    w.Frame();
    // The new child adds its own 40 and one more spacing of 10 to the former 220.
    EXPECT_NEAR(w.group->rect().height(), 270, 1e-3f);
    // Still hanging from the top edge.
    EXPECT_NEAR(w.group->canvasRect().max.y, 1920, 1e-3f);
}

TEST(LayoutGroupTest, TextWrapsAtTheWidthItIsGivenBeforeItsHeightIsAsked) {
    if (!Engine::Font::Default(24)) GTEST_SKIP() << "no font installed";
    GroupWorld w;
    auto* v = w.group->gameObject().AddComponent<Engine::VerticalLayoutGroup>();
    // The group has to settle the text's width first, since the number of lines, and so the
    // height, depends on it.
    v->SetControlChildSize(true, true);
    w.group->gameObject().AddComponent<Engine::ContentSizeFitter>()->SetFit(
        Engine::ContentSizeFitter::Fit::Unconstrained, Engine::ContentSizeFitter::Fit::PreferredSize);
    Engine::Text* t = Engine::UiBuilder::CreateText(w.group->transform(), "t",
                                                    "a long sentence that cannot fit on one line of this panel", 48);
    w.Frame();
    // So wide that nothing wraps, which gives the height of one line for whatever font is
    // installed.
    float oneLine = t->PreferredHeightForWidth(1e6f);
    // Makes sure the sentence really is longer than the group is wide; otherwise the height check
    // below would say nothing about wrapping.
    EXPECT_GT(t->preferredWidth(), 600.0f);
    EXPECT_NEAR(t->rectTransform()->rect().width(), 600, 1e-3f);
    EXPECT_GT(t->rectTransform()->rect().height(), 1.5f * oneLine);
    EXPECT_NEAR(w.group->rect().height(), t->rectTransform()->rect().height(), 1e-3f);
}

}  // namespace
