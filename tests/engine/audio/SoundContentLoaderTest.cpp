/*
 * Feeds JSON texts to the sound content loader and checks what arrives in SoundContent: the parsed
 * sounds and music, and one line of text for each problem. Errors do not stop the loading; a bad
 * entry is left out and the rest is kept. ParseText adds to the content it is given, so several
 * files can be gathered into one and ids compared across them. The last test loads the game's real
 * content, renders it and hands it to a SoundLibrary.
 */
#include "engine/audio/SoundContentLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/SoundLibrary.h"
#include "engine/audio/Synthesizer.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace Engine;

namespace {

// The valid neighbour placed beside a bad entry. Its id differs from the "x" the bad entries use,
// so no error about a repeated id can mix in.
const char* kGoodSound = R"({"id": "ok", "duration": 0.1, "layers": [{"waveform": "sine", "frequency": 440}]})";

// The same for the music section, with chords because its track is a pitched one.
const char* kGoodMusic = R"({"id": "m", "tempo": 120, "bars": 1, "chords": [[60, 64, 67]],
    "tracks": [{"name": "pad", "role": "chord", "pattern": "x...", "instrument": {"waveform": "sine"}}]})";

// Both parts must be in the same line; a place from one error and a reason from another do not
// count as a match.
bool AnyContains(const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
    for (const auto& l : lines)
        if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
}

std::string Dump(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

}  // namespace

TEST(SoundContentLoaderTest, ABadEntryIsNamedPreciselyAndSkipped) {
    // The path names the spot inside the JSON, with list positions counted from 0, and expected is
    // a piece of the message that must follow it.
    struct Case {
        const char* section;
        std::string entry;
        const char* path;
        const char* expected;
    };
    // Each entry has a single fault and is otherwise valid, since the loop accepts exactly one
    // error. The bass case lacks the chords a pitched track needs, while the "hit" tracks do
    // without. In the last case each value is fine by itself, but 64 bars of 4 beats at 30 beats
    // per minute last 64 * 4 * 2 = 512 s, over the 120 s limit, so the error points at the whole
    // entry.
    const Case cases[] = {
        {"sounds", R"({"id": "x", "duration": 0.1, "layers": [{"waveform": "sin", "frequency": 440}]})",
         "/sounds/0/layers/0/waveform", "one of sine, square"},
        {"sounds", R"({"id": "x", "duration": 0.1})", "/sounds/0/layers", "a list, found nothing (missing)"},
        {"sounds", R"({"id": "x", "duration": -1, "layers": [{"waveform": "sine", "frequency": 440}]})",
         "/sounds/0/duration", "a number in 0.01..10, found -1"},
        {"sounds", R"({"id": "x", "duration": 0.1, "layers": [{"waveform": "square", "frequency": "high"}]})",
         "/sounds/0/layers/0/frequency", "a frequency in Hz or an object"},
        {"sounds", R"({"id": "x", "duration": 0.1, "layers": [{"waveform": "saw"}]})", "/sounds/0/layers/0/frequency",
         "found nothing"},
        {"sounds", R"({"id": "x", "duration": 0.1, "layers": [{"waveform": "sine", "frequency": 440, "delay": 0.2}]})",
         "/sounds/0/layers/0/delay", "less than the sound's duration"},
        {"sounds",
         R"({"id": "x", "duration": 0.1, "layers": [{"waveform": "sine", "frequency": 440, "envelope": {"sustain": 2}}]})",
         "/sounds/0/layers/0/envelope/sustain", "a number in 0..1"},
        {"sounds", R"({"duration": 0.1, "layers": [{"waveform": "sine", "frequency": 440}]})", "/sounds/0/id",
         "a text"},
        {"sounds", R"("Jump")", "/sounds/0", "an object"},
        {"sounds", R"({"id": "x", "duration": 0.1, "maxVoices": 2.5, "layers": [{"waveform": "noise"}]})",
         "/sounds/0/maxVoices", "a whole number, found 2.5"},
        {"music", R"({"id": "x", "tempo": 120, "chords": [[60]], "tracks": [{"name": "a", "role": "arp",
            "pattern": "x-x-", "instrument": {"waveform": "sine"}}]})",
         "/music/0/tracks/0/pattern", "'x', 'o' and '.'"},
        {"music", R"({"id": "x", "tempo": 120, "tracks": [{"name": "a", "role": "bass", "pattern": "x",
            "instrument": {"waveform": "sine"}}]})",
         "/music/0/chords", "chords for the pitched tracks"},
        {"music", R"({"id": "x", "tempo": 120, "tracks": [{"name": "kick", "role": "hit", "pattern": "x",
            "instrument": {"waveform": "sine", "frequency": 60}}], "intro": {"track": "kick", "notes": []}})",
         "/music/0/intro/track", "the name of a pitched track"},
        {"music", R"({"id": "x", "tempo": 30, "bars": 64, "tracks": [{"name": "kick", "role": "hit", "pattern": "x",
            "instrument": {"waveform": "sine", "frequency": 60}}]})",
         "/music/0", "music of at most 120 s"},
    };
    for (const Case& c : cases) {
        // Adds the JSON of the entry to a failure's output, as the cases share the same checks.
        SCOPED_TRACE(c.entry);
        SoundContent content;
        const std::string other = std::string(c.section) == "music" ? kGoodMusic : kGoodSound;
        // Puts the bad entry first, which is why the paths in the table say /0, and the good one
        // after it, so that loading has to go on past the error.
        const std::string text = std::string("{\"") + c.section + "\": [" + c.entry + ", " + other + "]}";
        SoundContentLoader::ParseText(text, "content/sounds/test.json", content);
        // File, path and the start of the message are searched as one string, so a longer path
        // that merely begins the same way does not match.
        const std::string where = std::string("content/sounds/test.json: ") + c.path + ": expected";
        EXPECT_TRUE(AnyContains(content.errors, where, c.expected)) << Dump(content.errors);
        // One mistake gives one error: a bad value must not set off further complaints about the
        // entry.
        EXPECT_EQ(content.errors.size(), 1u) << Dump(content.errors);
        // The bad entry is skipped; its good neighbour is not.
        const size_t loaded = std::string(c.section) == "music" ? content.music.size() : content.sounds.size();
        EXPECT_EQ(loaded, 1u);
    }
}

