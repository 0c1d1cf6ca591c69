#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Torvella {

// The program's command line. Parse errors are one line for the user and exit code 2.
struct Options {
    bool help = false;
    std::string dataDir;
    bool headless = false;
    std::optional<uint64_t> seed;
    std::optional<std::string> now;  // ISO date-time for the wall clock
    uint64_t frames = 0;             // 0: run until quit
    std::string logLevel;
    bool dumpSaves = false;
    int autoplay = 0;
    std::string script;
    std::string screenshot;
    double screenshotAt = -1;
    int fps = 60;
    int windowWidth = 540, windowHeight = 960;
    bool fullscreen = false;
    bool gles = false;  // an OpenGL ES 3.0 context
    bool realtime = false;
    bool fixedStep = false;  // with a window, every frame steps 1/fps of game time
    std::string cohort;
    std::vector<std::pair<std::string, std::string>> splitTests;  // NAME=GROUP, in order given
    std::string language;                                         // "zh", "en" or empty
    std::string level;                                            // CATEGORY:LEVEL
    bool stats = false;
    bool mute = false;
    int towerBlocks = 0;                   // 0: the authored endless tower height
    int soak = 0;                          // runs the bot plays headless, printing memory after each
    std::string iconDir;                   // render the game's icon at the icon theme's sizes into this folder
    std::string record;                    // write a replay of this game to this file
    std::string replay;                    // play this replay back
    std::vector<std::string> args;         // the command line as given
    bool autoplayWatch = false;            // the bot watches revive videos instead of refusing
    std::vector<std::string> hostAnswers;  // "CMD:RULE,..." for the desktop host, in order
    std::string hostSettings;              // a file of such rules
    std::string hostLog;                   // where the desktop host's JSON lines go
};

// Returns an error message, or nothing when the line was understood.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& out);
std::string UsageText();
// "2026-12-23T10:30:00" (local time) or with a trailing "Z" (UTC); seconds optional.
std::optional<int64_t> ParseIsoDateTime(const std::string& text);
// Seconds since the epoch as "2026-12-23T09:30:00Z".
std::string FormatIsoDateTimeUtc(int64_t seconds);

}  // namespace Torvella
