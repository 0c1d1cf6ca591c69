/*
 * Checks how UiBuilder turns JSON into scene objects and how it answers JSON it can't use. One
 * test builds a whole menu, runs a frame, then reads components, laid-out rectangles and a tap's
 * result back from the scene. The error cases expect a null result, a message that points into the
 * document, and a scene with no objects left over. The last tests cover templates, which are built
 * again for each instance, a missing file, and tweens that drive the properties of a built
 * element.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "engine/localization/LocalizedText.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "support/ContentChecks.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using nlohmann::json;

// The checkmark and fill entries are paths that start at the control's own element: "Mark" is a
// direct child of Sound, while "Area/Fill" goes down two levels from Volume. Renaming one of those
// children means changing the path too. Numbers such as the padding, the spacing and the slider's
// range are repeated in the expectations of the test below.
const char* kMenu = R"({
  "name": "Menu", "canvas": {"sortingOrder": 10},
  "children": [
    {"name": "Panel", "rect": {"size": [860, 1000]}, "group": {"alpha": 0.9},
     "image": {"color": "#FFFFFFEE", "radius": 48, "shadow": {"blur": 30}},
     "layout": {"type": "Vertical", "padding": [40, 40, 60, 40], "spacing": 24, "align": "UpperCenter"},
     "children": [
       {"name": "Title", "rect": {"size": [760, 140]}, "text": {"term": "Title", "size": 96, "align": "MiddleCenter"}},
       {"name": "Play", "rect": {"size": [560, 150]}, "image": {"color": "#FF7A59", "radius": 75}, "button": {},
        "children": [{"name": "Label", "rect": {"stretch": 0}, "text": {"text": "PLAY", "size": 64}}]},
       {"name": "Sound", "rect": {"size": [96, 96]}, "image": {"color": [1, 1, 1, 1]},
        "toggle": {"isOn": true, "checkmark": "Mark"},
        "children": [{"name": "Mark", "rect": {"stretch": 16}, "image": {"color": "#33CC77"}}]},
       {"name": "Volume", "rect": {"size": [600, 40]}, "image": {"color": "#DDDDDD"},
        "slider": {"min": 0, "max": 10, "value": 4, "wholeNumbers": true, "fill": "Area/Fill"},
        "children": [{"name": "Area", "rect": {"stretch": 0},
                      "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "size": [0, 0]},
                                    "image": {"color": "#FF9933"}}]}]}
     ]}
  ]})";

TEST(UiBuilderTest, BuildsAScreenFromItsDescription) {
    UiTest::World w({1080, 1920});
    const json menuJson = json::parse(kMenu);
    Engine::ContentErrors errors;
    // No parent is passed, so the menu stands on its own with the canvas from its description.
    Engine::GameObject* menu =
        Engine::UiBuilder::Build(Engine::JsonReader(menuJson, "menu.json"), w.scene, nullptr, errors);
    EXPECT_TRUE(errors.empty()) << errors.Text();
    ASSERT_NE(menu, nullptr);
    // Layout runs with the frame, so the rectangles below can't be read before it.
    w.Frame();
    auto* canvas = menu->GetComponent<Engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder(), 10);
    Engine::GameObject* panel = w.scene.Find("Panel");
    EXPECT_NEAR(panel->GetComponent<Engine::CanvasGroup>()->alpha(), 0.9f, 1e-6f);
    EXPECT_EQ(panel->GetComponent<Engine::Image>()->cornerRadius(), 48);
    EXPECT_TRUE(panel->GetComponent<Engine::Image>()->hasShadow());
    EXPECT_EQ(w.scene.Find("Title")->GetComponent<Engine::LocalizedText>()->term(), "Title");

    // The layout put the title 60 below the panel's top and the button 24 under it.
    Engine::UiRect p = panel->GetComponent<Engine::RectTransform>()->canvasRect();
    Engine::UiRect t = w.scene.Find("Title")->GetComponent<Engine::RectTransform>()->canvasRect();
    Engine::UiRect b = w.scene.Find("Play")->GetComponent<Engine::RectTransform>()->canvasRect();
    // Canvas y runs up, so the upper edge comes first in each subtraction. The 60 is the third
    // padding number.
    EXPECT_NEAR(p.max.y - t.max.y, 60, 1e-3f);
    EXPECT_NEAR(t.min.y - b.max.y, 24, 1e-3f);
    EXPECT_NEAR(b.center().x, p.center().x, 1e-3f);

    // Controls are wired to the children their paths name.
    auto* toggle = w.scene.Find("Sound")->GetComponent<Engine::Toggle>();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->checkmark(), w.scene.Find("Mark")->GetComponent<Engine::Graphic>());
    auto* slider = w.scene.Find("Volume")->GetComponent<Engine::Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    // The value 4 in 0..10 is 0.4 of the 600 wide control, which gives 240 even though Fill is
    // authored with no width.
    EXPECT_NEAR(slider->fillRect()->rect().width(), 240, 1e-3f);

    int clicks = 0;
    w.scene.Find("Play")->GetComponent<Engine::Button>()->onClick.Add([&] { ++clicks; });
    // The Label is stretched over the whole button, so the tap falls on the child and still has to
    // count as a click on its parent.
    w.Tap(w.Screen(b.center()));
    EXPECT_EQ(clicks, 1);
}

// message is the fragment the error must contain besides the file name, mostly the path to the
// faulty field.
struct BadCase {
    const char* what;
    const char* json;
    const char* message;
};

class UiBuilderErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(UiBuilderErrorTest, AMalformedDescriptionNamesThePathAndLeavesNothing) {
    const BadCase& c = GetParam();
    SCOPED_TRACE(c.what);
    UiTest::World w;
    // Taken after the World is set up, so its own objects are part of the baseline.
    size_t before = w.scene.ObjectCount();
    const json j = json::parse(c.json);
    Engine::ContentErrors errors;
    EXPECT_EQ(Engine::UiBuilder::Build(Engine::JsonReader(j, "content/ui/bad.json"), w.scene, &w.root(), errors),
              nullptr);
    EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {"content/ui/bad.json", c.message}));
    w.Frame();
    // Compared after a frame, so a removal that waits for the frame to pass is counted as done.
    EXPECT_EQ(w.scene.ObjectCount(), before);
}

// Array positions in a path count from 0, so the faulty second child appears as /children/1. Each
// document holds a single mistake, since one error line is expected. A slider with min 1 and max 1
// is refused because max has to lie strictly above min, and that error is filed under max. For
// "sise" the message also suggests the closest known field.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiBuilderErrorTest,
    ::testing::Values(
        BadCase{"unknown key", R"({"name": "A", "colour": "#FFF"})", "/colour"},
        BadCase{"deep wrong type",
                R"({"name": "A", "children": [{"name": "B"}, {"name": "C", "image": {"radius": "big"}}]})",
                "/children/1/image/radius"},
        BadCase{"bad enum", R"({"name": "A", "text": {"align": "Centre"}})", "/text/align"},
        BadCase{"missing path", R"({"name": "A", "toggle": {"checkmark": "Nope"}})", "/toggle/checkmark"},
        BadCase{"two graphics", R"({"name": "A", "image": {}, "text": {}})", "at most one"},
        BadCase{"out of range", R"({"name": "A", "group": {"alpha": 2}})",
                "/group/alpha: expected a number in 0..1, found 2"},
        BadCase{"not a slider's range", R"({"name": "A", "slider": {"min": 1, "max": 1}})",
                "/slider/max: expected a number above min (1), found 1"},
        BadCase{"a child in error", R"({"name": "A", "children": [{"name": "B", "rect": {"sise": [1, 1]}}]})",
                "/children/0/rect/sise: expected a known field (did you mean \"size\"?)"}));

// A template is kept as JSON and built at each Instantiate, so two calls give two separate objects
// with the same settings.
TEST(UiBuilderTest, TemplatesLogAndFilesReportInsteadOfThrowing) {
    UiTest::World w;
    Engine::UiBuilder::RegisterTemplate(w.scene, "Badge", json::parse(R"({"name": "Badge", "image": {"radius": 20}})"));
    Engine::GameObject* a = w.scene.Instantiate("Badge", &w.root());
    Engine::GameObject* b = w.scene.Instantiate("Badge", &w.root());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetComponent<Engine::Image>()->cornerRadius(), 20);

    Engine::UiBuilder::RegisterTemplate(w.scene, "Broken", json::parse(R"({"image": {"radius": []}})"), "broken.json");
    // Capture starts after the broken template is registered, so the one error counted here comes
    // from Instantiate, which logs it and returns null.
    Engine::LogCapture log;
    EXPECT_EQ(w.scene.Instantiate("Broken", &w.root()), nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("broken.json: /image/radius: expected a number"));
    Engine::ContentErrors missing;
    // The path is given relative to the content folder, but the error names it with "content/" in
    // front.
    EXPECT_EQ(Engine::UiBuilder::BuildFile("ui/no_such_screen.json", w.scene, nullptr, missing), nullptr);
    EXPECT_TRUE(TorvellaTest::OneErrorLine(missing, {"content/ui/no_such_screen.json"}));
}

// The tweens find their target by the name "Badge", and the alpha one needs the CanvasGroup, so
// both are in place before loading. Tweens without a "from" start at the current value: the
// position goes from 0 to 400.
TEST(UiBuilderTest, InterfacePropertiesCanBeTweened) {
    UiTest::World w({1080, 1920});
    Engine::Image* img = w.Box("Badge", {0, 0}, {100, 100});
    auto* group = img->gameObject().AddComponent<Engine::CanvasGroup>();
    auto& tweens = Engine::TweenSystem::Of(w.scene);
    Engine::ContentErrors errors;
    int loaded = tweens.LoadAuthored(json::parse(R"([
        {"id": "in", "target": "Badge", "property": "anchoredPosition", "to": [0, 400], "duration": 0.5, "ease": "Linear"},
        {"id": "fade", "target": "Badge", "property": "alpha", "to": 0.25, "duration": 0.5, "ease": "Linear"},
        {"id": "ring", "target": "Badge", "property": "fillAmount", "from": 0, "to": 1, "duration": 0.5, "ease": "Linear"}
    ])"),
                                     w.scene, "tweens.json", errors);
    EXPECT_EQ(loaded, 3) << errors.Text();
    img->SetFillMethod(Engine::FillMethod::Radial360);
    w.Frame(15);  // a quarter second
    // Half of the 0.5 seconds has passed, so a linear tween is near 200. One frame moves it by
    // about 13, so the tolerance of 15 allows for being a single frame off.
    EXPECT_NEAR(img->rectTransform()->anchoredPosition().y, 200, 15);
    EXPECT_LT(group->alpha(), 0.9f);
    EXPECT_GT(img->fillAmount(), 0.3f);
    // This makes 45 frames, or 0.75 seconds, so the tweens are past their end and have to rest on
    // their exact targets.
    w.Frame(30);
    EXPECT_NEAR(img->rectTransform()->anchoredPosition().y, 400, 1e-3f);
    EXPECT_NEAR(group->alpha(), 0.25f, 1e-5f);
    EXPECT_NEAR(img->fillAmount(), 1.0f, 1e-5f);
    // And the canvas shows it: the panel's top edge moved up with it.
    EXPECT_GT(w.canvas->vertices()[0].position.y, 960 + 400);
}

}  // namespace
