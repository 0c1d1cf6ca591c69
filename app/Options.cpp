/*
 * Turns the command line into an Options value and holds the help text and the date-time
 * conversions that go with it. ParseOptions walks the arguments once, checks each value with the
 * small parsers above it and stops at the first bad one with a message for the user. Rules that
 * involve several options are applied after the walk, so the order of the arguments does not
 * matter to them. Later code relies on these checks: it parses the clock, the log level and the
 * host rules again without looking for errors.
 */
#include "app/Options.h"

#include <charconv>
#include <ctime>
#include <functional>
#include <map>

#include "engine/core/Log.h"
#include "host/DesktopHostSettings.h"

namespace Torvella {

// This text is kept by hand next to ParseOptions: a new option, default or range has to be entered
// in both places.
std::string UsageText() {
    return R"(Usage: torvella [options]

Torvella: tap to jump, land on the block that swings in, stack the tower.

Options:
  --help                 show this text and exit
  --data-dir DIR         where settings and saves live (default: $XDG_DATA_HOME/torvella)
  --headless             no window; frames step a fixed time as fast as the machine allows
  --realtime             with --headless, pace frames at the wall clock
  --fixed-step           with a window, every frame steps 1/fps of game time (a script plays the same on a busy machine)
  --seed N               seed every random choice (same seed + same input = same game)
  --now DATE-TIME        set the wall clock, e.g. 2026-12-23T09:30:00 (local) or ...Z (UTC)
  --frames N             run N frames, then quit cleanly
  --fps N                frames per second (default 60)
  --log-level L          info, warning or error (default info)
  --dump-saves           print every stored setting and save value as JSON, then exit
  --autoplay N           a bot plays N runs (of the --level when one is given), one JSON line per run
  --script FILE          timed input lines: "1.25 tap", "1.5 tap 0.5 0.82" (a point, shares of the window),
                         "2 tap 270 700" (window pixels), "3.0 key Escape", "3.5 focus lost", "4.0 focus gained",
                         "4.5 screenshot out.png", "5.0 surface-reset" (the GL context is lost and made again),
                         "9.0 quit"
  --screenshot FILE      render, save a PNG at --at SECONDS (default 1), then quit
  --at SECONDS           when --screenshot is taken
  --window WxH           window size (default 540x960)
  --fullscreen           start fullscreen (F11 toggles)
  --gles                 draw with OpenGL ES 3.0, as on a phone (default: desktop OpenGL 3.3)
  --cohort NAME          the publisher cohort ("Currency" turns coins and challenges on)
  --split-test NAME=GROUP  the publisher puts the player in GROUP of split test NAME (repeatable;
                         LoadingScreen=Shown boots through the loading screen)
  --language zh|en       one language for every text: the word table (title, loading text, a few
                         labels) and the interface (default: the word table in Chinese, the rest in English)
  --level CATEGORY:N     start preset level N of CATEGORY
  --stats                print frame statistics (draw calls, frame time) at exit
  --mute                 no sound
  --tower N              blocks in each endless tower (for measuring tall towers)
  --icon DIR             render the game's icon (torvella-16.png ... torvella-256.png) into DIR, then quit
  --record FILE          write a replay of this game (options, seed, clock, store, every input) for a bug report
  --replay FILE          play a replay back; --screenshot/--at, --data-dir, --headless and --stats still apply
  --soak N               the bot plays N runs headless in one process; memory is printed after each
  --autoplay-watch       the bot watches the revive video instead of refusing the offer
  --host-answer CMD:RULES  how the desktop host answers command CMD: after=MS, twice, times=N,
                         flag=0|1, malformed, code=N, never (e.g. 6:after=1500,flag=0); repeatable
  --host-settings FILE   such rules as JSON: {"6": {"afterMs": 1500, "flag": "0"}}
  --host-log FILE        write the desktop host's JSON lines (commands, answers) to FILE
)";
}

