/*
 * Expands numbered placeholders and swaps literal markers. Both functions build a new string in
 * one pass from left to right, so inserted text is not scanned again.
 */
#include "engine/localization/TextFormat.h"

namespace Engine {

std::string TextFormat::Format(std::string_view p, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(p.size());
    size_t i = 0;
    while (i < p.size()) {
        char c = p[i];
        if (c == '{' && i + 1 < p.size() && p[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        if (c == '}' && i + 1 < p.size() && p[i + 1] == '}') {
            out += '}';
            i += 2;
            continue;
        }
        if (c == '{') {
            size_t close = p.find('}', i + 1);
            // Needs one to four characters between the braces: "{12}" gives 2 and goes on, "{}"
            // gives 0 and is copied as written.
            if (close != std::string_view::npos && close > i + 1 && close - i - 1 <= 4) {
                std::string_view digits = p.substr(i + 1, close - i - 1);
                size_t index = 0;
                auto r = std::from_chars(digits.data(), digits.data() + digits.size(), index);
                // The number must fill the braces, so "{1a}" stays, as does "{2}" with two
                // arguments.
                if (r.ec == std::errc() && r.ptr == digits.data() + digits.size() && index < args.size()) {
                    out += args[index];
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

std::string TextFormat::ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty marker would match at every step without moving i, and the loop would not end.
    if (from.empty()) return std::string(text);
    std::string out;
    size_t i = 0;
    while (true) {
        size_t at = text.find(from, i);
        if (at == std::string_view::npos) break;
        out.append(text.substr(i, at - i));
        out.append(to);
        i = at + from.size();
    }
    out.append(text.substr(i));
    return out;
}

}  // namespace Engine
