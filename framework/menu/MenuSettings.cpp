#include "framework/menu/MenuSettings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "engine/ui/Toggle.h"
#include "framework/audio/AudioMixerGroupSettings.h"
#include "framework/audio/AudioMixerGroupSettingsManager.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/MenuLinks.h"
#include "framework/menu/MenuScreenManager.h"

namespace Zentrova::Framework::Menu {

MENU_SCREEN_CLASS(MenuSettings);

void MenuSettings::Start() {
    DoStart();
    Bind(SFX_toggle, SFX_mixerGroupSettings, sfxGroupName);
    Bind(Music_toggle, Music_mixerGroupSettings, musicGroupName);
    for (const StoredSwitch& entry : storedSwitches) BindStored(entry);
}

void MenuSettings::BindStored(const StoredSwitch& entry) {
    Engine::Toggle* toggle = entry.toggle.Get();
    if (!toggle || entry.key.empty()) return;
    toggle->SetIsOnWithoutNotify(Engine::Storage::Current().Settings().GetInt(entry.key, 0) != 0);
    toggle->onValueChanged.Add([key = entry.key](bool on) {
        if (!Engine::Storage::Current().Settings().SetInt(key, on ? 1 : 0)) return;
        Events::GameEventManager::Instance().Notify(Events::EventNames::OnSettingsChanged, {Events::EventArg(key)});
    });
}

void MenuSettings::Bind(Engine::Weak<Engine::Toggle>& toggleRef, Engine::Weak<AudioMixerGroupSettings>& groupRef,
                        const std::string& groupName) {
    if (!groupRef && AudioMixerGroupSettingsManager::InstanceExists())
        groupRef = AudioMixerGroupSettingsManager::Instance()->GetMixerGroupSettings(groupName);
    Engine::Toggle* toggle = toggleRef.Get();
    if (!toggle) return;
    AudioMixerGroupSettings* group = groupRef.Get();
    if (!group) {
        Engine::Log::Warning("MenuSettings: no mixer group \"" + groupName + "\"; its switch changes nothing");
        return;
    }
    toggle->SetIsOnWithoutNotify(group->isOn);
    Engine::Weak<AudioMixerGroupSettings> weak(group);
    toggle->onValueChanged.Add([weak](bool on) {
        if (AudioMixerGroupSettings* g = weak.Get()) g->ValueChanged(on);
    });
}

void MenuSettings::RateUs() {
    MenuLinks::OpenStorePage();
}

void MenuSettings::LikeUs() {
    (void)StartRoutine(LikeUsSequence());
}

void MenuSettings::FollowUs() {
    (void)StartRoutine(FollowUsSequence());
}

// The app page first (it opens the installed app when there is one), then the web page.
Engine::Routine MenuSettings::LikeUsSequence() {
    MenuLinks::OpenUrl(FacebookPage);
    co_await Engine::WaitRealSeconds{0.3f};
    MenuLinks::OpenUrl(FacebookURL);
}

// The web page only when the app page did not take the player out of the game.
Engine::Routine MenuSettings::FollowUsSequence() {
    MenuLinks::OpenUrl(TwitterPage);
    co_await Engine::WaitRealSeconds{1.0f};
    const bool left = hasLeftApp;
    hasLeftApp = false;
    if (!left) MenuLinks::OpenUrl(TwitterURL);
}

void MenuSettings::OnApplicationPause(bool paused) {
    if (paused) hasLeftApp = true;
}

}  // namespace Zentrova::Framework::Menu
