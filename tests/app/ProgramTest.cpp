#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

namespace {

struct Result {
    int code = -1;
    std::string out;
};

// Runs the real program; stderr is folded into the output.
Result RunProgram(const std::string& args) {
    std::string cmd = std::string(TORVELLA_BINARY) + " " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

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
    EXPECT_EQ(bad.out, "torvella: unknown option '--no-such-option' (see --help)\n");
    EXPECT_EQ(RunProgram("--frames soon").code, 2);
}

TEST(ProgramTest, DumpSavesPrintsEveryValueWithItsType) {
    auto dir = FreshDir("dump");
    {
        auto storage = Engine::Storage::Open(dir);
        storage->Settings().SetInt("PPHighScore", 12);
        storage->Settings().SetString("PPTodayTime", "638700000000000000");
        storage->Saves().SaveInt("SavedCurrency", 75);
        storage->Saves().SaveBoolArray("Flags", {true, false});
    }
    Result r = RunProgram("--data-dir " + dir.string() + " --dump-saves");
    ASSERT_EQ(r.code, 0) << r.out;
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

}  // namespace
