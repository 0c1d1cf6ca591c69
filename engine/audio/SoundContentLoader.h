#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/MusicDescription.h"
#include "engine/audio/SoundDescription.h"

namespace Engine {

// Everything read from the sound content files.
struct SoundContent {
    std::vector<SoundDescription> sounds;
    std::vector<MusicDescription> music;
    std::vector<AudioMixerGroupLayout> mixer;  // empty when no file gives a layout
    // Every problem found, each naming the file, the path in it and what was
    // expected (an unknown key too). An error skips the entry it is in.
    std::vector<std::string> errors;
};

// Reads and validates sound content with the descriptions' declared fields:
// JSON objects with optional "mixer", "sounds" and "music" arrays. A bad entry
// is skipped with its lines in SoundContent::errors (the caller reports them);
// nothing here throws or stops at the first problem.
//
//   "mixer":  [{"name": "Master"}, {"name": "Music", "parent": "Master", "volume": -3}, ...]   (dB)
//   "sounds": [{"id", "category", "group", "duration" (s, required), "volume", "pitch",
//               "pitchSteps" (semitones), "maxVoices", "loop", "seed",
//               "echo": {"delay", "feedback", "mix"},
//               "layers": [{"waveform": "sine|square|triangle|saw|noise",
//                           "frequency": Hz | {"start", "end", "curve": "linear|easeIn|easeOut|smooth", "time"},
//                           "duty", "detune" (cents), "volume", "delay", "duration",
//                           "envelope": {"attack", "decay", "sustain", "release"},
//                           "vibrato": {"rate", "depth" (semitones), "delay"},
//                           "lowPass" / "highPass": Hz | {"start", "end", "resonance"}}]}]
//   "music":  [{"id", "category", "group", "volume", "tempo" (required), "beatsPerBar", "stepsPerBeat",
//               "bars", "loopStart" (s), "chords": [[MIDI notes], ...] (one per bar, repeated),
//               "tracks": [{"name", "role": "chord|arp|bass|hit", "pattern": "x.o.", "length" (steps),
//                           "octave", "order": "up|down|upDown", "barMask": "0111", "instrument": layer}],
//               "intro": {"track", "notes": [{"beat", "note", "length" (beats), "velocity"}]}}]
class SoundContentLoader {
public:
    // Every *.json in the folder, in name order, merged; ids must be unique.
    static SoundContent LoadDirectory(const std::filesystem::path& folder);
    static void LoadFile(const std::filesystem::path& file, SoundContent& into);
    static void ParseText(std::string_view text, std::string_view fileName, SoundContent& into);
    static void Parse(const nlohmann::json& document, std::string_view fileName, SoundContent& into);

    // The sounds folder of the game's content root.
    static std::filesystem::path DefaultFolder();
    // Every sound file of the content (content paths "sounds/*.json"), in path order.
    static SoundContent LoadContent();
};

}  // namespace Engine
