/*
 * Drives buttons, toggles and sliders through simulated pointer input and direct calls, then
 * checks their state, their callbacks and the graphics they change. Listeners append to or count
 * in local variables, so one comparison shows both which calls arrived and which were held back.
 * Slider clamping runs as a parameterised suite with one ClampCase for each instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using Engine::Button;
using Engine::Slider;
using Engine::Toggle;

// A world with one button whose handler counts its runs. Member order matters: at is worked out
// from button, so it has to come after it, and the handler must not run before clicks has been set
// to 0.
struct ButtonWorld : UiTest::World {
    Button* button = Engine::UiBuilder::CreateButton(root(), "Play", "PLAY", [this] { ++clicks; });
    int clicks = 0;
    glm::vec2 at = Centre(*button->rectTransform());
};

TEST(ButtonTest, TapRunsTheHandlersOnlyWhenInteractable) {
    ButtonWorld w;
    w.Tap(w.at);
    EXPECT_EQ(w.clicks, 1);

    w.button->SetInteractable(false);
    w.Tap(w.at);
    w.button->Press();
    EXPECT_EQ(w.clicks, 1);

    // A group above that is not interactable turns it off as well.
    w.button->SetInteractable(true);
    auto* g = w.canvas->gameObject().AddComponent<Engine::CanvasGroup>();
    g->SetInteractable(false);
    w.Tap(w.at);
    EXPECT_EQ(w.clicks, 1);
    // The button's own flag is true again by now, so Disabled comes from the group alone.
    EXPECT_EQ(w.button->state(), Engine::Selectable::State::Disabled);
    g->SetInteractable(true);
    w.Tap(w.at);
    EXPECT_EQ(w.clicks, 2);
}

TEST(ButtonTest, HandlerListCanBeReadReplacedAndInvoked) {
    ButtonWorld w;
    std::vector<int> order;
    Engine::ClickEvent& e = w.button->onClick;
    ASSERT_EQ(e.Count(), 1u);
    e.Add([&] { order.push_back(2); });
    e.Add(nullptr);  // empty handlers are not kept
    EXPECT_EQ(e.Count(), 2u);
    e.Invoke();
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(order, std::vector<int>{2});

    // A handler that replaces the whole list mid-call: this call still runs the old list once.
    e.handlers.insert(e.handlers.begin(), [&] {
        // Being first in the list, this swaps the handlers while two old ones are still waiting:
        // the click counter and the one that pushes 2.
        order.push_back(1);
        e.Set([&] { order.push_back(9); });
    });
    order.clear();
    w.Tap(w.at);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(e.Count(), 1u);
    order.clear();
    e.Invoke();
    EXPECT_EQ(order, std::vector<int>{9});
    e.RemoveAll();
    w.Tap(w.at);
    EXPECT_EQ(order, std::vector<int>{9});
}

TEST(ButtonTest, PressTintEasesInAndBack) {
    ButtonWorld w;
    Engine::Graphic* g = w.button->targetGraphic();
    ASSERT_NE(g, nullptr);
    const float pressed = w.button->colors().pressed.r;
    // Press runs a frame of its own, so the state has already changed when it returns, while the
    // tint is still on its way.
    w.Press(w.at);
    EXPECT_EQ(w.button->state(), Engine::Selectable::State::Pressed);
    w.Frame(2);  // part of the 0.1 s fade
    EXPECT_LT(g->tint().r, 1.0f);
    EXPECT_GT(g->tint().r, pressed);
    w.Frame(10);
    EXPECT_FLOAT_EQ(g->tint().r, pressed);
    // Released with the mouse still over it: highlighted, then normal once it leaves.
    w.Release(w.at);
    w.Frame(10);
    EXPECT_FLOAT_EQ(g->tint().r, w.button->colors().highlighted.r);
    w.MoveTo({5, 5});
    w.Frame(10);
    EXPECT_FLOAT_EQ(g->tint().r, 1.0f);
    // The tint runs on real time: a paused game still sees it.
    w.scene.time().SetTimeScale(0);
    w.Press(w.at);
    w.Frame(10);
    EXPECT_FLOAT_EQ(g->tint().r, pressed);
}

TEST(ToggleTest, NotifiesOnlyOnChangeAndNotWhenAskedNotTo) {
    UiTest::World w;
    Toggle* t = Engine::UiBuilder::CreateToggle(w.root(), "Sound", false);
    std::vector<bool> heard;
    t->onValueChanged.Add([&](bool on) { heard.push_back(on); });
    EXPECT_FALSE(t->checkmark()->enabled());

    t->SetIsOn(true);
    t->SetIsOn(true);  // no change, no call
    EXPECT_TRUE(t->checkmark()->enabled());
    // Changes the state and the checkmark without a call. The tap below relies on it: starting
    // from off, it turns the toggle on and gives the second true in heard.
    t->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(t->isOn());
    EXPECT_FALSE(t->checkmark()->enabled());
    w.Tap(w.Centre(*t->rectTransform()));
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));
}

TEST(ToggleTest, GroupKeepsOneOn) {
    UiTest::World w;
    auto* group = Engine::UiBuilder::CreateElement(w.root(), "Tabs")->gameObject().AddComponent<Engine::ToggleGroup>();
    std::vector<Toggle*> tabs;
    std::vector<int> changes(3, 0);
    for (int i = 0; i < 3; ++i) {
        Toggle* t = Engine::UiBuilder::CreateToggle(group->transform(), "Tab" + std::to_string(i), i == 0);
        t->rectTransform()->SetAnchoredPosition({static_cast<float>(i) * 150.0f - 150.0f, 0});
        // The toggle joins the group before its listener is added, so a change made by joining
        // would not be counted.
        t->SetGroup(group);
        t->onValueChanged.Add([&changes, i](bool) { ++changes[i]; });
        tabs.push_back(t);
    }
    w.Frame();
    tabs[2]->SetIsOn(true);
    EXPECT_FALSE(tabs[0]->isOn());
    EXPECT_TRUE(tabs[2]->isOn());
    EXPECT_EQ(group->ActiveToggle(), tabs[2]);
    // The toggle that is pushed off hears of it too: one call for tab 0 going off, one for tab 2
    // going on, none for tab 1.
    EXPECT_EQ(changes, (std::vector<int>{1, 0, 1}));
    // Tapping the one that is on keeps it on.
    w.Tap(w.Centre(*tabs[2]->rectTransform()));
    EXPECT_TRUE(tabs[2]->isOn());
    EXPECT_EQ(changes, (std::vector<int>{1, 0, 1}));
    group->SetAllowSwitchOff(true);
    w.Tap(w.Centre(*tabs[2]->rectTransform()));
    EXPECT_FALSE(group->AnyTogglesOn());
}

// One slider setup: range ends, rounding, the value passed in, then the value and the 0 to 1
// position expected back. The position is (value - min) / (max - min), so 4 on a range from 10 to
// 0 gives (4 - 10) / (0 - 10) = 0.6. An empty range has no such quotient and is expected to give
// 0.
struct ClampCase {
    float min, max;
    bool whole;
    float set, expect, normalized;
};

class SliderClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(SliderClampTest, ValueIsClampedAndRounded) {
    const ClampCase& c = GetParam();
    UiTest::World w;
    Slider* s = Engine::UiBuilder::CreateSlider(w.root(), "s", 0, 1, 0);
    s->SetWholeNumbers(c.whole);
    // The range has to be in place before the value: under the starting range of 0 to 1, a value
    // of 3.6 would be cut to 1.
    s->SetRange(c.min, c.max);
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.expect);
    EXPECT_NEAR(s->normalizedValue(), c.normalized, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Values, SliderClampTest,
                         ::testing::Values(ClampCase{0, 1, false, 0.25f, 0.25f, 0.25f}, ClampCase{0, 1, false, 7, 1, 1},
                                           ClampCase{0, 1, false, -3, 0, 0}, ClampCase{0, 10, true, 3.6f, 4, 0.4f},
                                           ClampCase{0, 10, true, 2.5f, 3, 0.3f},  // halves away from zero
                                           ClampCase{-5, 5, true, -20, -5, 0},
                                           // A reversed range still clamps between its ends.
                                           ClampCase{10, 0, false, 4, 4, 0.6f},
                                           // An empty range reads as the start.
                                           ClampCase{3, 3, false, 9, 3, 0}));

TEST(SliderTest, NotifiesOnChangeIgnoresNotANumberAndMovesItsFill) {
    UiTest::World w({1080, 1920});
    Slider* s = Engine::UiBuilder::CreateSlider(w.root(), "s", 0, 100, 0);
    std::vector<float> heard;
    s->onValueChanged.Add([&](float v) { heard.push_back(v); });
    s->SetValue(40);
    s->SetValue(40);
    s->SetValueWithoutNotify(50);
    Engine::LogCapture log;
    s->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(s->value(), 50);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_EQ(heard, std::vector<float>{40});
    // The fill reaches half way along the 640 unit track.
    w.Frame();
    // 50 of 100 is half, and half of 640 is 320. The next check holds the fill's left edge to the
    // slider's.
    EXPECT_NEAR(s->fillRect()->rect().width(), 320, 1e-3f);
    EXPECT_NEAR(s->fillRect()->canvasRect().min.x, s->rectTransform()->canvasRect().min.x, 1e-3f);
}

TEST(SliderTest, PointerSetsTheValueWhereItPressesAndDrags) {
    UiTest::World w({1080, 1920});
    Slider* s = Engine::UiBuilder::CreateSlider(w.root(), "s", 0, 10, 0);
    s->SetWholeNumbers(true);
    std::vector<float> heard;
    s->onValueChanged.Add([&](float v) { heard.push_back(v); });
    Engine::UiRect track = s->rectTransform()->canvasRect();
    auto at = [&](float fraction) { return w.Screen({track.min.x + track.width() * fraction, track.center().y}); };
    // 0.32 of the range 0 to 10 is 3.2, which rounds to 3; further on, 0.78 gives 7.8 and rounds
    // to 8.
    w.Press(at(0.32f));
    EXPECT_FLOAT_EQ(s->value(), 3);
    w.MoveTo(at(0.78f));
    EXPECT_FLOAT_EQ(s->value(), 8);
    w.MoveTo(at(1.5f));  // past the end
    w.Release(at(1.5f));
    EXPECT_FLOAT_EQ(s->value(), 10);
    // The release at the same spot adds no second 10, since the value did not change.
    EXPECT_EQ(heard, (std::vector<float>{3, 8, 10}));

    // A progress bar does not follow the pointer.
    s->SetInteractable(false);
    // On a slider that follows the pointer this tap would set the value to 1.
    w.Tap(at(0.1f));
    EXPECT_FLOAT_EQ(s->value(), 10);
}

}  // namespace
