#pragma once
#include <string>
#include <string_view>

// Text from outside (host answers, server bodies) as it may appear in a log line: at most
// a short prefix, with the full length when cut.
namespace HostText {
std::string Prefix(std::string_view text, size_t limit = 160);
}