TEST(SoundContentLoaderTest, BrokenFilesAndRepeatedIdsAreReported) {
    SoundContent content;
    // The list is never closed, so the parser fails before there is any entry to name, and the
    // message carries the file alone.
    SoundContentLoader::ParseText("{\"sounds\": [", "content/sounds/cut.json", content);
    ASSERT_EQ(content.errors.size(), 1u);
    EXPECT_NE(content.errors[0].find("content/sounds/cut.json: not valid JSON"), std::string::npos);

    // ParseText adds to what is there, so errors from the step before must be cleared.
    content = {};
    SoundContentLoader::ParseText("[1, 2]", "content/sounds/list.json", content);
    EXPECT_TRUE(AnyContains(content.errors, "content/sounds/list.json: /: expected an object", "found an array"));

    content = {};
    SoundContentLoader::ParseText(std::string("{\"sounds\": [") + kGoodSound + "]}", "a.json", content);
    // The same id from a second file: the sound read first stays, and the error names the file
    // that repeated it.
    SoundContentLoader::ParseText(std::string("{\"sounds\": [") + kGoodSound + "]}", "b.json", content);
    EXPECT_EQ(content.sounds.size(), 1u);
    EXPECT_TRUE(AnyContains(content.errors, "b.json: /sounds/0/id", "an id not used"));

    content = {};
    // A file that cannot be opened ends up in the same error list as faulty JSON.
    SoundContentLoader::LoadFile("/nonexistent/sounds.json", content);
    EXPECT_TRUE(AnyContains(content.errors, "/nonexistent/sounds.json", "cannot be read"));
}

