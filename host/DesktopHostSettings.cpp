/*
 * Reads answer rules keyed by command code, from a command-line option or a JSON file, into the
 * rules map that RuleFor looks up. Both readers check as they go and write to the map only at the
 * end, so a refused text changes nothing; they return a message on failure and nullopt on success.
 * A command's new rule replaces its earlier one whole, so settings from successive sources do not
 * mix within one command.
 */
#include "host/DesktopHostSettings.h"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

constexpr int kMaxDelayMs = 10 * 60 * 1000;
constexpr int kMaxTimes = 100;

// The whole text must be the number: from_chars takes no leading blank or plus sign, and p != end
// refuses leftovers, so "12" gives 12 while "12x" and "" give nothing. Both bounds are inclusive.
std::optional<int> ParseInt(std::string_view text, int lo, int hi) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end || value < lo || value > hi) return std::nullopt;
    return value;
}

bool ValidFlag(std::string_view f) {
    return f == "0" || f == "1";
}

}  // namespace

// A command with no entry gets a default rule, so callers need no case for it.
HostAnswerRule DesktopHostSettings::RuleFor(int cmd) const {
    auto it = rules.find(cmd);
    return it == rules.end() ? HostAnswerRule{} : it->second;
}

std::optional<std::string> DesktopHostSettings::AddOption(std::string_view text) {
    const std::string shown(text);
    auto fail = [&](const std::string& why) {
        return "--host-answer '" + shown + "': " + why +
               " (CMD:RULE,... with after=MS, twice, times=N, flag=0|1, malformed, code=N, never)";
    };
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return fail("expected a command code, a colon and rules");
    const std::optional<int> cmd = ParseInt(text.substr(0, colon), 0, 9999);
    if (!cmd) return fail("the command code is not a number");
    HostAnswerRule rule;
    std::string_view rest = text.substr(colon + 1);
    if (rest.empty()) return fail("no rule");
    // For "6:after=500,flag=0" the first turn takes "after=500" and leaves "flag=0", and the
    // second leaves nothing. Later items win, so "times=3,twice" ends at 2. A trailing comma is
    // accepted, but an empty item before another is refused.
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        const bool hasValue = eq != std::string_view::npos;
        // hasValue tells "twice" from "twice=": a plain word given a value, or a setting given
        // none, falls through to the unknown rule.
        if (key == "twice" && !hasValue) {
            rule.times = 2;
        } else if (key == "malformed" && !hasValue) {
            rule.malformed = true;
        } else if (key == "never" && !hasValue) {
            rule.never = true;
        } else if (key == "after" && hasValue) {
            auto ms = ParseInt(value, 0, kMaxDelayMs);
            if (!ms) return fail("after wants milliseconds from 0 to " + std::to_string(kMaxDelayMs));
            rule.afterMs = *ms;
        } else if (key == "times" && hasValue) {
            auto n = ParseInt(value, 0, kMaxTimes);
            if (!n) return fail("times wants 0 to " + std::to_string(kMaxTimes));
            rule.times = *n;
        } else if (key == "flag" && hasValue) {
            if (!ValidFlag(value)) return fail("flag is 0 or 1");
            rule.flag = std::string(value);
        } else if (key == "code" && hasValue) {
            auto c = ParseInt(value, 0, 9999);
            if (!c) return fail("code wants a command code");
            rule.code = *c;
        } else {
            return fail("unknown rule '" + std::string(item) + "'");
        }
    }
    rules[*cmd] = rule;
    return std::nullopt;
}

std::optional<std::string> DesktopHostSettings::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return "--host-settings: cannot read '" + file.string() + "'";
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadJson(ss.str(), file.string());
}

std::optional<std::string> DesktopHostSettings::LoadJson(std::string_view text, const std::string& name) {
    // With exceptions off, bad JSON comes back as a discarded value, which is reported just like a
    // document that is not an object.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return name + ": expected a JSON object of rules by command code";
    std::map<int, HostAnswerRule> read;
    for (const auto& [code, entry] : j.items()) {
        const std::string at = name + ": /" + code;
        const std::optional<int> cmd = ParseInt(code, 0, 9999);
        if (!cmd) return at + ": expected a command code as the key";
        if (!entry.is_object()) return at + ": expected an object";
        HostAnswerRule rule;
        for (const auto& [key, v] : entry.items()) {
            const std::string where = at + "/" + key;
            if (key == "afterMs") {
                // Compared as 64 bits before narrowing to int: 4294967297 would become 1 in a
                // 32-bit int, but here it is above the limit and refused.
                if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > kMaxDelayMs)
                    return where + ": expected milliseconds from 0 to " + std::to_string(kMaxDelayMs);
                rule.afterMs = v.get<int>();
            } else if (key == "times") {
                if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > kMaxTimes)
                    return where + ": expected 0 to " + std::to_string(kMaxTimes);
                rule.times = v.get<int>();
            } else if (key == "twice") {
                if (!v.is_boolean()) return where + ": expected true or false";
                // nlohmann::json walks its keys in sorted order, so "times" is read before "twice"
                // however the file orders them: times 5 with twice true ends at 2, while twice
                // false leaves 5.
                if (v.get<bool>()) rule.times = 2;
            } else if (key == "flag") {
                if (!v.is_string() || !ValidFlag(v.get<std::string>())) return where + ": expected \"0\" or \"1\"";
                rule.flag = v.get<std::string>();
            } else if (key == "malformed" || key == "never") {
                if (!v.is_boolean()) return where + ": expected true or false";
                (key == "malformed" ? rule.malformed : rule.never) = v.get<bool>();
            } else if (key == "code") {
                if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 9999)
                    return where + ": expected a command code";
                rule.code = v.get<int>();
            } else {
                return where + ": unknown key (afterMs, times, twice, flag, malformed, code, never)";
            }
        }
        read[*cmd] = rule;
    }
    // Merged by command: codes absent from this text keep the rules they had.
    for (auto& [cmd, rule] : read) rules[cmd] = rule;
    return std::nullopt;
}
