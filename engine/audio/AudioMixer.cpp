/*
 * Keeps a tree of volume groups in a flat vector and turns their decibel levels into linear gains.
 * Configure builds the tree root first, SetFloat changes one level through its parameter name, and
 * GroupGain multiplies the gains from a group up to the root. Changes end in Changed, which bumps
 * the revision and runs the callback.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace Engine {

AudioMixer::AudioMixer() {
    Configure({{"Master", "", 0.0f}, {"Music", "Master", 0.0f}, {"SFX", "Master", 0.0f}});
}

float AudioMixer::DbToGain(float dB) {
    if (std::isnan(dB) || dB <= kSilenceDb) return 0.0f;
    // For example -20 dB gives 0.1 and -6 dB about 0.501.
    return std::pow(10.0f, dB / 20.0f);
}

float AudioMixer::GainToDb(float gain) {
    // Written as a negation so that NaN also ends up as silence.
    if (!(gain > 0.0f)) return kSilenceDb;
    return std::max(kSilenceDb, 20.0f * std::log10(gain));
}

void AudioMixer::Configure(const std::vector<AudioMixerGroupLayout>& layout) {
    groups_.clear();
    for (const auto& g : layout) {
        if (g.name.empty() || FindGroup(g.name) >= 0) {
            Log::Error("Audio mixer: group '" + g.name + "' is empty or listed twice; skipped");
            continue;
        }
        Group group;
        group.name = g.name;
        group.parameter = g.name + "Volume";
        group.volumeDb = std::isnan(g.volumeDb) ? 0.0f : std::clamp(g.volumeDb, kSilenceDb, kMaxDb);
        if (!g.parent.empty()) {
            // The search sees only groups already added, so a parent's index is lower than its
            // child's and no cycle can form.
            group.parent = FindGroup(g.parent);
            if (group.parent < 0) {
                Log::Error("Audio mixer: group '" + g.name + "' names parent '" + g.parent +
                           "', which is not listed before it; attached to the root");
                group.parent = groups_.empty() ? -1 : 0;
            }
        } else if (!groups_.empty()) {
            // One root only, so every level reaches the master.
            group.parent = 0;
        }
        groups_.push_back(std::move(group));
    }
    // An empty or wholly rejected layout still gets a root, so index 0 exists for DefaultGroup.
    if (groups_.empty()) groups_.push_back({"Master", "MasterVolume", -1, 0.0f});
    ++layoutRevision_;
    Changed();
}

int AudioMixer::FindGroup(std::string_view name) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AudioMixer::FindParameter(std::string_view parameter) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].parameter == parameter) return static_cast<int>(i);
    return -1;
}

int AudioMixer::DefaultGroup() const {
    int sfx = FindGroup("SFX");
    return sfx >= 0 ? sfx : 0;
}

std::string_view AudioMixer::GroupName(int group) const {
    if (group < 0 || group >= GroupCount()) return {};
    return groups_[group].name;
}

bool AudioMixer::SetFloat(std::string_view parameter, float dB) {
    int g = FindParameter(parameter);
    if (g < 0 || std::isnan(dB)) return false;
    float clamped = std::clamp(dB, kSilenceDb, kMaxDb);
    // Compared after clamping: asking for +3 dB on a group already at 0 dB succeeds without a new
    // revision or a callback.
    if (groups_[g].volumeDb != clamped) {
        groups_[g].volumeDb = clamped;
        Changed();
    }
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& dB) const {
    int g = FindParameter(parameter);
    if (g < 0) return false;
    dB = groups_[g].volumeDb;
    return true;
}

float AudioMixer::GroupGain(int group) const {
    float gain = 1.0f;
    // The depth bound guards against a cycle, which Configure cannot make anyway.
    for (int depth = 0; group >= 0 && group < GroupCount() && depth < GroupCount(); ++depth) {
        // With Music and Master both at -6 dB, Music gets about 0.501 x 0.501 = 0.251. One silent
        // ancestor makes the product 0.
        gain *= DbToGain(groups_[group].volumeDb);
        group = groups_[group].parent;
    }
    return gain;
}

float AudioMixer::GroupGain(std::string_view name) const {
    int g = FindGroup(name);
    return g < 0 ? 1.0f : GroupGain(g);
}

void AudioMixer::Changed() {
    // Bumped before the callback, so a listener that reads Revision sees the new value.
    ++revision_;
    if (onChanged_) onChanged_();
}

}  // namespace Engine
