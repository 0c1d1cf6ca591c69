/*
 * Checks which vibration requests leave a VibrationManager and how its on/off switch is stored and
 * shown. Most tests attach a platform whose haptics only record the requested kinds; the last one
 * sends requests through a scene to the headless desktop back end instead. The setting holds the
 * opposite of the switch, 1 for off and 0 for on. A manager has read or written it by the end of
 * its first frame, so the tests run a frame before using the manager.
 */
#include "game/audio/VibrationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/DesktopHaptics.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/NullPlatform.h"
#include "game/audio/AndroidHapticFeedbackManager.h"
#include "game/audio/AudioBootstrap.h"
#include "tests/framework/audio/AudioComponentTestSupport.h"

namespace {

using AudioComponentTest::CurrentStore;
using Type = VibrationManager::VibrationType;
using Strings = std::vector<std::string>;

// The platform view: every feedback performed, by kind.
class RecordingView : public Engine::Haptics {
public:
    // Keeps a copy, since a string_view does not own its text and the list is read after the call
    // has returned.
    void Request(std::string_view kind) override { sent.emplace_back(kind); }
    Strings sent;
};

// A platform whose haptic feedback is that view.
struct ViewPlatform : Engine::NullPlatform {
    // Holds the view by reference only, so the view must outlive the platform.
    explicit ViewPlatform(RecordingView& v) : NullPlatform(Engine::MemoryContentSource{}), view(v) {}
    Engine::Haptics& HapticFeedback() override { return view; }
    RecordingView& view;
};

class Vibration : public ::testing::Test {
protected:
    VibrationManager* Make(bool testing) {
        Engine::GameObject* object = scene.CreateObject("VibrationManager");
        auto* manager = object->AddComponent<VibrationManager>();
        manager->useAndroidVibrationForTesting = testing;
        manager->vibrationButton = button;
        manager->vibrationToggle = check;
        return manager;
    }

    // The order of these members matters: the platform takes the view, the scope makes the scene
    // current, and both are ready before the objects are made. Destruction runs the other way
    // round.
    CurrentStore store;
    RecordingView view;
    ViewPlatform platform{view};
    Engine::Scene scene;
    Engine::Scene::CurrentScope context{scene};
    // The comma expression runs Attach as part of construction, between the scene and its objects;
    // the value itself is just true.
    bool attached = (platform.Attach(scene), true);
    Engine::GameObject* button = scene.CreateObject("vibration button");
    Engine::GameObject* check = scene.CreateObject("vibration check", &button->transform());
};

TEST_F(Vibration, DecisionTable) {
    struct Case {
        bool testing;
        bool toggledOff;
        Type type;
        Strings sent;
    };
    const Case cases[] = {
        {false, false, Type::Success, {}},  // no testing flag: never
        {false, false, Type::Heavy, {}},
        {true, false, Type::Null, {}},
        {true, false, Type::Light, {"Light"}},
        {true, false, Type::Success, {"Success"}},  // the same one feedback as Light
        {true, false, Type::SelectionChange, {"SelectionChange"}},
        {true, false, static_cast<Type>(42), {}},
        {true, true, Type::Heavy, {}},  // switched off by the player
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.testing) + " " + std::to_string(c.toggledOff) + " " +
                     std::to_string(static_cast<int>(c.type)));
        // A case without the testing flag stores 1; left in place, that would start the next
        // manager switched off.
        store.Settings().DeleteAll();
        VibrationManager* manager = Make(c.testing);
        scene.Frame(0.02);
        if (c.toggledOff) manager->ToggleActive();
        view.sent.clear();
        manager->Vibrate(c.type);
        EXPECT_EQ(view.sent, c.sent);
        // The first manager stays the instance while it lives, so each must go before the next
        // case makes its own.
        scene.Destroy(&manager->gameObject());
        scene.Frame(0.02);
    }
}

TEST_F(Vibration, WithoutTheTestingFlagTheButtonHidesAndTheSwitchIsStoredOff) {
    VibrationManager* manager = Make(false);
    scene.Frame(0.02);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_FALSE(manager->vibrationsActive);
    EXPECT_EQ(store.Settings().GetInt("vibrationActivatedSaveKey"), 1);
    // Switching on normally gives a sample; without the testing flag not even this call sends one.
    manager->ToggleActive();
    EXPECT_TRUE(view.sent.empty());
}

