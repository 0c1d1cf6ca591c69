#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

// The debug log. Information lines on the console can be switched off (the game
// does so on its first frame) and the console filtered by level; sinks always
// receive every line, so tests and tools can read what was logged. Safe to call
// from any thread.
namespace Log {

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// The switch for information lines on the console. Warnings and errors still
// reach it when it is off: a missing sound or template must stay visible.
void SetEnabled(bool enabled);
bool Enabled();
void SetConsoleLevel(LogLevel minimum);
LogLevel ConsoleLevel();
bool ParseLevel(std::string_view text, LogLevel& out);

using Sink = std::function<void(LogLevel, std::string_view)>;
int AddSink(Sink sink);
void RemoveSink(int id);

}  // namespace Log

// Collects every line logged while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> Lines() const;
    bool Contains(std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear();

private:
    int sinkId_ = -1;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace Engine
