/*
 * Runs small scene components in a real scene, one frame at a time, and checks the fields and
 * anchors they leave behind. A test component plays the game: it offers its limits and its
 * safe-area option as services, which the split-test and canvas tests depend on. The analytics
 * test sends its events over the shared event bus instead, and the rotation test needs only a
 * parent and a child.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/platform/Input.h"
#include "engine/storage/Storage.h"
#include "engine/ui/RectTransform.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "host/AnalyticsTracker.h"
#include "host/HostGameLinks.h"
#include "host/InterstitialSplitTest.h"
#include "host/LockRotation.h"
#include "host/SetCanvasBounds.h"

namespace {

namespace Events = Zentrova::Framework::Events;
using Events::EventNames;
constexpr double kFrame = 1.0 / 60.0;

// The game's side of the host links, as a test sets it.
class GameValues : public Engine::Component, public IInterstitialLimits, public ISafeAreaOption {
public:
    float minSeconds = 0;
    int minRuns = 0;
    bool safeArea = true;
    void SetInterstitialLimits(float s, int r) override {
        minSeconds = s;
        minRuns = r;
    }
    bool SafeAreaEnabled() const override { return safeArea; }

protected:
    // Each interface is offered under its own type, so a lookup by either one reaches this same
    // component.
    void Awake() override {
        Engine::Provide<IInterstitialLimits>(*this, this);
        Engine::Provide<ISafeAreaOption>(*this, this);
    }
};

TEST(InterstitialSplitTestTest, WaitsForTheGameThenSetsItsLimitsOnce) {
    Engine::Scene scene;
    Engine::Scene::CurrentScope current(scene);
    auto* reaction = scene.CreateObject("Reaction")->AddComponent<InterstitialSplitTest>();
    // Nobody offers the limits during these five frames, so the component has to keep waiting; a
    // single frame after the game appears must then be enough.
    for (int i = 0; i < 5; ++i) scene.Frame(kFrame);
    EXPECT_FALSE(reaction->applied());
    auto* game = scene.CreateObject("Game")->AddComponent<GameValues>();
    scene.Frame(kFrame);
    EXPECT_TRUE(reaction->applied());
    EXPECT_FLOAT_EQ(game->minSeconds, 30.0f);
    EXPECT_EQ(game->minRuns, 3);
}

TEST(SetCanvasBoundsTest, FitsThePanelToTheWholeScreenWhenTheOptionIsOn) {
    for (bool on : {false, true}) {
        Engine::Scene scene;
        Engine::Scene::CurrentScope current(scene);
        scene.AddSystem<Engine::Input>()->SetScreenSize({540, 960}, {540, 960});
        scene.CreateObject("Game")->AddComponent<GameValues>()->safeArea = on;
        Engine::GameObject* panel = scene.CreateObject("Panel");
        auto* rect = panel->AddComponent<Engine::RectTransform>();
        // Quarter anchors differ from both 0 and 1, so a panel left alone can be told from one
        // that was stretched.
        rect->SetAnchors({0.25f, 0.25f}, {0.75f, 0.75f});
        auto* bounds = panel->AddComponent<SetCanvasBounds>();
        bounds->panel = rect;
        scene.Frame(kFrame);
        EXPECT_EQ(bounds->lastSafeArea, on ? glm::vec4(0, 0, 540, 960) : glm::vec4(0.0f));
        EXPECT_EQ(rect->anchorMin(), on ? glm::vec2(0.0f) : glm::vec2(0.25f));
        EXPECT_EQ(rect->anchorMax(), on ? glm::vec2(1.0f) : glm::vec2(0.75f));
        int shown = 0;
        bounds->showMore = [&] { ++shown; };
        bounds->onClick();
        EXPECT_EQ(shown, 1);
    }
}

TEST(LockRotationTest, KeepsTheWorldRotationItWasMadeWith) {
    Engine::Scene scene;
    Engine::GameObject* parent = scene.CreateObject("Parent");
    Engine::GameObject* child = scene.CreateObject("Child", &parent->transform());
    child->transform().SetEulerAngles({0, 30, 0});
    // The parent is still unrotated here, so the child's 30 degrees about y are its world rotation
    // too.
    const glm::quat made = child->transform().rotation();
    child->AddComponent<LockRotation>();
    parent->transform().SetEulerAngles({40, 90, 10});
    scene.Frame(kFrame);
    const glm::quat now = child->transform().rotation();
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
    // hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(now, made)), 1.0f, 1e-5f);
}

TEST(AnalyticsTrackerTest, CountsTheRunsCoinsAndStartsAgainAtDeath) {
    Engine::Scene scene;
    Engine::Scene::CurrentScope current(scene);
    auto* tracker = scene.CreateObject("Tracker")->AddComponent<AnalyticsTracker>();
    scene.Frame(kFrame);
    auto& bus = Events::GameEventManager::Instance();
    bus.Notify(EventNames::OnCurrencyPickup, {3});
    bus.Notify(EventNames::OnCurrencyPickup, {2});
    // A payload that is no number must add nothing: the total stays at 3 + 2 = 5.
    bus.Notify(EventNames::OnCurrencyPickup, {"not a number"});
    EXPECT_EQ(tracker->currencyCollectedInRun, 5);
    bus.Notify(EventNames::OnDeath);
    EXPECT_EQ(tracker->currencyCollectedInRun, 0);
}

}  // namespace