TEST_F(Vibration, TogglingStoresAtOnceAndSwitchingOnGivesOneSample) {
    VibrationManager* manager = Make(true);
    scene.Frame(0.02);
    EXPECT_TRUE(button->activeSelf());
    EXPECT_TRUE(check->activeSelf());
    // The default of -1 tells a stored 0 apart from a missing key.
    EXPECT_EQ(store.Settings().GetInt("vibrationActivatedSaveKey", -1), 0);

    manager->ToggleActive();
    EXPECT_FALSE(check->activeSelf());
    EXPECT_TRUE(view.sent.empty());
    // Stored as it changed, not only when the manager goes: a crash keeps it.
    EXPECT_EQ(store.Settings().GetInt("vibrationActivatedSaveKey"), 1);

    manager->ToggleActive();
    EXPECT_TRUE(check->activeSelf());
    EXPECT_EQ(view.sent, Strings{"Heavy"});
    EXPECT_EQ(store.Settings().GetInt("vibrationActivatedSaveKey", -1), 0);
}

TEST_F(Vibration, ThePlayersChoiceIsReadBackWhenFeedbackCanBeGiven) {
    // Has to be stored before the manager starts, since it is read by the end of the first frame.
    store.Settings().SetInt("vibrationActivatedSaveKey", 1);
    VibrationManager* manager = Make(true);
    scene.Frame(0.02);
    EXPECT_FALSE(manager->vibrationsActive);
    EXPECT_FALSE(check->activeSelf());
    manager->Vibrate(Type::Light);
    EXPECT_TRUE(view.sent.empty());
}

TEST_F(Vibration, ASecondManagerDoesNotOverwriteTheStoredSwitch) {
    VibrationManager* first = Make(true);
    // On its own a manager without the flag stores 1, as tested above; the 0 read below shows that
    // this one changed nothing, at its start or at its removal.
    VibrationManager* second = Make(false);
    scene.Frame(0.02);
    EXPECT_EQ(VibrationManager::Instance(), first);
    scene.Destroy(&second->gameObject());
    scene.Frame(0.02);
    EXPECT_EQ(store.Settings().GetInt("vibrationActivatedSaveKey", -1), 0);
}

TEST(VibrationRouting, GameplayKindsReachTheDesktopBackEndThroughTheManager) {
    CurrentStore store;
    Zentrova::Torvella::Audio::AudioRuntime::Options options;
    options.openDevice = false;
    options.loadContent = false;
    auto runtime = Zentrova::Torvella::Audio::AudioRuntime::Create(options);
    Engine::DesktopPlatform::Options headless;
    headless.headless = true;
    Engine::DesktopPlatform platform(headless);
    Engine::DesktopHaptics& desktop = platform.haptics();
    EXPECT_FALSE(desktop.ControllersEnabled());

    // No scene yet: nothing is felt.
    Engine::Haptics::Vibrate("Heavy");
    EXPECT_EQ(desktop.RequestCount(), 0u);

    Engine::Scene scene;
    Engine::Scene::CurrentScope context(scene);
    platform.Attach(scene);
    runtime->Attach(scene);
    scene.CreateObject("VibrationManager")->AddComponent<VibrationManager>()->useAndroidVibrationForTesting = true;
    scene.Frame(0.02);

    // Capture starts after the first frame, so the warning count covers only the calls below.
    Engine::LogCapture log;
    // Six calls leave three requests: HeavyImpact arrives as Heavy, Null is dropped without a
    // warning, and Rumble is refused twice but warned about once.
    for (const char* kind : {"Light", "HeavyImpact", "Null", "Success", "Rumble", "Rumble"})
        Engine::Haptics::Vibrate(kind);
    Strings kinds;
    for (const auto& r : desktop.Requests()) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (Strings{"Light", "Heavy", "Success"}));
    EXPECT_LE(desktop.Requests().front().seconds, desktop.Requests().back().seconds);
    EXPECT_FALSE(desktop.Requests().front().rumbled);
    EXPECT_TRUE(log.Contains("Haptics: Success at "));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);  // the unknown kind, once
}

}  // namespace
