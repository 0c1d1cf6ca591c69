/*
 * Checks which element a screen point hits and which pointer events then reach which component.
 * Raycast answers the first question directly; the second goes through simulated input and a
 * frame, with Recorder components writing name:event lines into a shared log. Most tests use
 * TwoPanels, a pair of overlapping panels with ready probe points. Positions are given in canvas
 * units and turned into window points by Screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using Engine::Graphic;
using Engine::Image;
using Engine::RaycastRule;

// A canvas at 1080 x 1920 units on a 540 x 960 window: one window pixel is two units.
struct TwoPanels : UiTest::World {
    // Around the canvas centre (540, 960), back covers x 340 to 740 and front 440 to 840. The
    // probe points follow from that: 690 is in both, 390 only in back and 790 only in front.
    Image* back = Box("back", {0, 0}, {400, 400});
    Image* front = Box("front", {100, 0}, {400, 400});  // overlaps back's right half
    glm::vec2 overlap = Screen({540 + 150, 960});
    glm::vec2 backOnly = Screen({540 - 150, 960});
    glm::vec2 frontOnly = Screen({540 + 250, 960});
    glm::vec2 nothing = Screen({100, 100});
};

TEST(EventSystemTest, TopmostElementWins) {
    TwoPanels w;
    // This test makes no Frame call between its changes and its queries, so Raycast has to answer
    // from the current hierarchy.
    EXPECT_EQ(w.events.Raycast(w.overlap), w.front);  // drawn last
    EXPECT_EQ(w.events.Raycast(w.backOnly), w.back);
    EXPECT_EQ(w.events.Raycast(w.nothing), nullptr);

    // Sibling order decides, and is found without any setter being called.
    w.front->transform().SetSiblingIndex(0);
    EXPECT_EQ(w.events.Raycast(w.overlap), w.back);

    // A child draws over its parent even when the parent came later.
    Image* child = w.Box(w.back->transform(), "child", {0, 0}, {50, 50});
    EXPECT_EQ(w.events.Raycast(w.Screen({540, 960})), child);
}

TEST(EventSystemTest, SortingOrderOfCanvasesDecides) {
    TwoPanels w;
    // A second canvas made later but sorted below the first.
    Engine::Canvas* under = Engine::UiBuilder::CreateCanvas(w.scene, "under", -5);
    // Large enough to cover the whole canvas, so it is what the otherwise empty point hits.
    Image* u = w.Box(under->transform(), "u", {0, 0}, {2000, 3000});
    EXPECT_EQ(w.events.Raycast(w.overlap), w.front);
    EXPECT_EQ(w.events.Raycast(w.nothing), u);
    under->SetSortingOrder(5);
    EXPECT_EQ(w.events.Raycast(w.overlap), u);
}

struct BlockCase {
    const char* what;
    std::function<void(TwoPanels&)> change;
    bool blocksEvents;  // still hit by pointer events
    bool overUi;        // still counts for the tap test
    // False where the change takes the back panel out as well, as a group on the canvas does.
    bool backStillHit = true;
};

class BlockingTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockingTest, WhatStopsTheFrontPanelCatchingThePointer) {
    const BlockCase& c = GetParam();
    SCOPED_TRACE(c.what);
    TwoPanels w;
    // Each case starts with a default group on the front panel, because several changes look it up
    // with GetComponent.
    Engine::CanvasGroup* g = w.front->gameObject().AddComponent<Engine::CanvasGroup>();
    (void)g;
    w.Frame();
    ASSERT_TRUE(w.events.IsPointerOverUI(w.frontOnly));
    c.change(w);
    w.Frame();
    // Only front lies at this point, so nothing behind it can blur the answer. The pointers are
    // compared without reading the object, which matters for the case that destroys the panel.
    EXPECT_EQ(w.events.Raycast(w.frontOnly, RaycastRule::Events) == w.front, c.blocksEvents);
    EXPECT_EQ(w.events.IsPointerOverUI(w.frontOnly), c.overUi);
    // Where the panels overlap, the one behind takes over when the front one lets the pointer through.
    if (!c.blocksEvents) {
        EXPECT_EQ(w.events.Raycast(w.overlap), c.backStillHit ? w.back : nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockingTest,
    ::testing::Values(
        BlockCase{"group does not block",
                  [](TwoPanels& w) { w.front->GetComponent<Engine::CanvasGroup>()->SetBlocksRaycasts(false); }, false,
                  false},
        BlockCase{"group on a parent does not block",
                  [](TwoPanels& w) {
                      // The panel's own group says it blocks, the canvas's group says it does not,
                      // and the no wins. Since the canvas is above both panels, back is lost too.
                      w.front->GetComponent<Engine::CanvasGroup>()->SetBlocksRaycasts(true);
                      w.canvas->gameObject().AddComponent<Engine::CanvasGroup>()->SetBlocksRaycasts(false);
                  },
                  false, false, false},
        BlockCase{"inactive object", [](TwoPanels& w) { w.front->gameObject().SetActive(false); }, false, false},
        BlockCase{"disabled graphic", [](TwoPanels& w) { w.front->SetEnabled(false); }, false, false},
        BlockCase{"not a raycast target", [](TwoPanels& w) { w.front->SetRaycastTarget(false); }, false, false},
        BlockCase{"destroyed", [](TwoPanels& w) { w.scene.Destroy(&w.front->gameObject()); }, false, false},
        // These still catch pointer events but do not count as being under the pointer for the game.
        BlockCase{"group faded out", [](TwoPanels& w) { w.front->GetComponent<Engine::CanvasGroup>()->SetAlpha(0); },
                  true, false},
        BlockCase{"group not interactable",
                  [](TwoPanels& w) { w.front->GetComponent<Engine::CanvasGroup>()->SetInteractable(false); }, true,
                  false},
        // An invisible catcher (colour alpha 0) is a deliberate blocker.
        BlockCase{"transparent colour", [](TwoPanels& w) { w.front->SetAlpha(0); }, true, true},
        BlockCase{"inner group ignores the outer one",
                  [](TwoPanels& w) {
                      w.canvas->gameObject().AddComponent<Engine::CanvasGroup>()->SetBlocksRaycasts(false);
                      // The panel's group stops looking further up, so the canvas group's no has
                      // no effect on it.
                      w.front->GetComponent<Engine::CanvasGroup>()->SetIgnoreParentGroups(true);
                  },
                  true, true}));

TEST(EventSystemTest, HitTestFollowsScaleRotationAndMasks) {
    UiTest::World w({1080, 1920});
    Image* bar = w.Box("bar", {0, 0}, {400, 50});
    bar->transform().SetLocalEulerAngles({0, 0, 90});  // now 50 wide and 400 tall
    // The turned bar covers x 515 to 565 and y 760 to 1160, so 150 up is inside and 150 to the
    // side is not.
    EXPECT_EQ(w.events.Raycast(w.Screen({540, 960 + 150})), bar);
    EXPECT_EQ(w.events.Raycast(w.Screen({540 + 150, 960})), nullptr);
    bar->transform().SetLocalScale({0, 0, 1});  // scaled to nothing: never hit
    EXPECT_EQ(w.events.Raycast(w.Screen({540, 960})), nullptr);

    // A mask clips what is under it: the part of a child outside the viewport is not hit.
    Image* view = w.Box("view", {0, -500}, {200, 200});
    view->gameObject().AddComponent<Engine::RectMask>();
    view->SetRaycastTarget(false);
    // The view covers y 360 to 560 and the item 510 to 710, so only 510 to 560 can be hit: 530 is
    // in that strip, while 610 is on the item but past the mask.
    Image* item = w.Box(view->transform(), "item", {0, 150}, {200, 200});  // top half outside
    EXPECT_EQ(w.events.Raycast(w.Screen({540, 460 + 70})), item);
    EXPECT_EQ(w.events.Raycast(w.Screen({540, 460 + 150})), nullptr);
}

// Writes a line for each pointer event it receives, prefixed with its object's name, so several
// recorders can share one log. The mask given at construction is what pointerEvents reports; an
// event outside it goes on to a handler further up. The log belongs to the test, and only a
// pointer to it is kept here.
class Recorder : public Engine::Component, public Engine::PointerHandler {
public:
    explicit Recorder(std::vector<std::string>* log, unsigned events = 0xFFFFu) : log_(log), events_(events) {}
    unsigned pointerEvents() const override { return events_; }
    void OnPointerEnter(const Engine::PointerEvent&) override { Note("enter"); }
    void OnPointerExit(const Engine::PointerEvent&) override { Note("exit"); }
    void OnPointerDown(const Engine::PointerEvent&) override { Note("down"); }
    void OnPointerUp(const Engine::PointerEvent&) override { Note("up"); }
    void OnPointerClick(const Engine::PointerEvent&) override { Note("click"); }
    void OnInitializeDrag(const Engine::PointerEvent&) override { Note("init"); }
    void OnBeginDrag(const Engine::PointerEvent&) override { Note("begin"); }
    // The delta is cut to a whole number, so the lines stay easy to compare.
    void OnDrag(const Engine::PointerEvent& e) override { Note("drag " + std::to_string(static_cast<int>(e.delta.x))); }
    void OnEndDrag(const Engine::PointerEvent&) override { Note("end"); }

private:
    void Note(const std::string& s) { log_->push_back(gameObject().name() + ":" + s); }
    std::vector<std::string>* log_;
    unsigned events_;
};

using Log = std::vector<std::string>;

TEST(EventSystemTest, PressReleaseClickAndHoverSequence) {
    TwoPanels w;
    Log log;
    w.front->gameObject().AddComponent<Recorder>(&log);
    w.MoveTo(w.frontOnly);
    w.Tap(w.frontOnly);
    w.MoveTo(w.nothing);
    // init follows down at once, before any movement, and up comes before click. The pointer does
    // not move between press and release, so no drag lines appear.
    EXPECT_EQ(log, (Log{"front:enter", "front:down", "front:init", "front:up", "front:click", "front:exit"}));

    // Released somewhere else: no click.
    log.clear();
    w.Press(w.frontOnly);
    // The move and the release arrive in the same frame. The up still goes to the panel that was
    // pressed, although the pointer is now elsewhere.
    w.input->FeedPointer(w.nothing, false);
    w.Frame();
    EXPECT_EQ(std::count(log.begin(), log.end(), "front:click"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "front:up"), 1);

    // Pressed and released within one frame still clicks.
    log.clear();
    w.input->FeedPointer(w.frontOnly, true);
    w.input->FeedPointer(w.frontOnly, false);
    w.Frame();
    EXPECT_EQ(std::count(log.begin(), log.end(), "front:click"), 1);
}

TEST(EventSystemTest, EventsGoToTheNearestHandlerUpTheHierarchy) {
    TwoPanels w;
    Log log;
    // A label over the panel: the panel's handler hears taps on the label.
    Image* label = w.Box(w.front->transform(), "label", {0, 0}, {100, 100});
    // Each recorder takes one kind of event, so a single tap splits: the down stops at the label
    // and the click climbs past it to the panel.
    w.front->gameObject().AddComponent<Recorder>(&log, Engine::kPointerClick);
    label->gameObject().AddComponent<Recorder>(&log, Engine::kPointerDown);
    w.Tap(w.Screen({540 + 100, 960}));
    EXPECT_EQ(log, (Log{"label:down", "front:click"}));
    // A disabled handler is passed over.
    log.clear();
    label->GetComponent<Recorder>()->SetEnabled(false);
    w.Tap(w.Screen({540 + 100, 960}));
    EXPECT_EQ(log, (Log{"front:click"}));
}

TEST(EventSystemTest, DragBeginsPastTheThresholdAndCancelsTheClick) {
    TwoPanels w;
    Log log;
    w.back->gameObject().AddComponent<Recorder>(
        &log, Engine::kPointerBeginDrag | Engine::kPointerDrag | Engine::kPointerEndDrag);
    Image* button = w.Box(w.back->transform(), "button", {-150, 0}, {100, 100});  // clear of the front panel
    button->gameObject().AddComponent<Recorder>(&log,
                                                Engine::kPointerDown | Engine::kPointerUp | Engine::kPointerClick);
    glm::vec2 p = w.Screen({540 - 150, 960});
    w.Press(p);
    w.MoveTo(p + glm::vec2(4, 0));  // under the 10 pixel threshold: nothing yet
    EXPECT_EQ(log, (Log{"button:down"}));
    // This passes the threshold, so in one frame the drag begins on back and the button gets its
    // up early. That is why no click follows the release.
    w.MoveTo(p + glm::vec2(30, 0));
    w.MoveTo(p + glm::vec2(40, 0));
    w.Release(p + glm::vec2(40, 0));
    // Deltas count from the previous position, not from the press: 30 - 4 = 26, then 40 - 30 = 10.
    EXPECT_EQ(log, (Log{"button:down", "back:begin", "button:up", "back:drag 26", "back:drag 10", "back:end"}));
}

TEST(EventSystemTest, TouchesAreSeparatePointers) {
    TwoPanels w;
    Log log;
    w.front->gameObject().AddComponent<Recorder>(&log,
                                                 Engine::kPointerClick | Engine::kPointerEnter | Engine::kPointerExit);
    w.back->gameObject().AddComponent<Recorder>(&log, Engine::kPointerClick);
    using Phase = Engine::Input::Touch::Phase;
    w.input->FeedTouch(1, w.frontOnly, Phase::Began);
    w.input->FeedTouch(2, w.backOnly, Phase::Began);
    w.Frame();
    EXPECT_TRUE(w.events.IsPointerOverUI());
    w.input->FeedTouch(2, w.backOnly, Phase::Ended);
    w.input->FeedTouch(1, w.frontOnly, Phase::Canceled);  // a cancelled touch never clicks
    w.Frame();
    // back takes only clicks, so its enter and exit do not show. Touch 1 ends with an exit and no
    // click, although it never left its panel.
    EXPECT_EQ(log, (Log{"front:enter", "back:click", "front:exit"}));
}

TEST(EventSystemTest, HandlersThatDestroyThemselvesAreSafe) {
    TwoPanels w;
    auto* b = w.front->gameObject().AddComponent<Engine::Button>();
    int clicks = 0;
    // The handler destroys the object that holds the button, and with it the list being run. The
    // second tap finds nothing there, so the count stays at 1.
    b->onClick.Add([&] {
        ++clicks;
        w.scene.Destroy(&w.front->gameObject());
    });
    w.Tap(w.frontOnly);
    w.Tap(w.frontOnly);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w.events.Raycast(w.frontOnly), nullptr);
}

}  // namespace
