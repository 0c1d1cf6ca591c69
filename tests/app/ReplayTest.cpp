#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Replay.h"
#include "tests/app/ProgramSupport.h"

namespace {

namespace fs = std::filesystem;

struct Dir {
    Dir()
        : path(fs::temp_directory_path() / ("torvella-replay-test-" + std::to_string(getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Dir() { fs::remove_all(path); }
    fs::path path;
};

// A player's few seconds: the run started from the main menu by key, taps early, late
// and in a burst, late taps on the revive offer's backdrop (above its panel: a tap on
// the video would wait on the host's thread, and how far a headless game gets in that
// time depends on the machine), then time for the offer to run out before the quit.
void WriteScript(const fs::path& file) {
    std::ofstream(file) << "2.0 key LeftShift\n3.1 tap\n3.15 tap\n4.0 tap\n4.9 tap\n6.3 tap 360 120\n7.0 tap 360 120\n"
                           "7.4 tap 360 120\n20.0 quit\n";
}

nlohmann::json Dump(const fs::path& data) {
    auto r = ProgramSupport::Run({"--dump-saves", "--data-dir", data.string()}, data.parent_path() / "dump.txt");
    auto lines = ProgramSupport::JsonLines(r.out);
    return lines.empty() ? nlohmann::json() : lines.back();
}

// A replay of a played game, on a store that already held a previous game's records,
// ends with the same records, whenever the host's thread answers; the store it starts
// from is the recorded one, not the folder's.
TEST(Replay, PlaysBackToTheSameRecordsFromTheRecordedStore) {
    Dir dir;
    WriteScript(dir.path / "script.txt");
    const fs::path played = dir.path / "played", replayed = dir.path / "replayed";
    // A game before: the recording must carry its store along.
    ASSERT_EQ(ProgramSupport::Run({"--headless", "--autoplay", "1", "--seed", "9", "--data-dir", played.string()},
                                  dir.path / "0.txt")
                  .code,
              0);
    // The host answers the end of run's advert after real time, so the frame its answer
    // reaches the game depends on the machine: the replay must take it from the file.
    // (The run's records are written before that advert, so they do not wait on it.)
    auto recorded = ProgramSupport::Run(
        {"--headless", "--script", (dir.path / "script.txt").string(), "--data-dir", played.string(), "--host-answer",
         "7:after=250", "--record", (dir.path / "game.replay").string()},
        dir.path / "1.txt");
    ASSERT_EQ(recorded.code, 0) << recorded.out;
    // The replayed folder starts with something else in it.
    ASSERT_EQ(ProgramSupport::Run({"--headless", "--autoplay", "2", "--seed", "1", "--data-dir", replayed.string()},
                                  dir.path / "2.txt")
                  .code,
              0);
    auto replay = ProgramSupport::Run(
        {"--headless", "--replay", (dir.path / "game.replay").string(), "--data-dir", replayed.string()},
        dir.path / "3.txt");
    ASSERT_EQ(replay.code, 0) << replay.out;
    const nlohmann::json a = Dump(played), b = Dump(replayed);
    ASSERT_TRUE(a.contains("settings"));
    EXPECT_GE(a["settings"]["PPAverageCount"]["value"].get<int>(), 2);
    EXPECT_EQ(a, b);
}

// The host in between: recording, answers wait for the frame that hands them on (and
// are what it returns); playing back, the real host's answers are dropped and only the
// recorded ones reach the game. Messages to the host go through either way.
TEST(Replay, TheHostsAnswersReachTheGameOnlyAtTheirFrames) {
    for (auto mode : {Torvella::ReplayHost::Mode::Recording, Torvella::ReplayHost::Mode::PlayingBack}) {
        SCOPED_TRACE(mode == Torvella::ReplayHost::Mode::Recording ? "recording" : "playing back");
        auto inner = std::make_unique<Engine::NullHostBridge>();
        Engine::NullHostBridge& real = *inner;
        Torvella::ReplayHost host(std::move(inner), mode);
        std::vector<std::string> heard;
        host.SetListener([&heard](std::string m) { heard.push_back(std::move(m)); });
        host.Send(R"({"cmd":"6"})");
        EXPECT_EQ(real.Sent(), std::vector<std::string>{R"({"cmd":"6"})"});

        std::thread([&real] { real.Answer("late"); }).join();
        EXPECT_TRUE(heard.empty());  // never from the host's thread
        const auto handed = host.DeliverArrived();
        if (mode == Torvella::ReplayHost::Mode::Recording) {
            EXPECT_EQ(handed, std::vector<std::string>{"late"});
            EXPECT_EQ(heard, std::vector<std::string>{"late"});
        } else {
            EXPECT_TRUE(handed.empty());
            EXPECT_TRUE(heard.empty());
        }
        heard.clear();
        host.Deliver({"recorded"});
        EXPECT_EQ(heard, std::vector<std::string>{"recorded"});

        // Not listening: nothing reaches the old listener, and the real host has none.
        host.SetListener({});
        host.Deliver({"after"});
        EXPECT_FALSE(real.Answer("after"));
        EXPECT_EQ(heard, std::vector<std::string>{"recorded"});
    }
}

TEST(Replay, ADamagedReplayIsOneLineAndExitCode2) {
    Dir dir;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"not a replay", "{\"hello\":1}\n"},
        {"cut short", "{\"replay\":1,\"args\":[],\"seed\":1,\"now\":0,\"store\":\"\"}\n{\"f\":0,\"dt\":0.016}\n"},
        {"a bad event",
         "{\"replay\":1,\"args\":[],\"seed\":1,\"now\":0,\"store\":\"\"}\n{\"f\":0,\"in\":[[9]]}\n{\"end\":1}\n"},
        {"a host answer that is not text",
         "{\"replay\":1,\"args\":[],\"seed\":1,\"now\":0,\"store\":\"\"}\n{\"f\":0,\"host\":[7]}\n{\"end\":1}\n"},
        {"a bad store", "{\"replay\":1,\"args\":[],\"seed\":1,\"now\":0,\"store\":\"!!\"}\n{\"end\":1}\n"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        std::ofstream(dir.path / "bad.replay") << text;
        auto r =
            ProgramSupport::Run({"--headless", "--replay", (dir.path / "bad.replay").string()}, dir.path / "out.txt");
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.out.find("torvella: --replay"), std::string::npos) << r.out;
    }
}

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<unsigned char> Pixels(const fs::path& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* p = stbi_load(png.c_str(), &w, &h, &n, 3);
    if (!p) return {};
    std::vector<unsigned char> out(p, p + static_cast<size_t>(w) * h * 3);
    stbi_image_free(p);
    return out;
}

int RunUnderXvfb(const std::string& binary, const std::vector<std::string>& args, const fs::path& log) {
    // The GL driver's leftovers at exit are not the game's (a sanitizer build would count them).
    std::string cmd =
        "ASAN_OPTIONS=detect_leaks=0 '" TORVELLA_SOURCE_DIR "/tests/support/with-xvfb.sh' 720x1280x24 " + binary;
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " >" + log.string() + " 2>&1";
    return std::system(cmd.c_str());
}

// A game played in a window, replayed in this build and (when it is there) in the other
// build of the tree (the plain one from the sanitizer build, and the other way round):
// the same last frame, pixel for pixel.
TEST(ScreenshotReplay, TheSameLastFrameInEveryBuild) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    Dir dir;
    WriteScript(dir.path / "script.txt");
    const std::string self = TORVELLA_BINARY;
    ASSERT_EQ(RunUnderXvfb(self,
                           {"--script", (dir.path / "script.txt").string(), "--data-dir", (dir.path / "a").string(),
                            "--record", (dir.path / "game.replay").string(), "--screenshot",
                            (dir.path / "played.png").string(), "--at", "6.5"},
                           dir.path / "1.txt"),
              0);
    // The other build counts only when it is built from these sources (not left over).
    fs::file_time_type newestSource{};
    for (const char* folder : {"engine", "framework", "host", "modules", "game", "app", "content"})
        for (const auto& e : fs::recursive_directory_iterator(fs::path(TORVELLA_SOURCE_DIR) / folder))
            if (e.is_regular_file()) newestSource = std::max(newestSource, e.last_write_time());
    std::vector<std::string> binaries{self};
    for (const char* build : {"default", "asan"}) {
        const fs::path other = fs::path(TORVELLA_SOURCE_DIR) / "build" / build / "torvella";
        if (fs::exists(other) && fs::canonical(other) != fs::canonical(self) &&
            fs::last_write_time(other) >= newestSource)
            binaries.push_back(other.string());
    }
    const auto played = Pixels(dir.path / "played.png");
    ASSERT_FALSE(played.empty());
    for (size_t i = 0; i < binaries.size(); ++i) {
        SCOPED_TRACE(binaries[i]);
        const fs::path shot = dir.path / ("replayed" + std::to_string(i) + ".png");
        ASSERT_EQ(RunUnderXvfb(
                      binaries[i],
                      {"--replay", (dir.path / "game.replay").string(), "--data-dir",
                       (dir.path / ("b" + std::to_string(i))).string(), "--screenshot", shot.string(), "--at", "6.5"},
                      dir.path / ("2_" + std::to_string(i) + ".txt")),
                  0);
        const auto replayed = Pixels(shot);
        ASSERT_EQ(replayed.size(), played.size());
        size_t differing = 0;
        for (size_t p = 0; p < played.size(); ++p) differing += played[p] != replayed[p];
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace
