#pragma once
#include <cmath>
#include <concepts>
#include <limits>
#include <string>
#include <string_view>

// Arithmetic on numbers that come from the player's store or from authored content.
// Such a number can be anything its type holds (a tampered "SavedCurrency" of
// 2147483647), and signed overflow is undefined: these operations stick at the end
// of the type's range instead, so a counter at its largest stays there.
namespace Engine::SafeMath {

template <std::integral T>
constexpr T Add(T a, T b) {
    T out;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::integral T>
constexpr T Sub(T a, T b) {
    T out;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    if constexpr (std::is_signed_v<T>) return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    return std::numeric_limits<T>::min();
}

template <std::integral T>
constexpr T Mul(T a, T b) {
    T out;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    if constexpr (std::is_signed_v<T>)
        return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return std::numeric_limits<T>::max();
}

template <std::signed_integral T>
constexpr T Negate(T a) {
    return a == std::numeric_limits<T>::min() ? std::numeric_limits<T>::max() : -a;
}

// Truncating division; dividing by zero gives 0, and the one quotient that does not
// fit (the smallest value over -1) sticks at the largest.
template <std::integral T>
constexpr T Div(T a, T b) {
    if (b == 0) return 0;
    if constexpr (std::is_signed_v<T>)
        if (a == std::numeric_limits<T>::min() && b == -1) return std::numeric_limits<T>::max();
    return a / b;
}

// A floating-point number as an integer, truncated toward zero: NaN gives 0, and
// values beyond the integer's range give its ends (converting them is undefined).
template <std::integral T, std::floating_point F>
constexpr T ToInt(F v) {
    if (std::isnan(v)) return 0;
    // The largest value of T rounds up to a power of two as F, which is already out of
    // range; the smallest is a power of two and converts exactly.
    if (v >= static_cast<F>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    if (v <= static_cast<F>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return static_cast<T>(v);
}

// Logs `message` as a warning the first time `key` comes by in this process; later
// calls with the same key stay quiet. True when it logged. Thread-safe.
bool WarnOnce(std::string_view key, std::string_view message);

// `value` when it lies in [lo, hi]; otherwise `fallback`, with one warning per `what`
// (the stored key or authored field, named in the line).
template <class T>
T InRange(T value, T lo, T hi, T fallback, std::string_view what) {
    if (value >= lo && value <= hi) return value;
    WarnOnce(what, std::string(what) + " = " + std::to_string(value) + " lies outside " + std::to_string(lo) + " to " +
                       std::to_string(hi) + "; using " + std::to_string(fallback));
    return fallback;
}

}  // namespace Engine::SafeMath