// A misspelt key would silently leave its value at the default: it is an error like
// any other, and the entry it is in is left out.
TEST(SoundContentLoaderTest, UnknownKeysAreErrorsWithTheirPlace) {
    SoundContent content;
    // Two unknown keys at different depths: "atack" inside a layer and "sfx" at the top. The first
    // costs its sound "a"; the second belongs to no entry and so must not cost any sound.
    SoundContentLoader::ParseText(
        std::string(R"({"sounds": [{"id": "a", "duration": 0.1, "layers": [{"waveform": "sine", "frequency": 440,
            "atack": 1}]}, )") +
            kGoodSound + R"(], "sfx": []})",
        "t.json", content);
    ASSERT_EQ(content.errors.size(), 2u) << Dump(content.errors);
    EXPECT_TRUE(
        AnyContains(content.errors, "t.json: /sfx: expected one of the fields mixer, sounds, music", "an unknown key"));
    EXPECT_TRUE(AnyContains(content.errors, "t.json: /sounds/0/layers/0/atack: expected one of the fields waveform",
                            "an unknown key"));
    ASSERT_EQ(content.sounds.size(), 1u);
    // The survivor has to be the good one, not the misspelt entry with a default attack.
    EXPECT_EQ(content.sounds[0].id, "ok");
}

TEST(SoundContentLoaderTest, ReadsEveryFieldOfASound) {
    SoundContent content;
    // Uses both ways of writing a value: frequency and lowPass are objects with a start and an
    // end, highPass is a bare number. The group is "Music" on a sound, so it has to come from the
    // text and not from the section.
    SoundContentLoader::ParseText(R"({"sounds": [{
        "id": "full", "category": "Reward", "group": "Music", "duration": 0.5, "volume": 0.4, "pitch": 1.5,
        "pitchSteps": [0, 2, 4], "maxVoices": 2, "loop": true, "seed": 9,
        "echo": {"delay": 0.1, "feedback": 0.3, "mix": 0.2},
        "layers": [{"waveform": "square", "duty": 0.25, "detune": 7, "delay": 0.1, "duration": 0.3, "volume": 0.5,
                    "frequency": {"start": 300, "end": 600, "curve": "easeOut", "time": 0.2},
                    "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.5, "release": 0.1},
                    "vibrato": {"rate": 6, "depth": 0.5, "delay": 0.05},
                    "lowPass": {"start": 3000, "end": 1000, "resonance": 2}, "highPass": 200}]}]})",
                                  "t.json", content);
    // Stops here on any error, because a rejected entry would leave no sounds[0] to look at.
    ASSERT_TRUE(content.errors.empty()) << Dump(content.errors);
    ASSERT_EQ(content.sounds.size(), 1u);
    const SoundDescription& s = content.sounds[0];
    EXPECT_EQ(s.category, "Reward");
    EXPECT_EQ(s.group, "Music");
    EXPECT_FLOAT_EQ(s.pitch, 1.5f);
    EXPECT_EQ(s.pitchSteps, (std::vector<float>{0, 2, 4}));
    EXPECT_EQ(s.maxVoices, 2);
    EXPECT_TRUE(s.loop);
    EXPECT_EQ(s.seed, 9u);
    EXPECT_FLOAT_EQ(s.echo.feedback, 0.3f);
    const SoundLayer& l = s.layers[0];
    EXPECT_EQ(l.waveform, Waveform::Square);
    EXPECT_FLOAT_EQ(l.duty, 0.25f);
    EXPECT_FLOAT_EQ(l.frequency.end, 600.0f);
    EXPECT_EQ(l.frequency.curve, SweepCurve::EaseOut);
    EXPECT_FLOAT_EQ(l.frequency.time, 0.2f);
    EXPECT_FLOAT_EQ(l.envelope.sustain, 0.5f);
    EXPECT_FLOAT_EQ(l.vibrato.depth, 0.5f);
    EXPECT_FLOAT_EQ(l.lowPass.end, 1000.0f);
    EXPECT_FLOAT_EQ(l.lowPass.resonance, 2.0f);
    // The bare 200 has to arrive as the start value.
    EXPECT_FLOAT_EQ(l.highPass.start, 200.0f);
    EXPECT_FLOAT_EQ(l.delay, 0.1f);
}

