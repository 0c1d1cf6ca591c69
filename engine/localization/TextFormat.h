#pragma once
#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

// Fills numbered placeholders in translated texts:
//   TextFormat::Format("Level {0} of {1}", 3, 12)  ->  "Level 3 of 12"
// "{{" and "}}" stand for braces. A placeholder without an argument, or a
// brace that does not open a placeholder, is kept as written (the text shows
// the slip instead of losing words).
class TextFormat {
public:
    static std::string Format(std::string_view pattern, const std::vector<std::string>& args);

    template <class... Args>
    static std::string Format(std::string_view pattern, const Args&... args) {
        return Format(pattern, std::vector<std::string>{ToText(args)...});
    }

    // Replaces every occurrence of `from` (for markers like "[value]").
    static std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

    static std::string ToText(const std::string& s) { return s; }
    static std::string ToText(std::string_view s) { return std::string(s); }
    static std::string ToText(const char* s) { return s ? std::string(s) : std::string(); }
    template <class T>
    static std::string ToText(const T& v) requires std::is_arithmetic_v<T> {
        if constexpr (std::is_same_v<T, bool>) {
            return v ? "true" : "false";
        } else {
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest form that reads back the same
            return std::string(buf, r.ptr);
        }
    }
};

}  // namespace Engine