namespace {

// Takes digits only and must use up the whole text: "12x", "-1", "+5" and a number too large for
// 64 bits are all refused. out may already be written when the result is false, as for "12x".
bool ParseUInt(const std::string& s, uint64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Both limits are included. A number outside them is still stored in out before false is returned,
// so callers must not use the value after a failure.
bool ParseInt(const std::string& s, int& out, int min, int max) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= min && out <= max;
}

// stod throws on text that is no number and on one out of range, and both become false here. It
// also stops quietly at the first character it cannot use, hence the comparison of lengths: "1.5s"
// uses 3 of 4 characters and is refused. Negative numbers are refused as well.
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && out >= 0;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Accepts a date alone, which means midnight, or a date with hours and minutes and optional
// seconds. A Z at the end selects UTC; otherwise the time is local to this machine. Returns
// seconds since 1970, or nothing when the text is not accepted.
std::optional<int64_t> ParseIsoDateTime(const std::string& text) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    char tail[4] = {0};
    // The count says how far the text matched: 3 for a date, 5 with minutes, 6 with seconds, 7
    // with something after the seconds. The tail takes up to three characters, which with the
    // terminator fills its array.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%3s", &y, &mo, &d, &h, &mi, &s, tail);
    bool utc = false;
    if (n < 3) return std::nullopt;
    if (n >= 5) {
        // Accept a missing seconds field and a trailing Z.
        size_t z = text.find('Z');
        // Looked up in the text itself, because without seconds the scan stops before the Z and
        // the tail stays empty, as in 2026-12-23T09:30Z.
        utc = z != std::string::npos && z == text.size() - 1;
    } else if (n != 3) {
        // Reached with a count of 4 only: an hour without minutes.
        return std::nullopt;
    }
    if (n == 7 && std::string(tail) != "Z") return std::nullopt;
    // Second 60 is let through for leap seconds. The day is checked against 31 only, not against
    // the length of the month.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60)
        return std::nullopt;
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so December 2026 becomes 126 and 11.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Lets mktime work out whether daylight saving time applies to that local date.
    tm.tm_isdst = -1;
    std::time_t t = utc ? timegm(&tm) : std::mktime(&tm);
    // Both conversions report failure as -1, so the one second before 1970 that has this value
    // cannot be given either.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(t);
}

