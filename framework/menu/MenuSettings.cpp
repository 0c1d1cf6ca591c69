/*
 * Wires the switches to mixer groups and the settings store once, when the screen starts, and
 * opens outside pages on request. A switch takes its current state silently before its listener is
 * added, so start-up neither stores nor announces anything. The page links run as routines that
 * try one address, wait in real time and then may open a second. OnApplicationPause feeds
 * hasLeftApp, through which FollowUs learns whether the first address took the player away.
 */
#include "framework/menu/MenuSettings.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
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
    for (const auto& [path, key] : storedSwitchPaths) {
        Engine::Transform* t = &transform();
        // Walks the path one name at a time. For "a/bc" the first part ends at 1 and start becomes
        // 2; the second ends at the size, 4, and start becomes 5, which ends the loop. A child
        // that is not found ends it early with t null.
        for (size_t start = 0; t && start <= path.size();) {
            const size_t end = std::min(path.find('/', start), path.size());
            t = t->Find(std::string_view(path).substr(start, end - start));
            start = end + 1;
        }
        Engine::Toggle* toggle = t ? t->gameObject().GetComponent<Engine::Toggle>() : nullptr;
        if (!toggle) {
            Engine::Log::Warning("MenuSettings: no switch at \"" + path + "\" for \"" + key + "\"");
            continue;
        }
        storedSwitches.push_back({toggle, key});
    }
    // Binding waits until the list is complete, so entries placed in storedSwitches beforehand are
    // bound as well.
    for (const StoredSwitch& entry : storedSwitches) BindStored(entry);
}

void MenuSettings::BindStored(const StoredSwitch& entry) {
    Engine::Toggle* toggle = entry.toggle.Get();
    if (!toggle || entry.key.empty()) return;
    // A key not stored yet reads as 0, so its switch starts off; a value other than 0 shows as on.
    toggle->SetIsOnWithoutNotify(Engine::Storage::Current().Settings().GetInt(entry.key, 0) != 0);
    // The listener keeps its own copy of the key, so it does not depend on the entry staying where
    // it is.
    toggle->onValueChanged.Add([key = entry.key](bool on) {
        // When the store reports failure, the change is not announced.
        if (!Engine::Storage::Current().Settings().SetInt(key, on ? 1 : 0)) return;
        Events::GameEventManager::Instance().Notify(Events::EventNames::OnSettingsChanged, {Events::EventArg(key)});
    });
}

void MenuSettings::Bind(Engine::Weak<Engine::Toggle>& toggleRef, Engine::Weak<AudioMixerGroupSettings>& groupRef,
                        const std::string& groupName) {
    // A group that is already set wins; the lookup by name fills only an empty reference, and
    // writes it back to the caller's field.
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
    // Captured weakly, since the toggle may outlive the group; a change after that does nothing.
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
    // Opened whatever became of the first address, unlike in FollowUsSequence.
    MenuLinks::OpenUrl(FacebookURL);
}

// The web page only when the app page did not take the player out of the game.
Engine::Routine MenuSettings::FollowUsSequence() {
    MenuLinks::OpenUrl(TwitterPage);
    co_await Engine::WaitRealSeconds{1.0f};
    const bool left = hasLeftApp;
    // Cleared once read, so this departure does not make the next FollowUs skip the web page.
    hasLeftApp = false;
    if (!left) MenuLinks::OpenUrl(TwitterURL);
}

void MenuSettings::OnApplicationPause(bool paused) {
    // Resuming leaves the flag set, so the waiting sequence can still see that the player was
    // away.
    if (paused) hasLeftApp = true;
}

const Engine::Fields<MenuSettings>& MenuSettings::AuthoredFields() {
    using M = MenuSettings;
    // The content name "storedSwitches" fills storedSwitchPaths; the field storedSwitches holds
    // the toggles resolved from those paths at start.
    static const Engine::Fields<M> fields = Engine::Fields<M>()
                                                .Add("SFX_toggle", &M::SFX_toggle)
                                                .Add("Music_toggle", &M::Music_toggle)
                                                .Add("TwitterURL", &M::TwitterURL)
                                                .Add("TwitterPage", &M::TwitterPage)
                                                .Add("FacebookURL", &M::FacebookURL)
                                                .Add("FacebookPage", &M::FacebookPage)
                                                .Add("sfxGroupName", &M::sfxGroupName)
                                                .Add("musicGroupName", &M::musicGroupName)
                                                .Add("storedSwitches", &M::storedSwitchPaths);
    return fields;
}

}  // namespace Zentrova::Framework::Menu
