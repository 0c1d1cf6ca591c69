/*
 * Launches the built program through the shell and checks its exit code, its output and what it
 * leaves in the data folder. A typical test takes a folder of its own, runs the program on it one
 * or more times, and reads the result back with --dump-saves or through the engine's storage and
 * sound classes. RunProgram returns only after the program has ended, so a later launch or read
 * sees finished data. State passes between launches through the data folder alone, which is why
 * tests that need a first launch start from FreshDir.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundCache.h"
#include "engine/audio/SoundContentLoader.h"
#include "engine/audio/Synthesizer.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "game/audio/AudioBootstrap.h"

namespace {

// The code stays -1 when the command could not be started, and is also -1 when it did not exit
// normally, so a check for 0 or 2 fails in both cases.
struct Result {
    int code = -1;
    std::string out;
};

// Runs the real program; stderr is folded into the output.
Result RunProgram(const std::string& args) {
    // The arguments are pasted into a shell command without quoting, so callers must pass text the
    // shell splits as intended; a data folder path with a space would become two arguments.
    std::string cmd = std::string(TORVELLA_BINARY) + " " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // The output is read to its end before this. pclose waits for the command to finish and gives
    // the status that holds the exit code.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Gives a path with nothing at it: leftovers are removed, but the folder is not created, so
// whatever opens it must do that. The process id keeps test processes running at the same time
// apart.
std::filesystem::path FreshDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("torvella-program-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

TEST(ProgramTest, HelpAndBadOptions) {
    Result help = RunProgram("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--data-dir", "--headless", "--seed", "--now", "--frames", "--dump-saves"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    Result bad = RunProgram("--no-such-option");
    EXPECT_EQ(bad.code, 2);
    // The whole output is compared, so an extra log line on stdout or stderr would fail this.
    EXPECT_EQ(bad.out, "torvella: unknown option '--no-such-option' (see --help)\n");
    // A known option with a bad value ends with the same code as an unknown option.
    EXPECT_EQ(RunProgram("--frames soon").code, 2);
}

TEST(ProgramTest, DumpSavesPrintsEveryValueWithItsType) {
    auto dir = FreshDir("dump");
    {
        // The inner block destroys the storage before the program opens the same folder.
        auto storage = Engine::Storage::Open(dir);
        storage->Settings().SetInt("PPHighScore", 12);
        storage->Settings().SetString("PPTodayTime", "638700000000000000");
        storage->Saves().SaveInt("SavedCurrency", 75);
        storage->Saves().SaveBoolArray("Flags", {true, false});
    }
    Result r = RunProgram("--data-dir " + dir.string() + " --dump-saves");
    ASSERT_EQ(r.code, 0) << r.out;
    // Everything printed must form one JSON document. The false turns a parse error into a
    // discarded value instead of an exception, so the next check can show the output.
    auto j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    EXPECT_EQ(j["settings"]["PPHighScore"]["value"], 12);
    EXPECT_EQ(j["settings"]["PPHighScore"]["type"], "int");
    EXPECT_EQ(j["saves"]["SavedCurrency"]["value"], 75);
    EXPECT_EQ(j["saves"]["Flags"]["value"], nlohmann::json::parse("[true,false]"));
    std::filesystem::remove_all(dir);
}

TEST(ProgramTest, HeadlessFramesQuitCleanly) {
    auto dir = FreshDir("frames");
    Result r = RunProgram("--headless --frames 30 --seed 1 --now 2026-12-23T09:00:00 --data-dir " + dir.string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "torvella.db"));
    std::filesystem::remove_all(dir);
}

// Picks out the lines that parse as JSON and start with a brace; log lines and broken JSON are
// dropped without an error, so callers check the count themselves.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        // A last line without a newline still counts. Then start becomes out.size() + 1 and the
        // loop ends.
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        if (!line.empty() && line[0] == '{') {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded()) lines.push_back(j);
        }
        start = end + 1;
    }
    return lines;
}

// The same seed gives the same runs line for line, and the bot plays well
// enough to reach scores in the tens.
TEST(ProgramTest, AutoplayIsRepeatableAndScores) {
    // Each launch gets its own folder, because a second launch on the same one would go on from
    // the first one's saves and could play differently.
    auto a = FreshDir("auto-a"), b = FreshDir("auto-b");
    const std::string args = " --headless --autoplay 3 --seed 11 --now 2026-12-23T09:00:00 --log-level error";
    Result first = RunProgram("--data-dir " + a.string() + args);
    Result second = RunProgram("--data-dir " + b.string() + args);
    ASSERT_EQ(first.code, 0) << first.out;
    auto runs = JsonLines(first.out);
    // Checked before the comparison, so that two empty lists cannot pass as equal.
    ASSERT_EQ(runs.size(), 3u) << first.out;
    EXPECT_EQ(JsonLines(second.out), runs);
    int best = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i]["run"], static_cast<int>(i + 1));
        for (const char* key : {"score", "jumps", "perfect", "coins", "seconds"}) EXPECT_TRUE(runs[i].contains(key));
        best = std::max(best, runs[i]["score"].get<int>());
    }
    // The best of the three runs has to reach 10; the others may score less.
    EXPECT_GE(best, 10);
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
}

// Coins picked up in the runs and the rewards of the challenges completed reach the
// stored balance on top of the first-launch grant, and the statistics count the runs
// and jumps.
TEST(ProgramTest, AutoplayCoinsAndStatisticsAreStored) {
    auto dir = FreshDir("coins");
    Result r = RunProgram("--data-dir " + dir.string() +
                          " --headless --autoplay 3 --seed 5 --cohort Currency --log-level error");
    ASSERT_EQ(r.code, 0) << r.out;
    auto runs = JsonLines(r.out);
    ASSERT_EQ(runs.size(), 3u) << r.out;
    int coins = 0, rewards = 0, jumps = 0;
    for (const auto& run : runs) {
        coins += run["coins"].get<int>();
        rewards += run["reward"].get<int>();
        jumps += run["jumps"].get<int>();
    }
    // Without at least one coin the balance check below would not show that picked-up coins are
    // stored.
    EXPECT_GT(coins, 0);
    Result dump = RunProgram("--data-dir " + dir.string() + " --dump-saves");
    auto saves = nlohmann::json::parse(dump.out, nullptr, false);
    ASSERT_FALSE(saves.is_discarded()) << dump.out;
    // 75 is the first-launch grant. With 8 coins and 20 in rewards, for example, the balance must
    // be 75 + 8 + 20 = 103.
    EXPECT_EQ(saves["saves"]["TotalCurrencyValue"]["value"], 75 + coins + rewards);
    EXPECT_EQ(saves["saves"]["TotalRunsValue"]["value"], 3);
    EXPECT_EQ(saves["saves"]["TotalJumpsValue"]["value"], jumps);
    EXPECT_EQ(saves["settings"]["PPFirstTime"]["value"], 0);
    std::filesystem::remove_all(dir);
}

// With challenges on, the bot completes the chain's first challenges: each line says
// which one its run finished (or null) and the coins that earned, and the balance holds
// every reward, the last one's included (the bot passes its completion screen). A
// second launch goes on from the stored challenge.
TEST(ProgramTest, AutoplayCompletesTheFirstChallengesAndARestartGoesOn) {
    auto dir = FreshDir("challenges");
    const std::string args = " --headless --cohort Currency --log-level error --data-dir " + dir.string();
    Result first = RunProgram("--seed 3 --autoplay 5" + args);
    ASSERT_EQ(first.code, 0) << first.out;
    auto runs = JsonLines(first.out);
    ASSERT_EQ(runs.size(), 5u) << first.out;
    // last holds the latest challenge finished. Starting at 0 makes the first one expected number
    // 1.
    int coins = 0, rewards = 0, last = 0;
    for (const auto& run : runs) {
        // Stops here if a key is absent, because indexing a const JSON object with a missing key
        // is undefined behaviour.
        ASSERT_TRUE(run.contains("challenge") && run.contains("reward")) << run.dump();
        coins += run["coins"].get<int>();
        rewards += run["reward"].get<int>();
        if (run["challenge"].is_null()) {
            EXPECT_EQ(run["reward"], 0);
            continue;
        }
        // Challenges must finish in order with no gaps. Runs that finish none leave last alone, so
        // 1, null, 2 passes and 1, null, 3 does not.
        EXPECT_EQ(run["challenge"].get<int>(), last + 1) << run.dump();
        EXPECT_GE(run["reward"].get<int>(), 20);
        last = run["challenge"].get<int>();
    }
    EXPECT_GE(last, 3);  // the first challenges are within the bot's reach
    auto saves = nlohmann::json::parse(RunProgram("--data-dir " + dir.string() + " --dump-saves").out, nullptr, false);
    ASSERT_FALSE(saves.is_discarded());
    EXPECT_EQ(saves["saves"]["TotalCurrencyValue"]["value"], 75 + coins + rewards);
    // The store holds the challenge to play next: after finishing 3 it must say 4.
    EXPECT_EQ(saves["saves"]["Challenge_Number"]["value"], last + 1);
    EXPECT_EQ(saves["saves"]["ChallengeRewardPending_Amount"]["value"], 0);

    // args carries the same data folder, so this launch starts from the saves just checked.
    Result second = RunProgram("--seed 4 --autoplay 4" + args);
    ASSERT_EQ(second.code, 0) << second.out;
    // Stays 0 if no run finishes a challenge, which fails the check below because last + 1 is at
    // least 1.
    int next = 0;
    for (const auto& run : JsonLines(second.out))
        if (!run["challenge"].is_null()) {
            next = run["challenge"].get<int>();
            break;
        }
    EXPECT_EQ(next, last + 1) << second.out;
    std::filesystem::remove_all(dir);
}

}  // namespace

// The program keeps what it synthesized in the data folder; a later launch with
// damaged cache files plays on and stores them whole again. --mute renders nothing.
TEST(ProgramTest, SoundsAreCachedInTheDataFolderAndDamagedFilesRepaired) {
    auto dir = FreshDir("sound-cache");
    const auto cache = dir / Zentrova::Torvella::Audio::AudioRuntime::kCacheFolderName;
    Engine::SoundContent content =
        Engine::SoundContentLoader::LoadDirectory(Engine::SoundContentLoader::DefaultFolder());
    // Maps each cache key to the expected sample count. Sounds with an equal key share one entry,
    // so the map's size, not the number of sounds, is the number of files to expect.
    std::map<uint64_t, int> lengths;
    for (const auto& s : content.sounds) lengths[Engine::SoundCache::Key(s)] = Engine::Synthesizer::LengthSamples(s);
    for (const auto& m : content.music) lengths[Engine::SoundCache::Key(m)] = Engine::Synthesizer::LengthSamples(m);
    auto wholeFiles = [&] {
        int whole = 0;
        // Read is given the expected length and yields a value only for a usable file, so each
        // whole file adds 1.
        for (const auto& [key, length] : lengths) whole += Engine::SoundCache::Read(cache, key, length).has_value();
        return whole;
    };
    {
        // Opened only to see whether audio works here, and closed again at the end of the block,
        // before the program is launched.
        Engine::AudioDevice device;
        if (!device.IsOpen()) GTEST_SKIP() << "no OpenAL device, not even the null one";
    }
    // Real time, so the background work has time before the program quits. A launch
    // that quits mid-render keeps what it finished and the next one goes on from
    // there; a slow build (sanitizers) gets longer launches until it is done.
    auto launchUntilCached = [&] {
        // Up to six launches, with 60, 120, 240, 480, 960 and 1920 frames.
        for (int frames = 60; frames <= 60 * 32; frames *= 2) {
            Result r = RunProgram("--headless --realtime --log-level error --frames " + std::to_string(frames) +
                                  " --data-dir " + dir.string());
            EXPECT_EQ(r.code, 0) << r.out;
            // A failed launch also ends the loop, as its failure is already recorded. True
            // therefore does not prove the cache is full, and the file count is checked separately
            // after each call.
            if (r.code != 0 || wholeFiles() == static_cast<int>(lengths.size())) return true;
        }
        return false;
    };
    EXPECT_TRUE(launchUntilCached());
    ASSERT_EQ(wholeFiles(), static_cast<int>(lengths.size()));

    const uint64_t musicKey = Engine::SoundCache::Key(content.music.front());
    const auto musicFile = Engine::SoundCache::FileFor(cache, musicKey);
    // One file is cut short by 3 bytes and another is replaced by text, which covers both a wrong
    // length and wrong content.
    std::filesystem::resize_file(musicFile, std::filesystem::file_size(musicFile) - 3);
    std::ofstream(Engine::SoundCache::FileFor(cache, Engine::SoundCache::Key(content.sounds.front())), std::ios::trunc)
        << "not samples";
    // Exactly the two damaged files must be refused, which also shows that the damage took effect
    // before the repair is tested.
    EXPECT_EQ(wholeFiles(), static_cast<int>(lengths.size()) - 2);
    EXPECT_TRUE(launchUntilCached());
    EXPECT_EQ(wholeFiles(), static_cast<int>(lengths.size()));

    // A new folder is needed, since the first one already has a cache from the earlier launches.
    auto muted = FreshDir("sound-cache-muted");
    Result quiet = RunProgram("--headless --frames 30 --mute --data-dir " + muted.string());
    EXPECT_EQ(quiet.code, 0) << quiet.out;
    EXPECT_FALSE(std::filesystem::exists(muted / Zentrova::Torvella::Audio::AudioRuntime::kCacheFolderName));
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(muted);
}
