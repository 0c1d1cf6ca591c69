/*
 * Checks the small components that turn button presses, toggle changes and bus events into sound
 * requests, which RecordingSounds gathers as text lines. The button and toggles are called
 * directly and answer at once, without a frame. The event trigger works through the one shared
 * bus: it subscribes on its first frame under the name it has by then, and leaves when its object
 * is destroyed, so names are set before scene.Frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "framework/audio/AudioPlayTrigger.h"
#include "framework/audio/AudioStatEventTrigger.h"
#include "framework/audio/AudioToggleTrigger.h"
#include "framework/audio/PlayAudioToggle.h"
#include "framework/events/GameEventManager.h"
#include "tests/framework/audio/AudioComponentTestSupport.h"

namespace {

using AudioComponentTest::RecordingSounds;
using Strings = std::vector<std::string>;
using namespace Zentrova::Framework;

TEST(AudioTriggers, ButtonsAndTogglesPlayTheirSounds) {
    Engine::Scene scene;
    RecordingSounds sounds;
    Engine::GameObject* ui = scene.CreateObject("ui");
    auto* button = ui->AddComponent<AudioPlayTrigger>();
    button->audioID = "menuSwoosh";
    auto* toggle = ui->AddComponent<AudioToggleTrigger>();
    auto* leaving = ui->AddComponent<PlayAudioToggle>();
    leaving->soundNameOn = "On";
    leaving->soundNameOff = "Off";

    // The button starts its sound from its own pitch.
    button->PlaySound();
    EXPECT_EQ(sounds.calls, (Strings{"reset:menuSwoosh", "play:menuSwoosh"}));

    sounds.calls.clear();
    toggle->PlaySound(true);
    toggle->PlaySound(false);
    EXPECT_EQ(sounds.calls, (Strings{"play:ToggleOn", "play:ToggleOff"}));

    // Named after the state being left: turning on plays the "off" sound.
    sounds.calls.clear();
    leaving->PlayToggleSound(true);
    leaving->PlayToggleSound(false);
    EXPECT_EQ(sounds.calls, (Strings{"play:Off", "play:On"}));
}

TEST(AudioTriggers, StatEventPlaysAGainOrALossFromItsFirstFrameUntilDestroyed) {
    Engine::Scene scene;
    RecordingSounds sounds;
    auto& bus = Events::GameEventManager::Instance();
    Engine::GameObject* counter = scene.CreateObject("coin counter");
    // Left with its defaults: it listens to UpdateCurrency and plays CurrencyReward or
    // CurrencyRemove.
    auto* trigger = counter->AddComponent<AudioStatEventTrigger>();
    auto* custom = counter->AddComponent<AudioStatEventTrigger>();
    custom->statEventName = "OnChallengeBar";
    custom->positiveSound = "ChallengeBarIncrease";
    custom->negativeSound = "ChallengeBarDecrease";

    bus.Notify("UpdateCurrency", {5});
    EXPECT_TRUE(sounds.calls.empty()) << "subscribed before its first frame";

    scene.Frame(0.02);
    struct Case {
        const char* event;
        Events::GameEventArgs args;
        Strings played;
    };
    // The sign of the first argument picks the sound; 492876847 in second place has no effect.
    // OnCurrencyPickup has no trigger here and stays silent.
    const Case cases[] = {
        {"UpdateCurrency", {75, 492876847}, {"play:CurrencyReward"}},
        {"UpdateCurrency", {-40}, {"play:CurrencyRemove"}},
        {"UpdateCurrency", {0}, {}},  // a run without coins makes no sound
        {"OnChallengeBar", {1}, {"play:ChallengeBarIncrease"}},
        {"OnChallengeBar", {-1}, {"play:ChallengeBarDecrease"}},
        {"OnCurrencyPickup", {1}, {}},
    };
    for (const Case& c : cases) {
        sounds.calls.clear();
        bus.Notify(c.event, c.args);
        EXPECT_EQ(sounds.calls, c.played) << c.event << " " << c.args.ArgsToString();
    }
    // ChooseSound itself counts 0 as a loss, so the silence for {0} comes from the event handling,
    // not from here.
    EXPECT_EQ(trigger->ChooseSound(0), "CurrencyRemove");

    scene.Destroy(counter);
    scene.Frame(0.02);
    sounds.calls.clear();
    bus.Notify("UpdateCurrency", {5});
    EXPECT_TRUE(sounds.calls.empty());
}

TEST(AudioTriggers, StatEventWithoutAnIntegerIsLoggedAndOtherSubscribersStillHearIt) {
    Engine::Scene scene;
    RecordingSounds sounds;
    auto& bus = Events::GameEventManager::Instance();
    Engine::GameObject* object = scene.CreateObject("trigger");
    object->AddComponent<AudioStatEventTrigger>()->statEventName = "AudioTriggerBadArgs";
    int later = 0;
    struct Listener {
        int* count;
        void On() { ++*count; }
    } listener{&later};
    scene.Frame(0.02);
    // Joins after the frame that subscribed the trigger, so it shows whether the trigger's error
    // keeps the bus from reaching a later subscriber.
    bus.Subscribe("AudioTriggerBadArgs", Events::Handler::Of(&listener, &Listener::On));

    Engine::LogCapture log;
    // A float is not converted to an integer, and a missing argument is treated alike: one warning
    // per Notify, two in all.
    EXPECT_NO_THROW(bus.Notify("AudioTriggerBadArgs", {2.5f}));
    EXPECT_NO_THROW(bus.Notify("AudioTriggerBadArgs"));
    EXPECT_TRUE(sounds.calls.empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2);
    EXPECT_EQ(later, 2);
    // The bus outlives this test while listener is a local, so a handler left behind would point
    // to a dead object.
    bus.Unsubscribe("AudioTriggerBadArgs", Events::Handler::Of(&listener, &Listener::On));
}

}  // namespace
