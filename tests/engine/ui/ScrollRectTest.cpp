/*
 * Checks scrolling in two layers. The math cases call ScrollRect's static functions with plain
 * numbers, for rubber banding, damping, slowing down and page choice. The ScrollRectTest cases
 * build a ListWorld, move its content through setters or pointer events, then step frames and read
 * the position back. Some compare that live result with the static functions, so formula and
 * component have to agree. Content y is 0 at the top of the list and grows toward its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using Engine::ScrollRect;

TEST(ScrollMathTest, RubberBandGivesLessTheFurtherItIsPulled) {
    const float view = 1000;
    // Both values carry from one pull to the next, so the pulls have to stay in rising order.
    // lastStep starts huge so that the first comparison passes.
    float last = 0, lastStep = 1e9f;
    for (float pull : {50.0f, 200.0f, 800.0f, 5000.0f, 1e6f}) {
        float moved = ScrollRect::RubberDelta(pull, view);
        EXPECT_GT(moved, last);
        EXPECT_LT(moved, pull);
        EXPECT_LT(moved, view);
        EXPECT_FLOAT_EQ(ScrollRect::RubberDelta(-pull, view), -moved);
        float step = (moved - last);
        EXPECT_LT(step / pull, lastStep);
        lastStep = step / pull;
        last = moved;
    }
    EXPECT_EQ(ScrollRect::RubberDelta(0, view), 0);
    EXPECT_EQ(ScrollRect::RubberDelta(100, 0), 0);  // no view: nothing moves
}

TEST(ScrollMathTest, SmoothDampSettlesWithoutOvershoot) {
    for (float start : {-300.0f, 40.0f, 2500.0f}) {
        float x = start, v = 0;
        float prevGap = std::abs(start);
        for (int i = 0; i < 60; ++i) {
            x = ScrollRect::SmoothDamp(x, 0, v, 0.1f, 1.0f / 60.0f);
            EXPECT_LE(std::abs(x), prevGap + 1e-4f);
            EXPECT_GE(x * start, -1e-4f) << "crossed the target";
            prevGap = std::abs(x);
        }
        // Sixty steps make one second, ten times the smoothing time of 0.1. From 2500 at most
        // 25.01 may be left.
        EXPECT_LT(std::abs(x), 0.01f * std::abs(start) + 0.01f);
    }
}

TEST(ScrollMathTest, DecelerationAndGlideDistance) {
    const float rate = 0.135f;
    // The rate is the share of speed left after one second, so half a second leaves its square
    // root: 1000 * 0.3674 is about 367.
    EXPECT_NEAR(ScrollRect::Decelerate(1000, rate, 1.0f), 135, 1e-3f);
    EXPECT_NEAR(ScrollRect::Decelerate(1000, rate, 0.5f), 1000 * std::sqrt(rate), 1e-2f);
    // v0 / -ln(rate): about half the starting speed at the default rate.
    EXPECT_NEAR(ScrollRect::GlideDistance(1500, rate), 1500 / 2.00248f, 0.05f);
    EXPECT_LT(ScrollRect::GlideDistance(-1500, rate), 0);
    // At rate 0 the speed is gone at once; at rate 1 it is never lost, so the distance has no
    // limit.
    EXPECT_EQ(ScrollRect::GlideDistance(1500, 0), 0);
    EXPECT_TRUE(std::isinf(ScrollRect::GlideDistance(10, 1)));
}

// position is the content's x, and a negative velocity moves toward later pages. maxPages caps how
// many pages one fling may pass, with -1 for no cap; page is the expected index.
struct PageCase {
    const char* what;
    float position, velocity;
    int maxPages;
    int page;
};

class NearestPageTest : public ::testing::TestWithParam<PageCase> {};

// Pages at content x 0, -1000, -2000, -3000 (the content moves left to show later pages).
TEST_P(NearestPageTest, PicksWhereTheGlideWouldRest) {
    const PageCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const std::vector<float> pages = {0, -1000, -2000, -3000};
    EXPECT_EQ(ScrollRect::NearestPage(pages, c.position, c.velocity, 0.135f, c.maxPages), c.page);
}

// With the rate 0.135 the fling back rests near -1400 + 1248 = -152, so page 0. The hard fling
// aims near -4594, beyond the last page, and is held to page 3, or to page 1 when only one page
// may be passed.
INSTANTIATE_TEST_SUITE_P(Pages, NearestPageTest,
                         ::testing::Values(PageCase{"at rest, nearer page 1", -1400, 0, -1, 1},
                                           PageCase{"at rest, nearer page 2", -1600, 0, -1, 2},
                                           PageCase{"half way: the first of equals", -1500, 0, -1, 1},
                                           // -1400 + (-2000 / 2.0025) comes to rest near -2399.
                                           PageCase{"fling toward later pages", -1400, -2000, -1, 2},
                                           PageCase{"fling back", -1400, 2500, -1, 0},
                                           PageCase{"a hard fling goes one page only", -100, -9000, 1, 1},
                                           PageCase{"a hard fling without a limit", -100, -9000, -1, 3},
                                           PageCase{"beyond the ends", 700, 0, -1, 0}));

// With no page to choose from the result is -1, which must not be used as an index.
TEST(ScrollMathTest, NearestPageWithoutPages) {
    EXPECT_EQ(ScrollRect::NearestPage({}, 0, 0), -1);
}

// A vertical list: a viewport of 800 x 1000 at the centre of a 1080 x 1920 canvas.
struct ListWorld : UiTest::World {
    ScrollRect* scroll = Engine::UiBuilder::CreateScrollView(root(), "List", true);
    std::vector<Engine::Button*> items;
    int clicks = 0;
    explicit ListWorld(int count) : World({1080, 1920}) {
        for (int i = 0; i < count; ++i) {
            // The click handler captures this, so a ListWorld has to stay where it was built.
            Engine::Button* b =
                Engine::UiBuilder::CreateButton(scroll->content()->transform(), "Item", "", [this] { ++clicks; });
            b->rectTransform()->SetSizeDelta({800, 100});
            items.push_back(b);
        }
        Frame();
    }
    float y() const { return scroll->contentPosition().y; }
    glm::vec2 viewCentre() { return Screen({540, 960}); }
};

TEST(ScrollRectTest, ContentFitsItsItemsAndNormalizedPositionRoundTrips) {
    ListWorld w(10);
    // Ten items of 100 and nine gaps of 16 make 1144. Less the view of 1000, that leaves 144 to
    // scroll.
    EXPECT_NEAR(w.scroll->content()->rect().height(), 10 * 100 + 9 * 16, 1e-3f);
    EXPECT_NEAR(w.scroll->normalizedPosition().y, 1, 1e-4f);  // the top is showing
    w.scroll->SetNormalizedPosition({0, 0});
    EXPECT_NEAR(w.y(), 144, 1e-3f);
    // Normalized y falls from 1 at the top to 0 at the end, so 0.25 gives (1 - 0.25) * 144 = 108.
    w.scroll->SetNormalizedPosition({0, 0.25f});
    EXPECT_NEAR(w.y(), 108, 1e-3f);
    EXPECT_NEAR(w.scroll->normalizedPosition().y, 0.25f, 1e-4f);
}

TEST(ScrollRectTest, ElasticContentSpringsBackAfterBeingPulledPastItsEnd) {
    ListWorld w(10);
    w.scroll->SetContentPosition({0, -200});  // pulled down past the top
    w.Frame(3);
    // Eased back, not snapped: after three frames it is on its way.
    EXPECT_GT(w.y(), -200);
    EXPECT_LT(w.y(), -20);
    float prev = w.y();
    for (int i = 0; i < 60; ++i) {
        w.Frame();
        EXPECT_GE(w.y(), prev - 1e-4f);
        EXPECT_LE(w.y(), 1e-4f) << "overshot the end";
        prev = w.y();
    }
    EXPECT_NEAR(w.y(), 0, 0.5f);
    // Exactly 0: the spring has to come to rest, not creep ever closer.
    EXPECT_EQ(w.scroll->velocity().y, 0);

    // Clamped content never leaves its bounds.
    w.scroll->SetMovementType(ScrollRect::Movement::Clamped);
    w.scroll->SetContentPosition({0, 500});
    w.Frame();
    EXPECT_NEAR(w.y(), 144, 1e-3f);
}

TEST(ScrollRectTest, AFlingGlidesAndSlowsDown) {
    ListWorld w(40);  // 4624 units of content: room to glide
    w.scroll->SetVelocity({0, 1000});
    w.Frame(60);
    EXPECT_NEAR(w.scroll->velocity().y, 135, 8);
    w.Frame(60 * 5);
    EXPECT_EQ(w.scroll->velocity().y, 0);
    // 1000 / 2.00248 is about 499, well inside the 3624 units this list can scroll, so neither end
    // cuts the glide short.
    EXPECT_NEAR(w.y(), ScrollRect::GlideDistance(1000, 0.135f), 1.0f);

    // Without inertia a fling stops at once.
    w.scroll->SetInertia(false);
    w.scroll->SetVelocity({0, 1000});
    float here = w.y();
    w.Frame(10);
    EXPECT_EQ(w.y(), here);
}

TEST(ScrollRectTest, DraggingMovesTheContentAndDoesNotClickTheItemUnderIt) {
    ListWorld w(40);
    glm::vec2 start = w.viewCentre();
    w.Press(start);
    for (int i = 1; i <= 10; ++i) w.MoveTo(start + glm::vec2(0, -30.0f * static_cast<float>(i)));  // up the screen
    // The full 300 counts from the press, so no distance is lost before the drag starts.
    EXPECT_NEAR(w.y(), 300, 1e-3f);
    EXPECT_TRUE(w.scroll->dragging());
    EXPECT_GT(w.scroll->velocity().y, 500);  // following the finger
    w.Release(start + glm::vec2(0, -300));
    EXPECT_EQ(w.clicks, 0);
    float released = w.y();
    w.Frame(30);
    EXPECT_GT(w.y(), released + 50);  // keeps gliding

    // A tap that does not move is a click on the item.
    w.scroll->StopMovement();
    w.Tap(w.viewCentre());
    EXPECT_EQ(w.clicks, 1);
}

TEST(ScrollRectTest, PullingPastTheTopStretchesLessThanThePointerMoves) {
    ListWorld w(10);
    glm::vec2 start = w.viewCentre();
    w.Press(start);
    w.MoveTo(start + glm::vec2(0, 20));
    w.MoveTo(start + glm::vec2(0, 400));  // down the screen: past the top by 400
    EXPECT_LT(w.y(), -100);
    EXPECT_GT(w.y(), -400 + 100);
    // Resistance applies to the whole 400 since the press, not to each move on its own. The 1000
    // is the viewport's height.
    EXPECT_NEAR(w.y(), -ScrollRect::RubberDelta(400, 1000), 1e-2f);
    w.Release(start + glm::vec2(0, 400));
    w.Frame(60);
    EXPECT_NEAR(w.y(), 0, 0.5f);
}

}  // namespace
