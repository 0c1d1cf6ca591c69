#pragma once
// Content as the game reads it: the input parsed as a JSON file (comments allowed),
// and a check that a reader fails only as a content reader should.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "fuzz/FuzzSupport.h"

namespace Fuzz {

constexpr const char* kFile = "content/fuzz.json";

inline std::optional<nlohmann::json> ParseContent(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false, /*ignore_comments=*/true);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// Runs a content read: it may succeed or fail with a ContentError that names a content
// file (this one, or one it refers to) and what went wrong; any other exception escapes
// to libFuzzer as a crash.
template <class F>
void Read(F read) {
    try {
        read();
    } catch (const Engine::ContentError& e) {
        const std::string what = e.what();
        if (what.rfind("content/", 0) != 0 || what.find(": ") == std::string::npos)
            Broken("a content error that does not name the file", what);
    }
}

// What a loader collected: every line must name a content file and a place in it.
inline void CheckLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.rfind("content/", 0) != 0 || line.find(": ") == std::string::npos)
            Broken("a content error that does not name the file", line);
}
inline void CheckLines(const Engine::ContentErrors& errors) {
    CheckLines(errors.lines());
}

}  // namespace Fuzz