// Writes the form that ParseIsoDateTime reads back as UTC, so a time survives the trip through
// text. Such a text, like 2026-12-23T09:30:00Z, has 20 characters and fits the buffer.
std::string FormatIsoDateTimeUtc(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// Returns nothing on success and the message to print on failure. After a failure o is partly
// filled and should not be used.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& o) {
    // The raw arguments are kept because RunGame stores them in the header of a recording.
    o.args = args;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves the loop past it. At the end of the list
        // it returns false and leaves out empty.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // An empty v means that the value was missing. So --fps at the end gives "--fps needs a
        // whole number from 1 to 1000", while --fps 0 gives "--fps: '0' is not a whole number from
        // 1 to 1000".
        auto bad = [&](const std::string& what) {
            return "torvella: " + a + (v.empty() ? " needs " + what : ": '" + v + "' is not " + what) + " (see --help)";
        };
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--realtime")
            o.realtime = true;
        else if (a == "--fixed-step")
            o.fixedStep = true;
        else if (a == "--dump-saves")
            o.dumpSaves = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--gles")
            o.gles = true;
        else if (a == "--stats")
            o.stats = true;
        else if (a == "--mute")
            o.mute = true;
        else if (a == "--autoplay-watch")
            o.autoplayWatch = true;
        else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return bad("a folder");
            o.dataDir = v;
        } else if (a == "--seed") {
            uint64_t n;
            if (!value(v) || !ParseUInt(v, n)) return bad("a whole number");
            o.seed = n;
        } else if (a == "--now") {
            // The text is kept rather than the number; RunScene parses it again when it fills the
            // game's options.
            if (!value(v) || !ParseIsoDateTime(v)) return bad("a date-time like 2026-12-23T09:30:00");
            o.now = v;
        } else if (a == "--frames") {
            if (!value(v) || !ParseUInt(v, o.frames) || o.frames == 0) return bad("a whole number above 0");
        } else if (a == "--log-level") {
            // Parsed only to check it. The text is stored, and an empty one later means that no
            // level was asked for.
            Engine::LogLevel l;
            if (!value(v) || !Engine::Log::ParseLevel(v, l)) return bad("info, warning or error");
            o.logLevel = v;
        } else if (a == "--autoplay") {
            if (!value(v) || !ParseInt(v, o.autoplay, 1, 1000000)) return bad("a whole number above 0");
        } else if (a == "--script") {
            if (!value(v) || v.empty()) return bad("a file");
            o.script = v;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return bad("a file");
            o.screenshot = v;
        } else if (a == "--at") {
            if (!value(v) || !ParseDouble(v, o.screenshotAt)) return bad("a number of seconds");
        } else if (a == "--fps") {
            if (!value(v) || !ParseInt(v, o.fps, 1, 1000)) return bad("a whole number from 1 to 1000");
        } else if (a == "--window") {
            // npos stands for a missing value as well as for a missing x, and it is tested first
            // because x + 1 would wrap around. In 540x960 the x is at 3, which gives 540 and 960.
            size_t x = std::string::npos;
            if (value(v)) x = v.find('x');
            if (x == std::string::npos || !ParseInt(v.substr(0, x), o.windowWidth, 64, 16384) ||
                !ParseInt(v.substr(x + 1), o.windowHeight, 64, 16384))
                return bad("a size like 540x960");
        } else if (a == "--cohort") {
            if (!value(v) || v.empty()) return bad("a cohort name");
            o.cohort = v;
        } else if (a == "--split-test") {
            // Splits at the first equals sign, so the group may contain another one. Both sides
            // must be non-empty: LoadingScreen=Shown has the sign at 13 and passes, while =Shown
            // and LoadingScreen= are refused.
            const size_t eq = value(v) ? v.find('=') : std::string::npos;
            if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) return bad("NAME=GROUP");
            o.splitTests.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--language") {
            if (!value(v) || (v != "zh" && v != "en")) return bad("zh or en");
            o.language = v;
        } else if (a == "--tower") {
            if (!value(v) || !ParseInt(v, o.towerBlocks, 1, 100000)) return bad("a whole number from 1 to 100000");
        } else if (a == "--record") {
            if (!value(v) || v.empty()) return bad("a file");
            o.record = v;
        } else if (a == "--replay") {
            if (!value(v) || v.empty()) return bad("a file");
            o.replay = v;
        } else if (a == "--icon") {
            if (!value(v) || v.empty()) return bad("a folder");
            o.iconDir = v;
        } else if (a == "--soak") {
            if (!value(v) || !ParseInt(v, o.soak, 1, 1000000)) return bad("a whole number above 0");
        } else if (a == "--host-answer") {
            if (!value(v) || v.empty()) return bad("a rule like 6:after=1500,flag=0");
            // A scratch object, used so that a bad rule is reported here with the other option
            // errors. RunScene adds the stored text to the real settings.
            DesktopHostSettings check;
            if (auto error = check.AddOption(v)) return "torvella: " + *error;
            o.hostAnswers.push_back(v);
        } else if (a == "--host-settings") {
            if (!value(v) || v.empty()) return bad("a file");
            o.hostSettings = v;
        } else if (a == "--host-log") {
            if (!value(v) || v.empty()) return bad("a file");
            o.hostLog = v;
        } else if (a == "--level") {
            // Only the colon is required at this point. Whether the level exists is checked in
            // RunScene, where the content is at hand.
            if (!value(v) || v.find(':') == std::string::npos) return bad("CATEGORY:LEVEL");
            o.level = v;
        } else {
            return "torvella: unknown option '" + a + "' (see --help)";
        }
    }
    // ParseDouble refuses negative numbers, so a time below zero here means that --at did not set
    // one.
    if (!o.screenshot.empty() && o.screenshotAt < 0) o.screenshotAt = 1.0;
    if (!o.record.empty() && !o.replay.empty())
        return std::string("torvella: --record and --replay cannot go together");
    // A soak is a headless bot run, so it replaces any --autoplay count, wherever that stood on
    // the command line.
    if (o.soak > 0) {
        o.autoplay = o.soak;
        o.headless = true;
    }
    return std::nullopt;
}

}  // namespace Torvella
