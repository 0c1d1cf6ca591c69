/*
 * Tests the game's audio from start to finish: a runtime that owns the sound library, attaches its
 * services to a scene and gets its clips in the background while frames run. Requests travel from
 * gameplay through SoundRequests to the library, and the loops call the runtime's Update after the
 * scene's frame. With no device, sounds are still tracked as playing, which lets the first tests
 * run without hardware. The last tests play sounds in a child process that writes a WAV file, and
 * the parent measures how loud it is.
 */
#include "game/audio/AudioBootstrap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/MusicSource.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/core/Scene.h"
#include "engine/platform/DesktopHaptics.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SoundRequests.h"
#include "framework/audio/AudioContext.h"
#include "framework/audio/AudioMixerGroupSettings.h"
#include "framework/audio/AudioMixerGroupSettingsManager.h"
#include "game/audio/AndroidHapticFeedbackManager.h"
#include "game/audio/AudioControllerCustom.h"
#include "game/audio/AudioSceneObjects.h"
#include "game/audio/AudioVolumizer.h"
#include "tests/framework/audio/AudioComponentTestSupport.h"

namespace {

using AudioComponentTest::CurrentStore;
using Zentrova::Framework::AudioContext;
using Zentrova::Torvella::Audio::AudioRuntime;
using Zentrova::Torvella::Audio::AudioVolumizer;

TEST(AudioRuntime, AttachedToASceneItPlaysTheGamesRequestsAndLeavesNothingWhenGone) {
    AudioRuntime::Options options;
    options.openDevice = false;
    auto runtime = AudioRuntime::Create(options);
    Engine::SoundLibrary& library = runtime->library();
    EXPECT_GT(runtime->LoadedCount(), 0);
    Engine::Scene scene;
    Engine::Scene::CurrentScope context(scene);
    EXPECT_EQ(AudioContext::Current(), nullptr);
    runtime->Attach(scene);
    EXPECT_EQ(AudioContext::Current(), &library);
    ASSERT_NE(Engine::SoundRequests::Current(), nullptr);
    ASSERT_NE(Engine::Haptics::Current(), nullptr);

    // Every id the gameplay asks for is real sound content.
    const float firstPerfect = library.NextPitch("Perfect");
    for (const char* id : {"CharacterJump", "Jump", "CharacterLand", "CharacterDeath", "Perfect", "theme3Cheer",
                           "theme3Death", "ScoreIndicatorHighscore", "CurrencyPickup", "menuSwoosh", "secondChance"}) {
        Engine::SoundRequests::PlaySound(id);
        EXPECT_TRUE(library.IsPlaying(id)) << id;
    }
    Engine::SoundRequests::StopSound("secondChance");
    EXPECT_FALSE(library.IsPlaying("secondChance"));
    // "Perfect" climbs with each play; the run's reset brings it back down.
    const float plain = library.NextPitch("CurrencyPickup");
    // The pitch set is a factor on the sound's own pitch, not an absolute value, hence plain *
    // 1.25.
    Engine::SoundRequests::SetSoundPitch("CurrencyPickup", 1.25f);
    EXPECT_FLOAT_EQ(library.NextPitch("CurrencyPickup"), plain * 1.25f);
    EXPECT_GT(library.NextPitch("Perfect"), firstPerfect);
    Engine::SoundRequests::ResetSoundPitch("Perfect");
    EXPECT_FLOAT_EQ(library.NextPitch("Perfect"), firstPerfect);

    // Another scene has its own runtime; neither sees the other's.
    auto second = AudioRuntime::Create(options);
    {
        Engine::Scene other;
        second->Attach(other);
        Engine::Scene::CurrentScope inOther(other);
        EXPECT_EQ(AudioContext::Current(), &second->library());
    }
    EXPECT_EQ(AudioContext::Current(), &library);
    // The runtime going takes its services with it; a request then does nothing.
    runtime.reset();
    EXPECT_EQ(AudioContext::Current(), nullptr);
    EXPECT_EQ(Engine::SoundRequests::Current(), nullptr);
    EXPECT_EQ(Engine::Haptics::Current(), nullptr);
    Engine::SoundRequests::PlaySound("Jump");
}

TEST(AudioRuntime, TheSceneObjectsPlayMusicAndKeepTheStoredSwitches) {
    CurrentStore store;
    store.Saves().SaveBool("isMusicOn", false);
    AudioRuntime::Options options;
    options.openDevice = false;
    auto runtime = AudioRuntime::Create(options);
    Engine::SoundLibrary& library = runtime->library();
    Engine::Scene scene;
    Engine::Scene::CurrentScope context(scene);
    runtime->Attach(scene);
    auto objects = Zentrova::Torvella::Audio::CreateAudioObjects(scene);
    // Ten frames of 0.125 s are 1.25 s, longer than the 1 s rise of the music, so a wrong rise
    // would have lifted the level by now.
    for (int i = 0; i < 10; ++i) {
        scene.Frame(0.125);
        runtime->Update(0.125f);
    }
    // Start values that differ from the expected -80 and 0, so a failed GetFloat cannot pass for a
    // reading.
    float music = 0.0f, sfx = -1.0f;
    library.Mixer().GetFloat("MusicVolume", music);
    library.Mixer().GetFloat("SFXVolume", sfx);
    EXPECT_EQ(music, -80.0f);
    EXPECT_EQ(sfx, 0.0f);
    EXPECT_FALSE(library.AllMuted());
    ASSERT_NE(objects.music->Music(), nullptr);
    // Switched off means silent, not stopped: the music runs on at -80 dB, and raising the level
    // is enough to hear it.
    EXPECT_TRUE(objects.music->Music()->IsPlaying());

    // The settings screen finds the switch; its on level is the mixer's, not the
    // player's quiet start.
    auto* manager = Zentrova::Framework::AudioMixerGroupSettingsManager::Instance();
    ASSERT_EQ(manager->GetMixerGroupSettings("Music"), objects.musicSwitch);
    objects.musicSwitch->ValueChanged(true);
    for (int i = 0; i < 5; ++i) scene.Frame(0.125);
    library.Mixer().GetFloat("MusicVolume", music);
    EXPECT_EQ(music, 0.0f);
    EXPECT_GT(objects.music->Music()->EffectiveGain(), 0.0f);
}

std::filesystem::path FreshFolder(const std::string& name) {
    // The process id keeps parallel runs apart. Anything left under that name is cleared, and the
    // folder is not created, so a test can tell whether the runtime made it.
    auto dir =
        std::filesystem::temp_directory_path() / ("torvella-audioruntime-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// The game starts before its sounds: early requests play nothing, the music comes in
// when its loop is ready, and the next launch reads what the first one rendered.
TEST(ThreadsAudioRuntime, TheGameStartsBeforeItsSoundsAndTheNextLaunchReadsThem) {
    CurrentStore store;
    const auto data = FreshFolder("launch");
    AudioRuntime::Options options;
    options.dataFolder = data;
    int probes = 0;
    options.deviceProbe = [&probes] {
        ++probes;
        return true;
    };
    {
        // This block is the first launch. The scene inside ends before the runtime, and the
        // runtime ends before the second launch reads its cache.
        auto runtime = AudioRuntime::Create(options);
        Engine::SoundLibrary& library = runtime->library();
        EXPECT_EQ(probes, 1);
        EXPECT_GT(runtime->LoadedCount(), 30);
        // Create returns with the sounds known but not yet ready, while loading goes on.
        EXPECT_FALSE(runtime->Ready());
        {
            Engine::Scene scene;
            Engine::Scene::CurrentScope context(scene);
            runtime->Attach(scene);
            auto objects = Zentrova::Torvella::Audio::CreateAudioObjects(scene);
            scene.Frame(1.0f / 60.0f);
            Engine::SoundRequests::PlaySound("menuSwoosh");
            EXPECT_FALSE(library.IsPlaying("menuSwoosh"));
            ASSERT_NE(objects.music->Music(), nullptr);
            EXPECT_TRUE(objects.music->Music()->HasClip());
            EXPECT_FALSE(objects.music->Music()->ClipReady());
            runtime->Update(1.0f / 60.0f);

            // Frames go on while the sounds come in (bounded, so a hang fails rather than waits).
            for (int i = 0; i < 5000 && !runtime->Ready(); ++i) {
                scene.Frame(1.0f / 60.0f);
                runtime->Update(1.0f / 60.0f);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ASSERT_TRUE(runtime->Ready());
            EXPECT_TRUE(objects.music->Music()->ClipReady());
            EXPECT_TRUE(objects.music->Music()->IsPlaying());
            Engine::SoundRequests::PlaySound("menuSwoosh");
            EXPECT_TRUE(library.IsPlaying("menuSwoosh"));
            // Sounds are rendered only for a device. In this fresh folder there is no cache to
            // read, so with a device every loaded clip must have been synthesized.
            if (library.HasDevice()) {
                EXPECT_EQ(library.ClipsSynthesized(), runtime->LoadedCount());
            }
        }
    }
    if (!std::filesystem::exists(data / AudioRuntime::kCacheFolderName))
        GTEST_SKIP() << "no OpenAL device, not even the null one: nothing was rendered";
    auto again = AudioRuntime::Create(options);
    again->WaitUntilReady();
    // The counts are the reverse of the first launch: all clips from the cache, none rendered.
    EXPECT_EQ(again->library().ClipsFromCache(), again->LoadedCount());
    EXPECT_EQ(again->library().ClipsSynthesized(), 0);
    again.reset();
    std::filesystem::remove_all(data);
}

// The program decides whether a device is worth trying; --mute does not even ask.
TEST(AudioRuntime, ThePlatformsProbeDecidesWhetherADeviceIsTried) {
    const auto data = FreshFolder("probe");
    for (bool mute : {false, true}) {
        Engine::LogCapture log;
        AudioRuntime::Options options;
        options.mute = mute;
        options.dataFolder = data;
        int probes = 0;
        options.deviceProbe = [&probes] {
            ++probes;
            return false;
        };
        auto runtime = AudioRuntime::Create(options);
        runtime->Update(1.0f / 60.0f);
        EXPECT_EQ(probes, mute ? 0 : 1);
        EXPECT_FALSE(runtime->library().HasDevice());
        // The message belongs to a failed probe, so it must be missing when mute has skipped the
        // probe.
        EXPECT_EQ(log.Contains("no sound hardware or sound server found"), !mute);
        // Nothing to render for no device: every sound answers at once, silently.
        EXPECT_TRUE(runtime->Ready());
        EXPECT_GT(runtime->LoadedCount(), 30);
        EXPECT_TRUE(runtime->library().Play("CharacterJump").Valid());
        EXPECT_TRUE(runtime->library().IsPlaying("CharacterJump"));
    }
    // No rendering means no cache, so the data folder was never created.
    EXPECT_FALSE(std::filesystem::exists(data));
}

// --- Recording what the game plays, through OpenAL's wave writer ---------------

// Mono 16-bit samples of a WAV file; none when it cannot be read.
std::optional<std::vector<int16_t>> ReadWav(const std::filesystem::path& path) {
    // The format chunk is not looked at: the samples are taken as mono 16-bit because the test's
    // own OpenAL configuration asks for that.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Little-endian, so the bytes 44 AC 00 00 are 44100. Going through uint8_t first stops a byte
    // above 127 from being extended with its sign. The range is not checked here; the loop
    // condition below guarantees the 8 header bytes.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 12 || std::string(bytes.data(), 4) != "RIFF" || std::string(bytes.data() + 8, 4) != "WAVE")
        return std::nullopt;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        const size_t size = u32(at + 4);
        if (id == "data") {
            // The header may promise more than the file holds, so the end is held to the bytes
            // really read.
            const size_t end = std::min(bytes.size(), at + 8 + size);
            std::vector<int16_t> samples;
            for (size_t i = at + 8; i + 1 < end; i += 2)
                samples.push_back(
                    static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
            return samples;
        }
        // Skips the 8-byte header, the body and, for an odd size, one pad byte: a 16-byte chunk at
        // 12 leads to 36, a 5-byte one to 26.
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

double Rms(const std::vector<int16_t>& samples) {
    double sum = 0.0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    // No samples answers 0 instead of dividing by zero, so a caller must check the count
    // separately before reading 0 as silence.
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Sets environment variables for its lifetime and puts the old values back.
class ScopedEnv {
public:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        // Copies the old value before setenv can overwrite it; nullopt records that the variable
        // was not set at all, which differs from being empty.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // Newest first, so a name set twice ends with its oldest value.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The WAV a recording test writes. The death-test child runs the test again from
// its start, so the parent hands the path down through the environment.
std::filesystem::path RecordingPath(const char* name) {
    const std::string var = std::string("TORVELLA_TEST_RECORDING_") + name;
    // The child has another process id and would build another name, so it takes the one its
    // parent left here.
    if (const char* given = std::getenv(var.c_str())) return given;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("torvella_recording_" + std::string(name) + "_" + std::to_string(::getpid()) + ".wav");
    setenv(var.c_str(), path.c_str(), 1);
    return path;
}

// Runs in a child process of its own: OpenAL reads its settings once per process,
// and the rest of the suite uses its null device. Exits 0 when the sounds were played.
[[noreturn]] void RecordGameSounds(const std::filesystem::path& wav, bool gameMute) {
    const std::filesystem::path conf = wav.string() + ".conf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // OpenAL reads it.
    std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\n[wave]\nfile=" << wav.string()
                        << "\n";
    int code = 0;
    {
        // First in the block, so it is destroyed last and the settings hold until the runtime is
        // gone.
        ScopedEnv env;
        env.Set("ALSOFT_CONF", conf.string());
        env.Set("ALSOFT_DRIVERS", "wave");
        CurrentStore store;
        store.Settings().SetInt("PPMuteAudio", gameMute ? 1 : 0);
        auto audio = AudioRuntime::Create(AudioRuntime::Options{});
        audio->WaitUntilReady();
        // Code 3 marks a device that did not open, so the parent does not take an empty recording
        // for silence.
        if (!audio->library().HasDevice()) std::_Exit(3);

        Engine::Scene scene;
        audio->Attach(scene);
        scene.CreateObject("AudioVolumizer")->AddComponent<AudioVolumizer>();
        // A jump, a perfect landing with its cheer and a coin, at the game's pace.
        const std::vector<std::pair<double, const char*>> plan{
            {0.05, "CharacterJump"}, {0.30, "CharacterLand"},  {0.32, "Perfect"},
            {0.35, "theme1Cheer"},   {0.70, "CurrencyPickup"}, {0.90, "ScoreIndicatorHighscore"}};
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        size_t next = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            const auto now = std::chrono::steady_clock::now();
            const double elapsed = std::chrono::duration<double>(now - start).count();
            const float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            scene.Frame(dt);
            // The plan must stay sorted by time. A late pass catches up: at 0.33 s both the
            // landing at 0.30 and "Perfect" at 0.32 are requested, if still due.
            for (; next < plan.size() && plan[next].first <= elapsed; ++next)
                Engine::SoundRequests::PlaySound(plan[next].second);
            audio->Update(dt);
            // Half a second after the last request at 0.90 s, so its sound gets into the
            // recording.
            if (elapsed > 1.4) break;
        }
        if (next != plan.size()) code = 4;
    }
    // _Exit runs no destructors, which is why the runtime lives in the block above and is gone by
    // now.
    std::_Exit(code);
}

class AudioRecording : public ::testing::Test {
protected:
    // Makes the child start the test program anew instead of going on from a fork, so OpenAL has
    // not read any settings yet.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    std::vector<int16_t> Record(const char* name, bool gameMute) {
        const std::filesystem::path wav = RecordingPath(name);
        // The child never comes back from this line; the parent goes on here once the child has
        // ended, whatever its exit code.
        EXPECT_EXIT(RecordGameSounds(wav, gameMute), ::testing::ExitedWithCode(0), "");
        unsetenv((std::string("TORVELLA_TEST_RECORDING_") + name).c_str());
        std::optional<std::vector<int16_t>> samples = ReadWav(wav);
        std::error_code ec;
        std::filesystem::remove(wav, ec);
        std::filesystem::remove(wav.string() + ".conf", ec);
        EXPECT_TRUE(samples.has_value()) << "no WAV written at " << wav;
        return samples.value_or(std::vector<int16_t>{});
    }
};

TEST_F(AudioRecording, GameSoundsReachTheDevice) {
    std::vector<int16_t> samples = Record("audible", false);
    // About a second of 44.1 kHz mono, and clearly more than noise.
    EXPECT_GT(samples.size(), 22050u);
    EXPECT_GT(Rms(samples), 300.0);
}

TEST_F(AudioRecording, TheGamesMuteRecordsSilence) {
    std::vector<int16_t> samples = Record("muted", true);
    // An empty recording would also have an Rms of 0, so the length has to show that silence was
    // really recorded.
    EXPECT_GT(samples.size(), 22050u);
    EXPECT_LT(Rms(samples), 4.0);
}

}  // namespace
