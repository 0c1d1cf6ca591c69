/*
 * Turns the boot's JSON document into live scene objects. BuildBoot first makes the split-test
 * manager, the tracker and the controller, so these are there whatever the document holds, then
 * reads it section by section and wires the overlay's parts by path. The helpers report a bad
 * value through the reader's Fail, which leaves by exception, and the last catch takes the overlay
 * down again. Order matters: the boot's split test copies the settings that the manager loaded
 * just before.
 */
#include "host/BootSetup.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "host/AnalyticsTracker.h"
#include "host/FadeOut.h"
#include "host/PreloadBar.h"
#include "host/PreloadController.h"
#include "host/SplitTestComponent.h"
#include "host/SplitTestManager.h"

namespace {

using Engine::JsonReader;

// Refuses a key outside the known ones, so a misspelt field is reported instead of quietly leaving
// its default in force.
void CheckKeys(const JsonReader& r, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : r.Members())
        if (std::find(known.begin(), known.end(), key) == known.end()) r.Fail(key, "no such field", "\"" + key + "\"");
}

float NonNegative(const JsonReader& r, std::string_view key, float def) {
    const float v = r.Float(key, def);
    // Written as a negated comparison so that NaN, for which v >= 0 is false, is refused along
    // with negative values; 0 passes.
    if (!(v >= 0)) r.Fail(key, "0 or more seconds", JsonReader::Describe(r.json()[std::string(key)]));
    return v;
}

// Each present value is handed in as the default, so an absent key keeps what the controller
// already has. Fields are set as they are read: those before a bad one stay set.
void ReadController(const JsonReader& r, PreloadController& c) {
    CheckKeys(r, {"minimumLoadTime", "firstStartupLoadTime", "PlayAnimationsOnExit", "maximumLoadTime",
                  "maximumActivationTime"});
    c.minimumLoadTime = NonNegative(r, "minimumLoadTime", c.minimumLoadTime);
    c.firstStartupLoadTime = NonNegative(r, "firstStartupLoadTime", c.firstStartupLoadTime);
    c.PlayAnimationsOnExit = r.Bool("PlayAnimationsOnExit", c.PlayAnimationsOnExit);
    c.maximumLoadTime = NonNegative(r, "maximumLoadTime", c.maximumLoadTime);
    c.maximumActivationTime = NonNegative(r, "maximumActivationTime", c.maximumActivationTime);
}

// The reactions a boot split test can run, by name.
SplitTestComponent::Callbacks Reactions(const JsonReader& list, PreloadController& c) {
    SplitTestComponent::Callbacks calls;
    // The callbacks outlive this call, so they hold the controller weakly and do nothing once it
    // is gone.
    Engine::Weak<PreloadController> weak(&c);
    for (const JsonReader& e : list.Elements()) {
        const std::string name = e.AsString();
        if (name == "StartWithLoadingScreen")
            calls.push_back([weak] {
                if (PreloadController* p = weak.Get()) p->StartWithLoadingScreen();
            });
        else if (name == "StartWithoutLoadingScreen")
            calls.push_back([weak] {
                if (PreloadController* p = weak.Get()) p->StartWithoutLoadingScreen();
            });
        else
            e.FailHere("StartWithLoadingScreen or StartWithoutLoadingScreen");
    }
    return calls;
}

// In "events" each element is itself a list of reaction names: [["StartWithLoadingScreen"],
// ["StartWithoutLoadingScreen"]] gives two callback lists of one call each.
void ReadSplitTest(const JsonReader& r, SplitTestComponent& t, PreloadController& c) {
    CheckKeys(r, {"testName", "eventNames", "events"});
    t.testName = r.String("testName");
    for (const JsonReader& e : r.Array("eventNames")) t.eventNames.push_back(e.AsString());
    for (const JsonReader& e : r.Array("events")) t.events.push_back(Reactions(e, c));
}

// "Overlay/Content/Title" below the layout's root.
Engine::GameObject* Find(const JsonReader& paths, std::string_view key, Engine::GameObject& root) {
    const std::string path = paths.String(key);
    Engine::Transform* t = &root.transform();
    // One path segment per turn. For "Overlay/Content/Title" start goes 0, 8, 16; at 16 no slash
    // is left, so the rest, "Title", is looked up and the loop breaks. A segment that is not found
    // makes t null, which ends the loop too.
    for (size_t start = 0; t;) {
        const size_t slash = path.find('/', start);
        t = t->Find(
            std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!t) paths.Fail(key, "the path of an element of the layout", "\"" + path + "\", which is not there");
    return &t->gameObject();
}

// Does not give null: a missing element fails in Find, an element without a C fails here, each
// with its own message.
template <class C>
C* FindWith(const JsonReader& paths, std::string_view key, Engine::GameObject& root, std::string_view what) {
    C* c = Find(paths, key, root)->GetComponent<C>();
    if (!c) paths.Fail(key, "the path of " + std::string(what), "\"" + paths.String(key) + "\", which has none");
    return c;
}

}  // namespace

