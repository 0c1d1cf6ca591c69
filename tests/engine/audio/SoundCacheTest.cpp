/*
 * Tests the disk cache for rendered sounds: the key computed from a description, the file stored
 * under that key, and the cleaning out of old files. A render is written with its key and read
 * back with the key and the length the caller expects, and a read that fails gives no buffer and a
 * text saying why. The tests work on real files in a temporary folder of their own, which they
 * remove at the end.
 */
#include "engine/audio/SoundCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/Synthesizer.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace Engine;

namespace {

// The process id keeps test runs at the same time out of each other's folders. The folder is
// cleared but not created, so the first Write has to make it.
std::filesystem::path FreshFolder(const std::string& name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("torvella-soundcache-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

std::vector<char> Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and a Read
// that follows sees all the bytes.
void Store(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Loops and has a second, noise layer because the key cases need something to change: one turns
// the loop off, others edit layers[1]. It sets no seed, which lets the id matter.
SoundDescription Layered() {
    SoundDescription s = AudioTest::Tone("blip", 0.2f);
    s.loop = true;
    s.layers.push_back(AudioTest::Layer(Waveform::Noise, 2000.0f));
    return s;
}

// Has an intro with its track, a chord and a loop start, so that each music case below alters a
// value that is in use.
MusicDescription Tune() {
    MusicDescription m;
    m.id = "tune";
    m.tempo = 120.0f;
    m.bars = 1;
    m.loopStart = 0.25f;
    m.chords = {{60, 64, 67}};
    MusicTrack pad;
    pad.name = "pad";
    pad.pattern = "x...";
    pad.instrument = AudioTest::Layer(Waveform::Triangle, 0.0f);
    m.tracks = {pad};
    m.introTrack = "pad";
    m.intro = {{0.0f, 72, 0.5f, 1.0f}};
    return m;
}

}  // namespace

// The key is what decides whether an old render may stand in for a new one: every
// change that alters the samples must change it, and play-time settings must not
// (or a volume tweak would throw the whole cache away).
TEST(SoundCacheTest, TheKeyFollowsExactlyWhatShapesTheSamples) {
    // Each case changes one thing in a fresh description; changesKey tells whether the key must
    // then differ from the unchanged one.
    struct SoundCase {
        const char* what;
        std::function<void(SoundDescription&)> change;
        bool changesKey;
    };
    const SoundCase sounds[] = {
        {"duration", [](auto& s) { s.duration = 0.25f; }, true},
        {"loop", [](auto& s) { s.loop = false; }, true},
        {"echo", [](auto& s) { s.echo.delay = 0.05f; }, true},
        {"seed", [](auto& s) { s.seed = 7; }, true},
        {"id without a seed", [](auto& s) { s.id = "blop"; }, true},
        {"a layer more", [](auto& s) { s.layers.push_back(s.layers.front()); }, true},
        {"waveform", [](auto& s) { s.layers[0].waveform = Waveform::Square; }, true},
        {"sweep end", [](auto& s) { s.layers[0].frequency.end = 880.0f; }, true},
        {"release", [](auto& s) { s.layers[0].envelope.release = 0.1f; }, true},
        {"low pass", [](auto& s) { s.layers[1].lowPass.start = 900.0f; }, true},
        {"noise rate", [](auto& s) { s.layers[1].hasFrequency = false; }, true},
        {"vibrato", [](auto& s) { s.layers[0].vibrato.rate = 5.0f; }, true},
        {"volume", [](auto& s) { s.volume = 0.3f; }, false},
        {"pitch", [](auto& s) { s.pitch = 1.5f; }, false},
        {"pitch steps",
         [](auto& s) {
             s.pitchSteps = {0, 2, 4};
         },
         false},
        {"voices", [](auto& s) { s.maxVoices = 1; }, false},
        {"category and group", [](auto& s) { s.category = s.group = "UI"; }, false},
    };
    const uint64_t base = SoundCache::Key(Layered());
    for (const SoundCase& c : sounds) {
        SoundDescription s = Layered();
        c.change(s);
        // Checks both directions at once: a key that stays the same when it should change fails,
        // and so does one that changes when it should stay.
        EXPECT_EQ(SoundCache::Key(s) != base, c.changesKey) << c.what;
    }
    // The counterpart to the "id without a seed" case: with seed 7 on both sides, "blip" and
    // "other" must share a key.
    SoundDescription seeded = Layered();
    seeded.seed = 7;
    SoundDescription renamed = seeded;
    renamed.id = "other";
    EXPECT_EQ(SoundCache::Key(renamed), SoundCache::Key(seeded)) << "with a seed of its own the id shapes nothing";

    struct MusicCase {
        const char* what;
        std::function<void(MusicDescription&)> change;
        bool changesKey;
    };
    const MusicCase music[] = {
        {"id (the note seeds)", [](auto& m) { m.id = "tune2"; }, true},
        {"tempo", [](auto& m) { m.tempo = 121.0f; }, true},
        {"bars", [](auto& m) { m.bars = 2; }, true},
        {"loop start", [](auto& m) { m.loopStart = 0.5f; }, true},
        {"chord", [](auto& m) { m.chords[0][1] = 63; }, true},
        {"pattern", [](auto& m) { m.tracks[0].pattern = "x.x."; }, true},
        {"octave", [](auto& m) { m.tracks[0].octave = -1; }, true},
        {"instrument", [](auto& m) { m.tracks[0].instrument.duty = 0.25f; }, true},
        {"intro note", [](auto& m) { m.intro[0].note = 74; }, true},
        {"intro track", [](auto& m) { m.introTrack = ""; }, true},
        {"volume", [](auto& m) { m.volume = 0.2f; }, false},
        {"category and group", [](auto& m) { m.category = m.group = "Other"; }, false},
    };
    const uint64_t tune = SoundCache::Key(Tune());
    // Sounds and music can share a folder, where the key picks the file, so the two kinds must not
    // meet on one key.
    EXPECT_NE(tune, base);
    for (const MusicCase& c : music) {
        MusicDescription m = Tune();
        c.change(m);
        EXPECT_EQ(SoundCache::Key(m) != tune, c.changesKey) << c.what;
    }
}

TEST(SoundCacheTest, AStoredRenderReadsBackSampleForSample) {
    const auto folder = FreshFolder("roundtrip");
    // The sound goes first and the music second, into the same folder.
    for (bool music : {false, true}) {
        const PcmBuffer pcm = music ? Synthesizer::RenderMusic(Tune()) : Synthesizer::Render(Layered());
        const uint64_t key = music ? SoundCache::Key(Tune()) : SoundCache::Key(Layered());
        std::string problem = "untouched";
        ASSERT_TRUE(SoundCache::Write(folder, key, pcm, &problem)) << problem;  // makes the folder too
        // The expected length comes from the caller and not from the file.
        auto back = SoundCache::Read(folder, key, pcm.Length(), &problem);
        ASSERT_TRUE(back.has_value()) << problem;
        EXPECT_EQ(back->samples, pcm.samples);
        EXPECT_EQ(back->loopStart, pcm.loopStart);
        EXPECT_EQ(back->loopEnd, pcm.loopEnd);
        EXPECT_EQ(back->sampleRate, Synthesizer::kSampleRate);
    }
    // No file is no problem: the caller just renders.
    std::string problem = "untouched";
    // The text changes from "untouched" to empty, which tells a missing file from a damaged one.
    EXPECT_FALSE(SoundCache::Read(folder, 12345, 100, &problem).has_value());
    EXPECT_EQ(problem, "");
    // Nothing but the finished files is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().extension(), ".pcm") << entry.path();
    std::filesystem::remove_all(folder);
}

// A cache file is read as hostile input: each of these is refused with a reason,
// and nothing is allocated from what a header claims.
TEST(SoundCacheTest, DamagedFilesAreRefusedWithAReason) {
    const auto folder = FreshFolder("damaged");
    const PcmBuffer pcm = Synthesizer::Render(Layered());
    const uint64_t key = SoundCache::Key(Layered());
    ASSERT_TRUE(SoundCache::Write(folder, key, pcm));
    const std::filesystem::path file = SoundCache::FileFor(folder, key);
    // The cases start from these intact bytes, and the Read below proves that they are accepted
    // before anything is damaged.
    const std::vector<char> good = Bytes(file);
    ASSERT_TRUE(SoundCache::Read(folder, key, pcm.Length()).has_value());

    // Overwrites bytes in a copy without changing its length, so the size check passes and the
    // refusal must come from the contents. The patch has to fit inside the file.
    auto patched = [&](size_t at, std::vector<char> bytes) {
        std::vector<char> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<char> bytes;
        const char* reason;
    };
    // The offsets follow the file's layout: a mark at 0, the key at 8, the sample rate at 16, loop
    // start at 20, loop end at 24, the sample count at 28 and the samples from 36 on. Numbers are
    // little-endian, so 0x22, 0x56 reads as 0x5622 = 22050, and the huge count is 2147483647. The
    // flipped bit sits in byte 836, the low byte of sample 400, and shifts that sample by 16.
    const std::vector<Case> cases = {
        {"empty", {}, "bytes where"},
        {"only the header", std::vector<char>(good.begin(), good.begin() + 36), "bytes where"},
        {"cut in the samples", std::vector<char>(good.begin(), good.end() - 101), "bytes where"},
        {"a byte too many",
         [&] {
             // One extra byte must be refused too: the size has to match exactly, not just be
             // large enough.
             auto b = good;
             b.push_back(0);
             return b;
         }(),
         "bytes where"},
        {"not ours", patched(0, {'R', 'I', 'F', 'F'}), "not a sound cache file"},
        {"another sound's key", patched(8, {1, 2, 3, 4}), "another sound"},
        {"another rate", patched(16, {0x22, 0x56, 0, 0}), "sample rate"},
        {"a huge count", patched(28, {'\xff', '\xff', '\xff', 0x7f}), "samples where"},
        {"loop start past the end", patched(20, {'\xff', '\xff', '\xff', 0x0f}), "loop points"},
        {"loop end before its start", patched(24, {0, 0, 0, 0}), "loop points"},
        {"a flipped sample bit", patched(36 + 2 * 400, {static_cast<char>(good[36 + 2 * 400] ^ 0x10)}), "checksum"},
    };
    for (const Case& c : cases) {
        Store(file, c.bytes);
        // Fresh for each case, so a reason left from the case before cannot pass the check.
        std::string problem;
        EXPECT_FALSE(SoundCache::Read(folder, key, pcm.Length(), &problem).has_value()) << c.what;
        // The reason matters as well as the refusal; otherwise one check that refused everything
        // would satisfy all the cases.
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": " << problem;
    }
    // The description wants another length than the file holds.
    Store(file, good);
    std::string problem;
    // The file is intact here; only the length asked for is off by one.
    EXPECT_FALSE(SoundCache::Read(folder, key, pcm.Length() + 1, &problem).has_value());
    EXPECT_FALSE(problem.empty());
    // A folder where the file should be.
    std::filesystem::remove(file);
    // The name must be free first, hence the remove before it.
    std::filesystem::create_directory(file);
    EXPECT_FALSE(SoundCache::Read(folder, key, pcm.Length(), &problem).has_value());
    EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
    std::filesystem::remove_all(folder);
}

TEST(SoundCacheTest, PruneRemovesOnlyStaleClipsOfItsOwn) {
    const auto folder = FreshFolder("prune");
    const PcmBuffer pcm = Synthesizer::Render(AudioTest::Tone("a", 0.05f));
    // Prune looks at keys and not at contents, so the same samples under the made-up keys 1 and 2
    // will do.
    ASSERT_TRUE(SoundCache::Write(folder, 1, pcm));
    ASSERT_TRUE(SoundCache::Write(folder, 2, pcm));
    std::ofstream(folder / "notes.txt") << "keep me";
    std::ofstream(folder / "short.pcm") << "not a name the cache writes";
    // The set lists the keys to keep. Key 2 is not in it, so one file goes, and the result is the
    // number removed.
    EXPECT_EQ(SoundCache::Prune(folder, {1}), 1);
    EXPECT_TRUE(std::filesystem::exists(SoundCache::FileFor(folder, 1)));
    EXPECT_FALSE(std::filesystem::exists(SoundCache::FileFor(folder, 2)));
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "short.pcm"));
    // A folder that does not exist is nothing to clean, not an error.
    EXPECT_EQ(SoundCache::Prune(folder / "missing", {}), 0);
    std::filesystem::remove_all(folder);
}
