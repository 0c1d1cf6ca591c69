#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// How the desktop host answers one command code, for trying the game against a host that
// is slow, repeats itself, fails or lies. By default a video ("6") is answered
// {"cmd":"8","flag":"1"} and an interstitial ("7") {"cmd":"9","flag":"1"}, at once (or,
// with a window, once the player has closed the page); other commands are not answered.
struct HostAnswerRule {
    int afterMs = 0;                  // answer this long after deciding
    int times = 1;                    // 2: the same answer twice
    std::optional<std::string> flag;  // this flag whatever the player chose
    bool malformed = false;           // a text that is not JSON instead of the answer
    std::optional<int> code;          // answer with this code instead
    bool never = false;               // no answer at all
    bool operator==(const HostAnswerRule&) const = default;
};

// The rules by command code: from "--host-answer CMD:RULE,RULE" options or a settings
// file {"6": {"afterMs": 500, "times": 2, "flag": "0", "malformed": true, "code": 9,
// "never": true}}. Rules of a later source replace those of an earlier one per code.
struct DesktopHostSettings {
    std::map<int, HostAnswerRule> rules;

    // "6:after=500,twice", "6:flag=0", "7:never", "6:code=9", "6:malformed", "6:times=3".
    // Returns an error for the user, or nothing.
    std::optional<std::string> AddOption(std::string_view text);
    std::optional<std::string> LoadFile(const std::filesystem::path& file);
    std::optional<std::string> LoadJson(std::string_view text, const std::string& name);
    HostAnswerRule RuleFor(int cmd) const;
};
