/*
 * Holds weak references to mixer-group settings and searches them linearly by group name, in the
 * order they were added.
 */
#include "framework/audio/AudioMixerGroupSettingsManager.h"

#include <string>

#include "engine/core/Log.h"
#include "framework/audio/AudioMixerGroupSettings.h"

namespace Zentrova::Framework {

void AudioMixerGroupSettingsManager::AddMixerGroupSettings(AudioMixerGroupSettings* settings) {
    if (!settings) return;
    // Adding the same live object twice leaves one entry.
    for (const auto& item : mixerSettingsItems)
        if (item.Get() == settings) return;
    mixerSettingsItems.emplace_back(settings);
}

AudioMixerGroupSettings* AudioMixerGroupSettingsManager::GetMixerGroupSettings(std::string_view name) const {
    for (const auto& item : mixerSettingsItems)
        if (AudioMixerGroupSettings* settings = item.Get(); settings && settings->mixerGroup == name) return settings;
    // Also reached when the list is empty or the matching settings were destroyed, so callers must
    // check for null.
    Engine::Log::Error("Mixer Group Settings '" + std::string(name) + "' does not exist!");
    return nullptr;
}

}  // namespace Zentrova::Framework
