#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

template <class T>
class Fields;

// One group of the mixer as authored: its name, the group it feeds (empty for
// the root) and its starting level in decibels.
struct AudioMixerGroupLayout {
    std::string name;
    std::string parent;
    float volumeDb = 0.0f;

    static const Fields<AudioMixerGroupLayout>& AuthoredFields();
};

// Mixer groups with one exposed volume parameter each, named group + "Volume"
// ("MusicVolume", "SFXVolume", "MasterVolume"). Levels are decibels clamped to
// [kSilenceDb, kMaxDb]: groups only attenuate, because synthesized clips are
// rendered close to full scale and any boost would clip. A level at or below
// kSilenceDb is silence. A group's gain includes the gains of its parents.
class AudioMixer {
public:
    static constexpr float kSilenceDb = -80.0f;
    static constexpr float kMaxDb = 0.0f;

    // The default layout: "Master" feeding "Music" and "SFX", all at 0 dB.
    AudioMixer();

    // 10^(dB/20); kSilenceDb or below (and NaN) is exactly 0. Not clamped above:
    // +6 dB is ~1.995. The mixer clamps its parameters, this conversion does not.
    static float DbToGain(float dB);
    // Inverse of DbToGain; 0 or less gives kSilenceDb.
    static float GainToDb(float gain);

    // Replaces the groups. A group whose parent is unknown or listed after it is
    // attached to the root; a duplicate name is skipped. Both are logged.
    void Configure(const std::vector<AudioMixerGroupLayout>& layout);

    // Exposed parameters. False (and nothing changes) for an unknown name or NaN.
    bool SetFloat(std::string_view parameter, float dB);
    bool GetFloat(std::string_view parameter, float& dB) const;

    // Index of a group by name, -1 when absent.
    int FindGroup(std::string_view name) const;
    // Index used for sounds whose group is unknown: "SFX" when present, else the root.
    int DefaultGroup() const;
    std::string_view GroupName(int group) const;
    int GroupCount() const { return static_cast<int>(groups_.size()); }
    // Linear gain of a group times its parents'; 1 for an out-of-range index.
    float GroupGain(int group) const;
    float GroupGain(std::string_view name) const;

    // Bumped on every change so users can refresh cached gains.
    uint32_t Revision() const { return revision_; }
    // Bumped only when Configure changes the groups, so group indices must be looked up again.
    uint32_t LayoutRevision() const { return layoutRevision_; }
    // Called after every change of a level or of the layout.
    void SetOnChanged(std::function<void()> callback) { onChanged_ = std::move(callback); }

private:
    struct Group {
        std::string name;
        std::string parameter;
        int parent = -1;
        float volumeDb = 0.0f;
    };
    void Changed();
    int FindParameter(std::string_view parameter) const;

    std::vector<Group> groups_;
    uint32_t revision_ = 0;
    uint32_t layoutRevision_ = 0;
    std::function<void()> onChanged_;
};

}  // namespace Engine
