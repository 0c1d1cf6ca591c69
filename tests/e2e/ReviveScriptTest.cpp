#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace TorvellaTest {
namespace {

namespace fs = std::filesystem;

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Run(const std::string& command, int& code) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::vector<nlohmann::json> Lines(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(j);
    }
    return out;
}

// The player's taps, in window pixels of the default 540 x 960 window: the menu's start
// control, then the revive screen's video button once the first block has knocked the
// figure off. The figure is never tapped again, so the next block ends the run for good.
const char* kPlay = "2.0 tap 270 720\n";
const char* kWatch = "6.5 tap 270 410\n";
// With a window the desktop host shows the video over the game; its "Watched" button
// takes a tap once the video has played.
const char* kWatched = "9.2 tap 270 670\n";

struct Played {
    std::string out;
    int code = -1;
    nlohmann::json saves;
    std::vector<nlohmann::json> host;
};

Played Play(const fs::path& dir, const std::string& script, bool window) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << script;
    const std::string common = " --data-dir " + (dir / "data").string() + " --seed 4 --now 2026-12-23T09:00:00" +
                               " --log-level error --script " + (dir / "script.txt").string() + " --host-log " +
                               (dir / "host.log").string();
    Played p;
    const std::string binary = TORVELLA_BINARY;
    // A window steps fixed frames too, so the taps meet the same moments on a busy machine.
    p.out = Run(
        window ? "'" TORVELLA_SOURCE_DIR "/tests/support/with-xvfb.sh' 720x1280x24 " + binary + " --fixed-step" + common
               : binary + " --headless" + common,
        p.code);
    int dumpCode = -1;
    p.saves = nlohmann::json::parse(Run(binary + " --data-dir " + (dir / "data").string() + " --dump-saves", dumpCode),
                                    nullptr, false);
    p.host = Lines(dir / "host.log");
    return p;
}

// What the store and the host saw of one run that was revived once and then ended.
void ExpectOneRevivedRun(const Played& p) {
    ASSERT_EQ(p.code, 0) << p.out;
    ASSERT_TRUE(p.saves.is_object() && p.saves.contains("settings")) << p.out;
    ASSERT_FALSE(p.saves.is_discarded());
    std::vector<std::string> received, answered;
    for (const auto& line : p.host) {
        if (line["host"] == "received") received.push_back(line["message"]);
        if (line["host"] == "answered") answered.push_back(line["message"]);
    }
    // One video asked for and granted; no interstitial, which only a refusal asks for.
    EXPECT_EQ(received, std::vector<std::string>{R"({"cmd":"6"})"});
    EXPECT_EQ(answered, std::vector<std::string>{R"({"cmd":"8","flag":"1"})"});
    const auto& settings = p.saves["settings"];
    const auto& saves = p.saves["saves"];
    // One game over: one run counted, its score (the block the revive put the figure on)
    // stored as the run's, the best and today's best.
    EXPECT_EQ(saves["TotalRunsValue"]["value"], 1);
    EXPECT_EQ(settings["PPAverageCount"]["value"], 1);
    EXPECT_EQ(settings["PPScore"]["value"], 1);
    EXPECT_EQ(settings["PPHighScore"]["value"], 1);
    EXPECT_EQ(settings["PPTodayScore"]["value"], 1);
    EXPECT_EQ(saves["TopScoreValue"]["value"], 1);
    EXPECT_EQ(saves["TotalJumpsValue"]["value"], 0);
}

TEST(ReviveScript, ARunDiesIsRevivedByAWatchedVideoDiesAgainAndEndsOnce) {
    const fs::path dir = fs::temp_directory_path() / ("torvella-revive-" + std::to_string(getpid()));
    ExpectOneRevivedRun(Play(dir, std::string(kPlay) + kWatch + "18.0 quit\n", false));
    fs::remove_all(dir);
}

// Refusing instead: no revive, the interstitial a refusal asks for, a score of 0.
TEST(ReviveScript, ARefusedOfferEndsTheRunWithAnInterstitial) {
    const fs::path dir = fs::temp_directory_path() / ("torvella-refuse-" + std::to_string(getpid()));
    Played p = Play(dir, std::string(kPlay) + "6.5 tap 270 670\n20.0 quit\n", false);
    ASSERT_EQ(p.code, 0) << p.out;
    std::vector<std::string> received;
    for (const auto& line : p.host)
        if (line["host"] == "received") received.push_back(line["message"]);
    EXPECT_EQ(received, std::vector<std::string>{R"({"cmd":"7"})"});
    EXPECT_EQ(p.saves["saves"]["TotalRunsValue"]["value"], 1);
    EXPECT_EQ(p.saves["settings"]["PPScore"]["value"], 0);
    fs::remove_all(dir);
}

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool Load(const fs::path& file) {
        int n = 0;
        unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 3);
        if (!pixels) return false;
        rgb.assign(pixels, pixels + 3 * w * h);
        stbi_image_free(pixels);
        return true;
    }
    const unsigned char* At(int x, int y) const { return &rgb[3 * (y * w + x)]; }
    double MeanBrightness() const {
        double sum = 0;
        for (size_t i = 0; i < rgb.size(); ++i) sum += rgb[i];
        return sum / static_cast<double>(rgb.size());
    }
};

// The same game in a window, as a player sees it: the revive screen, then the desktop
// host's video over the game, then the revived run and its end.
TEST(ScreenshotRevive, TheReviveScreenAndTheVideoPageAreDrawnOverTheGame) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    const fs::path dir = fs::temp_directory_path() / ("torvella-revive-shot-" + std::to_string(getpid()));
    const std::string script = std::string(kPlay) + "6.2 screenshot " + (dir / "revive.png").string() + "\n" + kWatch +
                               "8.8 screenshot " + (dir / "video.png").string() + "\n" + kWatched + "18.0 quit\n";
    Played p = Play(dir, script, true);
    ExpectOneRevivedRun(p);

    Picture revive, video;
    ASSERT_TRUE(revive.Load(dir / "revive.png"));
    ASSERT_TRUE(video.Load(dir / "video.png"));
    ASSERT_EQ(revive.w, 540);
    ASSERT_EQ(revive.h, 960);
    // The revive screen: a white panel in the middle of the dimmed game.
    for (auto [x, y] : {std::pair{90, 200}, std::pair{450, 690}, std::pair{100, 600}}) {
        const unsigned char* px = revive.At(x, y);
        EXPECT_GT(px[0] + px[1] + px[2], 3 * 235) << x << "," << y;
    }
    // The video page: dark over the whole window, with its bright green button.
    EXPECT_LT(video.MeanBrightness(), 70.0);
    const unsigned char* button = video.At(270, 630);
    EXPECT_GT(button[1], 180);
    EXPECT_LT(button[0], 120);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace TorvellaTest
