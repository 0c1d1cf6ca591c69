/*
 * Connects the host side and the game through services, so that neither has to hold the other
 * directly. One link passes run events to the split-test manager, the other passes interstitial
 * limits and the safe-area switch to and from the game manager. Both look up their target on each
 * call and do nothing, or answer false, when it is absent. The rest turns a content file into
 * split-test objects, where one content error discards the whole set.
 */
#include "game/HostLinks.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "host/HostGameLinks.h"
#include "host/InterstitialSplitTest.h"
#include "host/SplitTestComponent.h"
#include "host/SplitTestManager.h"

namespace Zentrova::Torvella {

namespace {

using Gameplay::GameManager;

// The run's counters reach the publisher's split-test manager.
class SplitTestsLink : public Engine::Component, public Gameplay::ISplitTests {
public:
    void OnGameStarted() override {
        // Looked up on each call, so a manager that is registered later is still found and a
        // missing one just drops the event.
        if (SplitTestManager* m = Engine::FindService<SplitTestManager>()) m->OnGameStarted();
    }
    void OnGameFinished(bool levelComplete, float score) override {
        if (SplitTestManager* m = Engine::FindService<SplitTestManager>()) m->OnGameFinished(levelComplete, score);
    }

protected:
    void Awake() override { Engine::Provide<Gameplay::ISplitTests>(*this, this); }
};

// The game manager's values the host side tunes or reads.
class GameManagerLink : public Engine::Component, public IInterstitialLimits, public ISafeAreaOption {
public:
    void SetInterstitialLimits(float minSeconds, int minRuns) override {
        GameManager* gm = GameManager::instance;
        // Without a game manager the limits are dropped, not kept for later. This is why the
        // manager has to exist before the host sets them.
        if (!gm) return;
        gm->interstitialMinTime = minSeconds;
        gm->minRunsForInterstitial = minRuns;
    }
    bool SafeAreaEnabled() const override {
        GameManager* gm = GameManager::instance;
        return gm && gm->enableSafeArea;
    }

protected:
    void Awake() override {
        Engine::Provide<IInterstitialLimits>(*this, this);
        Engine::Provide<ISafeAreaOption>(*this, this);
    }
};

// Reports a key that is not in the known list, so a misspelt optional field such as invokeOnStart
// is not silently taken as its default.
void CheckKeys(const Engine::JsonReader& r, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : r.Members())
        if (std::find(known.begin(), known.end(), key) == known.end()) r.Fail(key, "no such field", "\"" + key + "\"");
}

// The reactions a game split test can run, by name.
SplitTestComponent::Callbacks Reactions(const Engine::JsonReader& list, Engine::GameObject& object) {
    SplitTestComponent::Callbacks calls;
    // The callbacks are stored in a component and may run much later. The weak reference makes
    // them do nothing once the object is gone, where a plain pointer would dangle.
    Engine::Weak<Engine::GameObject> weak(&object);
    for (const Engine::JsonReader& e : list.Elements()) {
        const std::string name = e.AsString();
        // The name is checked while the content is read, so an unknown reaction shows up at build
        // time and not when the event fires.
        if (name != "InterstitialSplitTest") e.FailHere("InterstitialSplitTest");
        calls.push_back([weak] {
            if (Engine::GameObject* o = weak.Get()) o->AddComponent<InterstitialSplitTest>();
        });
    }
    return calls;
}

void BuildGameSplitTests(Engine::Scene& scene, const std::string& file, SplitTestManager* manager) {
    std::vector<Engine::GameObject*> made;
    try {
        const nlohmann::json j = Engine::Content::Load(file);
        const Engine::JsonReader r(j, "content/" + file);
        CheckKeys(r, {"splitTests"});
        for (const Engine::JsonReader& t : r.Array("splitTests")) {
            CheckKeys(t, {"testName", "invokeOnStart", "eventNames", "events"});
            Engine::GameObject* o = scene.CreateObject("SplitTest " + t.String("testName"));
            // Recorded before the remaining fields are read, so an object left half filled by a
            // bad field is also destroyed in the handler below.
            made.push_back(o);
            auto* test = o->AddComponent<SplitTestComponent>();
            // Tests are still built without a manager, but then carry null settings.
            test->settings = manager ? manager->settings : nullptr;
            test->testName = t.String("testName");
            test->invokeOnStart = t.Bool("invokeOnStart", false);
            for (const Engine::JsonReader& e : t.Array("eventNames")) test->eventNames.push_back(e.AsString());
            // Each entry of events is itself a list of reaction names and becomes one callback
            // list. An entry with two names gives one list of two callbacks.
            for (const Engine::JsonReader& e : t.Array("events")) test->events.push_back(Reactions(e, *o));
        }
    } catch (const Engine::ContentError& e) {
        Engine::ContentErrors errors;
        errors.Add(e.what());
        Engine::ContentReport::Of(scene).Tolerated(errors, "the game's split tests do not run");
        // Tests that were read correctly before the error go too, so the scene runs either the
        // full set or none.
        for (Engine::GameObject* o : made) scene.Destroy(o);
    }
}

}  // namespace

void BuildHostLinks(Engine::Scene& scene, const char* splitTestsFile) {
    Engine::GameObject* links = scene.CreateObject("HostLinks");
    links->AddComponent<SplitTestsLink>();
    links->AddComponent<GameManagerLink>();
    // Unlike the links, the tests take their settings from the manager once, here, so it must
    // already be registered as a service at this point.
    BuildGameSplitTests(scene, splitTestsFile, Engine::FindService<SplitTestManager>());
}

}  // namespace Zentrova::Torvella
