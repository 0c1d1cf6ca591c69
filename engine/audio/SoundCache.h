#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/MusicDescription.h"
#include "engine/audio/PcmBuffer.h"
#include "engine/audio/SoundDescription.h"

namespace Engine {

// Rendered clips kept on disk, so a later launch reads PCM instead of
// synthesizing it again. One file per clip, named after its key: a hash of
// everything in the description that shapes the samples, and of the
// synthesizer's version. Volume, pitch, category and group are applied at play
// time and are not part of it.
//
// A cache file is untrusted input (a crash mid-write, a full disk, someone
// else's tool): its length, header, loop points and checksum are all checked
// against what the description asks for before a single sample is used.
class SoundCache {
public:
    static uint64_t Key(const SoundDescription& sound);
    static uint64_t Key(const MusicDescription& music);

    static std::filesystem::path FileFor(const std::filesystem::path& folder, uint64_t key);

    // The clip stored under `key`, which must hold exactly `expectedSamples`
    // samples. None when there is no such file (`problem` left empty) or when the
    // file is unusable (`problem` says why).
    static std::optional<PcmBuffer> Read(const std::filesystem::path& folder, uint64_t key, int expectedSamples,
                                         std::string* problem = nullptr);
    // Writes through a temporary file and a rename, so a reader never sees half a
    // file. Creates the folder. False with `problem` set on failure.
    static bool Write(const std::filesystem::path& folder, uint64_t key, const PcmBuffer& pcm,
                      std::string* problem = nullptr);
    // Removes the cache files whose key is not in `keep` (old content, an older
    // synthesizer); returns how many went. Leaves every other file alone.
    static int Prune(const std::filesystem::path& folder, const std::vector<uint64_t>& keep);
};

}  // namespace Engine
