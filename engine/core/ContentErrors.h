#pragma once
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"

namespace Engine {

// The problems found while reading content, one line each:
//   content/levels/slow.json: /levels/3/speed: expected a number above 0, found -1
// Loaders collect into one of these instead of throwing, so one bad value
// never stops the game and every mistake of a file shows at once.
class ContentErrors {
public:
    void Add(std::string line);
    void Append(const ContentErrors& other);

    // Runs `read`; whatever it throws (a ContentError, a JSON library error or
    // any other exception) becomes a line naming `where`, and false comes back.
    template <class Fn>
    bool Guard(const JsonReader& where, Fn&& read) {
        // The place is spelt out only when something went wrong: guards run for every value read.
        try {
            read();
            return true;
        } catch (const ContentError& e) {
            Add(e.what());
        } catch (const nlohmann::json::exception& e) {
            Add(where.Where() + ": " + e.what());
        } catch (const std::exception& e) {
            Add(where.Where() + ": " + e.what());
        }
        return false;
    }
    template <class Fn>
    bool Guard(std::string_view where, Fn&& read) {
        try {
            read();
            return true;
        } catch (const ContentError& e) {
            Add(e.what());
        } catch (const nlohmann::json::exception& e) {
            Add(std::string(where) + ": " + e.what());
        } catch (const std::exception& e) {
            Add(std::string(where) + ": " + e.what());
        }
        return false;
    }

    bool empty() const { return lines_.empty(); }
    size_t size() const { return lines_.size(); }
    const std::vector<std::string>& lines() const { return lines_; }
    // Every line, separated by newlines (for messages and tests).
    std::string Text() const;

private:
    std::vector<std::string> lines_;
};

namespace Content {
// "content/<relative>", the name errors give a file.
std::string Name(const std::string& relative);
// content/<relative> parsed, or nothing with the reason (missing, not JSON) in `errors`.
std::optional<nlohmann::json> LoadChecked(const std::string& relative, ContentErrors& errors);
}  // namespace Content

}  // namespace Engine
