/*
 * Appends log lines to a file through a sink registered with the log, and starts a new file once
 * the size limit is reached. The constructor opens the file, rotates it if it is already full and
 * only then registers the sink. The stream, byte count and redactions live in a shared state,
 * whose mutex serialises writing lines and adding redactions.
 */
#include "engine/core/LogFile.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace Engine {

namespace {
double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}
}  // namespace

struct LogFile::State {
    std::filesystem::path path;
    uint64_t maxBytes = 0;
    uint64_t written = 0;
    std::ofstream out;
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> redactions;
    double start = 0;

    // WriteLine calls this with the mutex held; the constructor calls it before the sink exists.
    // The stream is closed first because some platforms refuse to rename an open file.
    void Rotate() {
        out.close();
        std::error_code ec;
        std::filesystem::path old = path;
        old += ".1";
        std::filesystem::rename(path, old, ec);
        out.open(path, std::ios::trunc | std::ios::binary);
        written = 0;
    }

    void WriteLine(LogLevel level, std::string_view message) {
        std::string text(message);
        std::lock_guard lock(mutex);
        if (!out) return;
        // The search resumes behind the inserted text, so replacing "a" by "aa" ends instead of
        // matching its own output.
        for (const auto& [what, with] : redactions)
            for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
                text.replace(at, what.size(), with);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%10.3f", NowSeconds() - start);
        std::string line = std::string(stamp) + " [" + LevelName(level) + "] " + text + "\n";
        out << line;
        out.flush();
        written += line.size();
        // Checked after the write, so lines are never split: with a limit of 100, 90 bytes plus a
        // 20 byte line gives 110, then rotates.
        if (written >= maxBytes) Rotate();
    }
};

LogFile::LogFile(const std::filesystem::path& folder, uint64_t maxBytes) : state_(std::make_shared<State>()) {
    State& st = *state_;
    st.path = folder / kFileName;
    st.maxBytes = maxBytes;
    st.start = NowSeconds();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    st.written = std::filesystem::file_size(st.path, ec);
    // A missing file makes file_size return the largest value, which would otherwise trigger a
    // rotation at once.
    if (ec) st.written = 0;
    st.out.open(st.path, std::ios::app | std::ios::binary);
    if (!st.out) {
        Log::Warning("The log cannot be written to " + st.path.string() + "; it goes to the console only");
        return;
    }
    if (st.written >= st.maxBytes) st.Rotate();
    sink_ = Log::AddSink([state = state_](LogLevel level, std::string_view message) { state->WriteLine(level, message); });
}

LogFile::~LogFile() {
    if (sink_ >= 0) Log::RemoveSink(sink_);
}

void LogFile::Redact(std::string text, std::string with) {
    // An empty text matches at every position, so the replacement loop would never end.
    if (text.empty()) return;
    std::lock_guard lock(state_->mutex);
    state_->redactions.emplace_back(std::move(text), std::move(with));
}

bool LogFile::Open() const {
    return state_->out.is_open();
}

const std::filesystem::path& LogFile::path() const {
    return state_->path;
}

}  // namespace Engine
