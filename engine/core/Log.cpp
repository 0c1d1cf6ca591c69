/*
 * Sends each log line to stderr, if the console filter lets it through, and to the registered
 * sinks regardless of that filter. One shared state holds the sinks under a mutex and the console
 * settings as atomics. LogCapture is such a sink: it registers on construction, stores lines under
 * its own lock and unregisters on destruction.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    std::atomic<bool> enabled{true};
    std::atomic<int> consoleLevel{static_cast<int>(LogLevel::Info)};
};

// Built on first use, so logging works even from the constructors of other static objects.
LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "[info] ";
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
    }
    return "";
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // The sinks are copied and then called without the lock, so a sink may itself log or add and
    // remove sinks without deadlock. The price is that a sink removed meanwhile can still receive
    // this line.
    std::vector<std::pair<int, Sink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        sinks = s.sinks;
    }
    // With the minimum at Warning, Info fails as 0 >= 1. With the switch off, Info is dropped at
    // any minimum, while Error still passes.
    bool console = static_cast<int>(level) >= s.consoleLevel.load() && (s.enabled.load() || level != LogLevel::Info);
    if (console) {
        std::string line = Prefix(level);
        line.append(message);
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    for (auto& [id, sink] : sinks) sink(level, message);
}

void Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void SetEnabled(bool enabled) {
    State().enabled = enabled;
}
bool Enabled() {
    return State().enabled;
}
void SetConsoleLevel(LogLevel minimum) {
    State().consoleLevel = static_cast<int>(minimum);
}
LogLevel ConsoleLevel() {
    return static_cast<LogLevel>(State().consoleLevel.load());
}

// Matches exact lower-case names; on any other text it returns false and leaves `out` untouched.
bool ParseLevel(std::string_view text, LogLevel& out) {
    if (text == "info")
        out = LogLevel::Info;
    else if (text == "warning")
        out = LogLevel::Warning;
    else if (text == "error")
        out = LogLevel::Error;
    else
        return false;
    return true;
}

int AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Ids count up from 1 and are not reused after removal, so an old id cannot remove a newer
    // sink.
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& p) { return p.first == id; });
}

}  // namespace Log

struct LogCapture::Impl {
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture() : impl_(std::make_shared<Impl>()) {
    // The sink shares ownership of the buffer, because a Write on another thread may still call
    // its copy after the destructor has removed the sink.
    sinkId_ = Log::AddSink([impl = impl_](LogLevel level, std::string_view text) {
        std::lock_guard lock(impl->mutex);
        impl->lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId_);
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lines;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(impl_->mutex);
    for (const auto& l : impl_->lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(impl_->mutex);
    int n = 0;
    for (const auto& l : impl_->lines) n += l.level == level;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(impl_->mutex);
    impl_->lines.clear();
}

}  // namespace Engine
