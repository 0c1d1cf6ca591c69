#include "host/HostText.h"

namespace HostText {

std::string Prefix(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // Never cut a UTF-8 sequence in half.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace HostText
