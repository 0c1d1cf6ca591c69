/*
 * Follows a log file through its life: while the object exists, engine log lines reach it with the
 * redacted text replaced, a size limit moves older text to one predecessor, and destroying the
 * object ends the writing.
 */
#include "engine/core/LogFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

// A file that cannot be opened gives an empty text, not an error.
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LogFile, KeepsEveryLineRedactedAndStaysSmall) {
    // Outlives the inner scope, so the files can still be examined once the LogFile is gone.
    TempFolder dir;
    {
        Engine::LogFile file(dir.Path(), 2048);
        ASSERT_TRUE(file.Open());
        file.Redact("/home/alice", "~");
        Engine::Log::SetEnabled(false);  // the console switch does not reach the file
        Engine::Log::Info("Storage: opened /home/alice/.local/share/torvella/torvella.db");
        Engine::Log::SetEnabled(true);
        Engine::Log::Error("content/scene.json: /x: expected a number");
        // Read while the log is still open, so lines must reach the disk without waiting for it to
        // close.
        const std::string text = Read(file.path());
        EXPECT_NE(text.find("[info] Storage: opened ~/.local/share/torvella/torvella.db"), std::string::npos);
        EXPECT_EQ(text.find("alice"), std::string::npos);
        EXPECT_NE(text.find("[error] content/scene.json: /x: expected a number"), std::string::npos);
        // A long session rotates: the file and its one predecessor stay near the limit.
        for (int i = 0; i < 500; ++i) Engine::Log::Info("line " + std::to_string(i) + std::string(40, '.'));
    }
    // 500 lines of over 40 characters are more than 20000 bytes, many times the limit. The 80
    // extra bytes leave room for a line that crosses it.
    const auto size = std::filesystem::file_size(dir / "torvella.log");
    const auto old = std::filesystem::file_size(dir / "torvella.log.1");
    EXPECT_LE(size, 2048u + 80u);
    EXPECT_LE(old, 2048u + 80u);
    EXPECT_NE(Read(dir / "torvella.log").find("line 499"), std::string::npos);
    // After it is gone nothing more is written.
    Engine::Log::Info("after");
    EXPECT_EQ(Read(dir / "torvella.log").find("after"), std::string::npos);
}

}  // namespace
