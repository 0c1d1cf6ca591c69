/*
 * Starts the program named by TORVELLA_BINARY through a shell and judges it by its exit code and
 * printed text. Program collects both, Folder gives a run its own data directory, and StartsAt
 * reads the start time out of the log. The first test also checks what was stored, by a second run
 * with --dump-saves on the same directory, so that run has to come after the first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

// The boot through the real program, headless: the publisher's group from the command
// line decides whether the loading screen comes first.
namespace {

struct Result {
    // Stays -1 when the program could not be started or did not exit normally, which matches
    // neither of the expected codes 0 and 2.
    int code = -1;
    std::string out;
};

Result Program(const std::string& args) {
    // Error output is merged into the captured text, so the checks see log lines and usage
    // messages alike. The shell splits args, so a value that may be empty needs quotes.
    const std::string cmd = std::string(TORVELLA_BINARY) + " " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The process id in the name keeps test processes running side by side apart. Leftovers under the
// same name are removed first, so a run starts without stored values.
struct Folder {
    explicit Folder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("torvella-boot-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// The seconds in "Boot: the game starts at 3.00 s, after the loading screen"; -1 without.
double StartsAt(const std::string& out) {
    const std::string marker = "Boot: the game starts at ";
    const size_t at = out.find(marker);
    if (at == std::string::npos) return -1;
    // stod stops at the first character that is no part of a number, so "3.00 s, after" gives 3.0.
    return std::stod(out.substr(at + marker.size()));
}

TEST(BootProgramTest, TheLoadingScreenGroupStartsTheGameAfterThreeSecondsTheRestAtOnce) {
    Folder dir("group");
    const std::string common = "--headless --seed 2 --log-level info --data-dir " + dir.path.string();
    Result shown = Program(common + " --frames 260 --split-test LoadingScreen=Shown");
    ASSERT_EQ(shown.code, 0) << shown.out;
    EXPECT_GE(StartsAt(shown.out), 3.0) << shown.out;
    EXPECT_LT(StartsAt(shown.out), 3.2) << shown.out;
    EXPECT_EQ(shown.out.find("the game starts at once"), std::string::npos);

    Result dump = Program("--dump-saves --data-dir " + dir.path.string());
    auto saves = nlohmann::json::parse(dump.out);
    EXPECT_EQ(saves["settings"]["AB Test LoadingScreen"]["value"], "Shown");
    EXPECT_EQ(saves["settings"]["PreloadControllerFirstLaunch"]["value"], 1);

    // A second, empty directory, because the first one now holds the stored group "Shown".
    Folder fresh("fresh");
    Result plain = Program("--headless --frames 2 --log-level info --data-dir " + fresh.path.string());
    ASSERT_EQ(plain.code, 0) << plain.out;
    EXPECT_NE(plain.out.find("Boot: the game starts at once, without the loading screen"), std::string::npos)
        << plain.out;
}

TEST(BootProgramTest, ASplitTestNeedsANameAndAGroup) {
    // In order: no equals sign, an empty name, an empty group, and nothing at all. The single
    // quotes below keep the last one as an empty argument instead of letting the shell drop it.
    for (const char* bad : {"LoadingScreen", "=Shown", "LoadingScreen=", ""}) {
        SCOPED_TRACE(bad);
        Result r = Program(std::string("--headless --frames 1 --split-test '") + bad + "'");
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.out.find("NAME=GROUP"), std::string::npos) << r.out;
    }
    for (const char* bad : {"fr", ""}) {
        Result r = Program(std::string("--headless --frames 1 --language '") + bad + "'");
        EXPECT_EQ(r.code, 2) << r.out;
    }
}

}  // namespace
