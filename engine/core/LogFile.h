#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace Engine {

// Every log line, also written to a file a player can attach to a bug report:
// <folder>/torvella.log, rotated to torvella.log.1 once it passes `maxBytes`, so the two
// stay within a few hundred kilobytes. Lines carry the time since start and the level.
// Texts that would name the player (the home folder, the user name) are replaced before
// a line is written. Safe to log from any thread.
class LogFile {
public:
    static constexpr std::string_view kFileName = "torvella.log";

    // Opens (appending) the file in `folder`; a folder that cannot be written leaves the
    // log on the console only, with one warning.
    LogFile(const std::filesystem::path& folder, uint64_t maxBytes = 256 * 1024);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Replaces `text` by `with` in every line (e.g. the home folder by "~").
    void Redact(std::string text, std::string with);
    bool Open() const;
    const std::filesystem::path& path() const;

private:
    // Shared with the log's sink, which another thread may still be calling while this
    // object goes.
    struct State;
    std::shared_ptr<State> state_;
    int sink_ = -1;
};

}  // namespace Engine
