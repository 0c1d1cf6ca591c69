/*
 * Gathers error lines and turns a content load that throws into a line plus an empty result, so
 * callers test the optional instead of catching.
 */
#include "engine/core/ContentErrors.h"

namespace Engine {

void ContentErrors::Add(std::string line) {
    lines_.push_back(std::move(line));
}

void ContentErrors::Append(const ContentErrors& other) {
    lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
}

std::string ContentErrors::Text() const {
    std::string out;
    for (const std::string& line : lines_) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

namespace Content {

std::string Name(const std::string& relative) {
    return "content/" + relative;
}

std::optional<nlohmann::json> LoadChecked(const std::string& relative, ContentErrors& errors) {
    std::optional<nlohmann::json> out;
    // `out` is assigned inside the guard, so a load that throws leaves it empty.
    errors.Guard(Name(relative), [&] { out = Load(relative); });
    return out;
}

}  // namespace Content

}  // namespace Engine