// The game plays these by name; each must exist in content and sound right.
TEST(SoundContentLoaderTest, TheGameContentLoadsCompleteAndClean) {
    SoundContent content = SoundContentLoader::LoadDirectory(SoundContentLoader::DefaultFolder());
    EXPECT_TRUE(content.errors.empty()) << Dump(content.errors);

    // The comparison is exact, so upper and lower case count: "Jump" and "jump" would be different
    // sounds.
    std::vector<std::string> ids = {"menuSwoosh",
                                    "levelCompleted",
                                    "characterUnlocking",
                                    "ChallengeCompletedTop",
                                    "ChallengeBarIncrease",
                                    "ChallengeBarDecrease",
                                    "secondChance",
                                    "CharacterJump",
                                    "Jump",
                                    "CharacterLand",
                                    "CharacterDeath",
                                    "Perfect",
                                    "ScoreIndicatorHighscore",
                                    "ScoreIndicatorAveragePrevious",
                                    "ScoreIndicatorTodaysBest",
                                    "CurrencyPickup",
                                    "ToggleOn",
                                    "ToggleOff",
                                    "CurrencyReward",
                                    "CurrencyRemove"};
    // Adds "theme1Death" and "theme1Cheer" up to "theme8Cheer", 16 more ids on top of the 20
    // above.
    for (int theme = 1; theme <= 8; ++theme) {
        ids.push_back("theme" + std::to_string(theme) + "Death");
        ids.push_back("theme" + std::to_string(theme) + "Cheer");
    }
    for (const std::string& id : ids) {
        auto it = std::find_if(content.sounds.begin(), content.sounds.end(), [&](auto& s) { return s.id == id; });
        // Must be an ASSERT, since the iterator is dereferenced on the next line.
        ASSERT_NE(it, content.sounds.end()) << id;
        EXPECT_EQ(it->group, "SFX") << id;
    }
    // Goes over all the sounds in the content, so one that is missing from the list above is still
    // rendered and measured.
    for (const SoundDescription& s : content.sounds) {
        SCOPED_TRACE(s.id);
        PcmBuffer pcm = Synthesizer::Render(s);
        // A floor for the average level: a sound that parses well but renders as near silence
        // fails here.
        EXPECT_GT(pcm.Rms(), 0.03f);
        // Starting and ending at 0 avoids the click of a sudden jump in the waveform.
        EXPECT_EQ(pcm.samples.front(), 0);
        EXPECT_EQ(pcm.samples.back(), 0);
        EXPECT_LE(pcm.Seconds(), 4.0f);  // effects stay short
    }

    // The streak sound climbs with every step of a long streak.
    auto perfect =
        std::find_if(content.sounds.begin(), content.sounds.end(), [](auto& s) { return s.id == "Perfect"; });
    // The id list above has already shown that "Perfect" exists, so the iterator can be used
    // without another check.
    ASSERT_GE(perfect->pitchSteps.size(), 8u);
    // Starts at 1 because each step is compared with the one before. Equal neighbours fail too, as
    // the pitch must rise every time.
    for (size_t i = 1; i < perfect->pitchSteps.size(); ++i)
        EXPECT_GT(perfect->pitchSteps[i], perfect->pitchSteps[i - 1]);

    // The music player restarts the loop at 1.084 s: the music's loop point.
    auto music = std::find_if(content.music.begin(), content.music.end(), [](auto& m) { return m.id == "music"; });
    ASSERT_NE(music, content.music.end());
    EXPECT_EQ(music->group, "Music");
    EXPECT_EQ(music->category, "Music");
    PcmBuffer pcm = Synthesizer::RenderMusic(*music);
    // 47804 / 44100 is about 1.084 s. Counting in samples pins the loop point more tightly than
    // the rounded seconds would.
    EXPECT_FLOAT_EQ(pcm.LoopStartSeconds(), 47804.0f / Synthesizer::kSampleRate);
    // Intro and loop are measured apart, so a silent intro cannot hide behind a loud loop. The
    // intro has the lower floor.
    EXPECT_GT(pcm.Rms(0, pcm.loopStart), 0.01f);
    EXPECT_GT(pcm.Rms(pcm.loopStart, -1), 0.05f);

    // Every sound's group exists in the authored mixer, so nothing is rerouted.
    LogCapture log;
    // Built after the capture, so warnings from the constructor count as well as those from Load.
    SoundLibrary library(AudioTest::Silent());
    // Load returns how many clips it took, so equality with both lists together means that none
    // was turned away.
    EXPECT_EQ(library.Load(content), static_cast<int>(content.sounds.size() + content.music.size()));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
