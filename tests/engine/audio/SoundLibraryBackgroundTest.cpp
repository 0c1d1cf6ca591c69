// Background rendering and the sound cache. The suites are named Threads* so the
// ThreadSanitizer run picks them up.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "engine/audio/MusicSource.h"
#include "engine/audio/SoundCache.h"
#include "engine/audio/SoundContentLoader.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio/Synthesizer.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace Engine;

namespace {

std::filesystem::path FreshFolder(const std::string& name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("torvella-background-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

MusicDescription Tune() {
    MusicDescription m;
    m.id = "tune";
    m.tempo = 120.0f;
    m.bars = 2;
    m.loopStart = 0.5f;
    m.chords = {{60, 64, 67}, {57, 60, 64}};
    MusicTrack pad;
    pad.name = "pad";
    pad.pattern = "x...";
    pad.instrument = AudioTest::Layer(Waveform::Saw, 0.0f);
    m.tracks = {pad};
    return m;
}

SoundContent Small() {
    SoundContent c;
    c.sounds = {AudioTest::Tone("a"), AudioTest::Tone("b", 0.1f), AudioTest::Tone("steps", 0.2f)};
    c.sounds.back().pitchSteps = {0, 2, 4};
    c.music = {Tune()};
    return c;
}

// Short clips that are stored early and long ones that a shutdown lands in the middle of.
SoundContent Heavy() {
    SoundContent c;
    for (int i = 0; i < 16; ++i) c.sounds.push_back(AudioTest::Tone("short" + std::to_string(i), 0.05f + 0.01f * i));
    for (int i = 0; i < 6; ++i) {
        SoundDescription s =
            AudioTest::Sound("long" + std::to_string(i), 10.0f, AudioTest::Layer(Waveform::Saw, 110.0f + i));
        for (int l = 0; l < 5; ++l) s.layers.push_back(AudioTest::Layer(Waveform::Square, 220.0f + 50.0f * l));
        s.layers.back().lowPass.start = 2000.0f;
        c.sounds.push_back(s);
    }
    MusicDescription m = Tune();
    m.bars = 16;
    c.music = {m};
    return c;
}

SoundLibrary::Options OnTheDevice() {
    SoundLibrary::Options o;
    o.openInBackground = true;
    return o;
}

// Renders and caches with no device at all: the cache does not need one.
SoundLibrary::Options RenderOnly() {
    SoundLibrary::Options o = AudioTest::Silent();
    o.renderWithoutDevice = true;
    return o;
}

SoundLibrary::LoadOptions Background(const std::filesystem::path& cache = {}) {
    SoundLibrary::LoadOptions o;
    o.background = true;
    o.cacheFolder = cache;
    o.pruneCache = !cache.empty();
    return o;
}

ALint SourceState(unsigned source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

int FilesIn(const std::filesystem::path& folder, const std::string& extension) {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        n += it->path().extension().string().rfind(extension, 0) == 0;
    return n;
}

}  // namespace

TEST(ThreadsSoundLibrary, ASoundPlaysOnlyOnceItsSamplesAreIn) {
    LogCapture log;
    SoundLibrary library(OnTheDevice());
    ASSERT_EQ(library.Load(Small(), Background()), 4);
    // Everything is known at once; nothing is playable before the work has even begun.
    EXPECT_FALSE(library.HasDevice());
    EXPECT_TRUE(library.Has("a"));
    EXPECT_FALSE(library.IsReady("a"));
    EXPECT_EQ(library.PendingCount(), 4);
    EXPECT_FLOAT_EQ(library.Seconds("b"), 0.1f);

    // An early request is dropped without a word, and a streak sound does not climb for it.
    const float firstStep = library.NextPitch("steps");
    EXPECT_FALSE(library.Play("steps").Valid());
    EXPECT_FALSE(library.IsPlaying("steps"));
    EXPECT_EQ(library.PlayingCount(), 0);
    EXPECT_EQ(library.NextPitch("steps"), firstStep);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);

    library.Update(1.0f / 60.0f);  // the device and the renderer start here
    library.WaitUntilReady();
    EXPECT_EQ(library.PendingCount(), 0);
    for (const char* id : {"a", "b", "steps", "tune"}) EXPECT_TRUE(library.IsReady(id)) << id;
    EXPECT_EQ(library.ClipsSynthesized(), 4);
    SoundHandle played = library.Play("steps");
    EXPECT_TRUE(library.IsPlaying(played));
    EXPECT_GT(library.NextPitch("steps"), firstStep);
    if (!library.HasDevice()) GTEST_SKIP() << "no OpenAL device, not even the null one";
    library.Update(0.0f);
    ASSERT_NE(library.NativeSource(played), 0u);
    EXPECT_EQ(SourceState(library.NativeSource(played)), AL_PLAYING);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(ThreadsSoundLibrary, MusicHoldsAtItsStartAndBeginsWhenItsLoopIsIn) {
    SoundLibrary library(OnTheDevice());
    library.Load(Small(), Background());
    MusicSource music(library, "tune");
    EXPECT_TRUE(music.HasClip());
    EXPECT_FALSE(music.ClipReady());
    music.Play();
    EXPECT_TRUE(music.IsPlaying());  // asked for, so the player's restart check leaves it be
    library.Update(0.5f);
    // Time does not run for a loop that is not there yet (the render takes far longer
    // than one call, but the test does not bet on it).
    if (!music.ClipReady()) {
        EXPECT_EQ(music.Time(), 0.0f);
    }

    library.WaitUntilReady();
    EXPECT_TRUE(music.ClipReady());
    EXPECT_TRUE(music.IsPlaying());
    // From the start of the intro, not from wherever a clock would have got to.
    EXPECT_LT(music.Time(), 0.25f);
    EXPECT_FLOAT_EQ(music.LoopStart(), 0.5f);
    EXPECT_GT(music.EffectiveGain(), 0.0f);
}

TEST(ThreadsSoundLibrary, ALaterLaunchReadsTheCacheAndRepairsDamagedFiles) {
    const auto folder = FreshFolder("cache");
    const SoundContent content = Small();
    struct Launch {
        int fromCache, synthesized, warnings;
    };
    auto launch = [&] {
        LogCapture log;
        SoundLibrary library(RenderOnly());
        library.Load(content, Background(folder));
        library.Update(0.0f);
        library.WaitUntilReady();
        EXPECT_EQ(library.PendingCount(), 0);
        return Launch{library.ClipsFromCache(), library.ClipsSynthesized(), log.Count(LogLevel::Warning)};
    };
    Launch first = launch();
    EXPECT_EQ(first.fromCache, 0);
    EXPECT_EQ(first.synthesized, 4);
    EXPECT_EQ(FilesIn(folder, ".pcm"), 4);

    // A clip of older content is removed; the rest is read, not synthesized.
    ASSERT_TRUE(SoundCache::Write(folder, 42, Synthesizer::Render(AudioTest::Tone("old"))));
    Launch second = launch();
    EXPECT_EQ(second.fromCache, 4);
    EXPECT_EQ(second.synthesized, 0);
    EXPECT_EQ(second.warnings, 0);
    EXPECT_FALSE(std::filesystem::exists(SoundCache::FileFor(folder, 42)));

    // One file cut short, one overwritten with rubbish: one line each, rendered again.
    const auto cut = SoundCache::FileFor(folder, SoundCache::Key(content.music[0]));
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    std::ofstream(SoundCache::FileFor(folder, SoundCache::Key(content.sounds[0])), std::ios::trunc) << "rubbish";
    {
        LogCapture log;
        SoundLibrary library(RenderOnly());
        library.Load(content, Background(folder));
        library.WaitUntilReady();
        EXPECT_EQ(library.ClipsFromCache(), 2);
        EXPECT_EQ(library.ClipsSynthesized(), 2);
        EXPECT_EQ(log.Count(LogLevel::Warning), 2);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_TRUE(log.Contains("the cached sound 'tune'"));
        EXPECT_TRUE(log.Contains("the cached sound 'a'"));
        EXPECT_TRUE(library.IsReady("a"));
    }
    Launch repaired = launch();
    EXPECT_EQ(repaired.fromCache, 4);
    EXPECT_EQ(repaired.warnings, 0);
    std::filesystem::remove_all(folder);
}

TEST(ThreadsSoundLibrary, ACacheThatCannotBeWrittenCostsOneLine) {
    const auto folder = FreshFolder("unwritable");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "file") << "a file where the cache folder would go";
    LogCapture log;
    SoundLibrary library(RenderOnly());
    library.Load(Small(), Background(folder / "file" / "cache"));
    library.WaitUntilReady();
    EXPECT_EQ(library.PendingCount(), 0);
    EXPECT_EQ(library.ClipsSynthesized(), 4);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("the sound cache cannot be written"));
    std::filesystem::remove_all(folder);
}

// Quitting while sounds are still rendering: the library cancels and joins its
// workers, and a file is either stored whole or not at all.
TEST(ThreadsSoundLibrary, ShuttingDownMidRenderIsCleanAndLeavesNoHalfFiles) {
    const auto folder = FreshFolder("shutdown");
    const SoundContent content = Heavy();
    std::map<uint64_t, int> lengths;
    for (const auto& s : content.sounds) lengths[SoundCache::Key(s)] = Synthesizer::LengthSamples(s);
    for (const auto& m : content.music) lengths[SoundCache::Key(m)] = Synthesizer::LengthSamples(m);

    auto everyFileIsWhole = [&] {
        int files = 0;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(folder, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            ++files;
            if (it->path().extension() != ".pcm") {
                ADD_FAILURE() << "left behind: " << it->path();
                continue;
            }
            const uint64_t key = std::stoull(it->path().stem().string(), nullptr, 16);
            if (!lengths.count(key)) {
                ADD_FAILURE() << "a file of no clip: " << it->path();
                continue;
            }
            std::string problem;
            EXPECT_TRUE(SoundCache::Read(folder, key, lengths[key], &problem).has_value()) << problem;
        }
        return files;
    };
    // Gone before it began, as it began, and a little and a while into the work.
    for (int waitMs : {-1, 0, 5, 40}) {
        {
            SoundLibrary library(waitMs % 2 ? OnTheDevice() : RenderOnly());
            library.Load(content, Background(folder));
            MusicSource music(library, "tune");
            music.Play();
            if (waitMs >= 0) library.Update(1.0f / 60.0f);
            if (waitMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
                library.Update(1.0f / 60.0f);
            }
        }
        everyFileIsWhole();
    }
    // The next launch finishes the job from what was stored.
    SoundLibrary library(RenderOnly());
    library.Load(content, Background(folder));
    library.WaitUntilReady();
    EXPECT_EQ(library.ClipsFromCache() + library.ClipsSynthesized(), static_cast<int>(lengths.size()));
    EXPECT_EQ(everyFileIsWhole(), static_cast<int>(lengths.size()));
    std::filesystem::remove_all(folder);
}
