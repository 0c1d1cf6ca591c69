#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "framework/utility/Singleton.h"

namespace Zentrova::Framework {

class AudioMixerGroupSettings;

// Finds the mixer-group switches by group name; each switch registers itself when
// created and stays registered (a destroyed one is skipped).
class AudioMixerGroupSettingsManager : public Utility::Singleton<AudioMixerGroupSettingsManager> {
public:
    std::vector<Engine::Weak<AudioMixerGroupSettings>> mixerSettingsItems;

    void AddMixerGroupSettings(AudioMixerGroupSettings* settings);
    // The first registered settings of that group; none (and an error line) otherwise.
    AudioMixerGroupSettings* GetMixerGroupSettings(std::string_view name) const;
};

}  // namespace Zentrova::Framework