BootObjects BuildBoot(Engine::Scene& scene, std::function<std::string(const std::string&)> words,
                      const std::string& file) {
    BootObjects made;
    Engine::GameObject* host = scene.CreateObject("SplitTests");
    made.splitTests = host->AddComponent<SplitTestManager>();
    host->AddComponent<AnalyticsTracker>();
    Engine::GameObject* boot = scene.CreateObject("Boot");
    made.controller = boot->AddComponent<PreloadController>();

    nlohmann::json document;
    // A document that cannot be loaded ends the build here with the bare controller and manager;
    // no overlay exists yet, so there is nothing to undo.
    try {
        document = Engine::Content::Load(file);
    } catch (const Engine::ContentError& e) {
        Engine::ContentReport::Of(scene).Tolerated(e, "the game starts without the loading screen");
        return made;
    }
    const JsonReader r(document, "content/" + file);
    Engine::GameObject* overlayRoot = nullptr;
    try {
        CheckKeys(r, {"PreloadController", "FadeOut", "splitTests", "splitTest", "paths", "layout"});
        if (auto c = r.OptionalChild("PreloadController")) ReadController(*c, *made.controller);
        if (r.Has("splitTests")) {
            Engine::ContentErrors tests;
            // Trouble in the tests' own file is gathered in this list and reported here, so the
            // loading screen can still be built.
            made.splitTests->settings = SplitTestSettings::LoadFile(r.String("splitTests"), tests);
            Engine::ContentReport::Of(scene).Tolerated(tests, "no split tests run");
        }
        if (auto t = r.OptionalChild("splitTest")) {
            auto* test = boot->AddComponent<SplitTestComponent>();
            test->settings = made.splitTests->settings;
            ReadSplitTest(*t, *test, *made.controller);
            made.controller->splitTest = test;
        }
        if (r.Has("layout")) {
            Engine::ContentErrors layout;
            overlayRoot = Engine::UiBuilder::Build(r.Child("layout"), scene, nullptr, layout);
            // A layout that gives no root becomes an exception, so it takes the same way out as a
            // bad field.
            if (!overlayRoot) throw Engine::ContentError(layout.Text());
            const JsonReader paths = r.Child("paths");
            CheckKeys(paths, {"overlay", "group", "title", "loading", "bar"});
            auto* fade = overlayRoot->AddComponent<FadeOut>();
            if (auto f = r.OptionalChild("FadeOut")) {
                CheckKeys(*f, {"doOnStartup", "fadeSpeed"});
                fade->doOnStartup = f->Bool("doOnStartup", fade->doOnStartup);
                fade->fadeSpeed = f->Float("fadeSpeed", fade->fadeSpeed);
                if (!(fade->fadeSpeed > 0)) f->Fail("fadeSpeed", "a speed above 0", std::to_string(fade->fadeSpeed));
            }
            fade->overlay = FindWith<Engine::Image>(paths, "overlay", *overlayRoot, "an image");
            // The group is the one optional path; the other four must name an element with the
            // right component.
            if (paths.Has("group"))
                fade->overlayGroup = FindWith<Engine::CanvasGroup>(paths, "group", *overlayRoot, "a group");
            fade->TabletitleTXT = FindWith<Engine::Text>(paths, "title", *overlayRoot, "a text");
            fade->LoTxt = FindWith<Engine::Text>(paths, "loading", *overlayRoot, "a text");
            auto* slider = FindWith<Engine::Slider>(paths, "bar", *overlayRoot, "a slider");
            slider->gameObject().AddComponent<PreloadBar>()->slider = slider;
            fade->words = std::move(words);
            fade->ApplyWords();
            made.overlay = fade;
        }
    } catch (const Engine::ContentError& e) {
        Engine::ContentReport::Of(scene).Tolerated(e, "the game starts without the loading screen");
        // Wiring can fail halfway, so the whole layout goes, not just the part that failed. A
        // split test already linked to the controller goes with it, and both pointers are cleared
        // so that the caller sees a boot without them.
        if (overlayRoot) scene.Destroy(overlayRoot);
        if (auto* test = made.controller->splitTest.Get()) scene.Destroy(test);
        made.controller->splitTest = nullptr;
        made.overlay = nullptr;
    }
    return made;
}
