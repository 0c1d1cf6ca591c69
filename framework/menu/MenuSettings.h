#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/menu/MenuScreenBase.h"

namespace Engine {
template <class T>
class Fields;
class Toggle;
}  // namespace Engine
namespace Zentrova::Framework {
class AudioMixerGroupSettings;
}

namespace Zentrova::Framework::Menu {

// Settings: the sound-effect and music switches (mixer groups), switches kept in the
// settings store (on is 1, off 0; each change is stored and announced as
// "OnSettingsChanged" with the key), and the links to the store page and the studio's
// pages.
class MenuSettings : public MenuScreenBase {
public:
    // Its authored fields; references are paths below the screen.
    static const Engine::Fields<MenuSettings>& AuthoredFields();
    Engine::Weak<AudioMixerGroupSettings> SFX_mixerGroupSettings;
    Engine::Weak<AudioMixerGroupSettings> Music_mixerGroupSettings;
    Engine::Weak<Engine::Toggle> SFX_toggle;
    Engine::Weak<Engine::Toggle> Music_toggle;
    std::string TwitterURL;
    std::string TwitterPage;
    std::string FacebookURL;
    std::string FacebookPage;
    bool hasLeftApp = false;
    // Groups looked up by name when the switches were not given.
    std::string sfxGroupName = "SFX";
    std::string musicGroupName = "Music";
    struct StoredSwitch {
        Engine::Weak<Engine::Toggle> toggle;
        std::string key;
    };
    std::vector<StoredSwitch> storedSwitches;
    // As content names them: a switch's path below the screen, and its key. Joined to
    // storedSwitches when the screen starts.
    std::vector<std::pair<std::string, std::string>> storedSwitchPaths;

    void RateUs();
    void LikeUs();
    void FollowUs();
    // The program calls this when the app is paused or resumed.
    void OnApplicationPause(bool paused);

protected:
    void Start() override;

private:
    void Bind(Engine::Weak<Engine::Toggle>& toggle, Engine::Weak<AudioMixerGroupSettings>& group,
              const std::string& groupName);
    void BindStored(const StoredSwitch& entry);
    Engine::Routine LikeUsSequence();
    Engine::Routine FollowUsSequence();
};

}  // namespace Zentrova::Framework::Menu
