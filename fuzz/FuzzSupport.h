#pragma once
// Shared by the fuzz targets: quiet logs, a cursor over the input, and a way to say a
// property of the reader under test does not hold (libFuzzer reports the abort).
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace Fuzz {

// Rejected input is the expected outcome; a line for each would slow the run and bury
// the fuzzer's own report. Above every level, so not even errors print.
inline void QuietLog() {
    Engine::Log::SetConsoleLevel(static_cast<Engine::LogLevel>(static_cast<int>(Engine::LogLevel::Error) + 1));
}

[[noreturn]] inline void Broken(const char* property, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz: property broken: %s%s%s\n", property, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

// Takes bytes off the front of the input; reads past the end give zeros.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint64_t U64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(Byte()) << (8 * i);
        return v;
    }
    std::string Bytes(size_t n) {
        n = n < size_ - at_ ? n : size_ - at_;
        std::string out(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return out;
    }
    std::string Rest() { return Bytes(size_ - at_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Equal, with every NaN equal to every other (a stored NaN keeps no payload).
template <class T>
bool Same(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else
        return a == b;
}

}  // namespace Fuzz
