#pragma once
#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/EnumNames.h"

namespace Zentrova::Framework::Stats {

// A read of a StatValue as a type it cannot give (a text as a number, a double as an
// integer). Names what was asked for and what the value holds.
class StatValueTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A small dynamically typed number or text with its own arithmetic, comparison and
// stored form. Copied by value. A value of type Undefined reads as 0 (or empty),
// whatever payload it still carries.
class StatValue {
public:
    enum class StatValueType { Undefined = 0, Int = 1, Float = 2, Double = 3, Bool = 4, String = 5 };
    using Payload = std::variant<std::monostate, int32_t, float, double, bool, std::string>;

    StatValueType type = StatValueType::Undefined;
    Payload value;

    StatValue() = default;
    StatValue(int32_t v) : type(StatValueType::Int), value(v) {}  // NOLINT: implicit, like the payload
    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, int32_t>) StatValue(I v)  // NOLINT
        : type(StatValueType::Int), value(static_cast<int32_t>(v)) {}
    StatValue(float v) : type(StatValueType::Float), value(v) {}                               // NOLINT
    StatValue(double v) : type(StatValueType::Double), value(v) {}                             // NOLINT
    StatValue(bool v) : type(StatValueType::Bool), value(v) {}                                 // NOLINT
    StatValue(std::string v) : type(StatValueType::String), value(std::move(v)) {}             // NOLINT
    StatValue(const char* v) : type(StatValueType::String), value(std::string(v ? v : "")) {}  // NOLINT

    // With a specifier other than Undefined the value takes that type, converting a
    // numeric or boolean payload to it (a text cannot become a number: that throws);
    // with Undefined the type follows the payload, and an empty payload is Undefined.
    void SetValue(const Payload& payload, StatValueType typeSpecifier = StatValueType::Undefined);
    // The type with a zero payload of it (0, 0.0, false; a String gets an empty payload).
    void SetType(StatValueType newType);
    // Undefined from now on; the value reads as 0.
    void ResetValue() { type = StatValueType::Undefined; }

    bool IsUndefined() const { return type == StatValueType::Undefined; }
    bool IsNumeric() const;

    // Undefined reads 0; Int as is; Float truncated toward zero (NaN reads 0, and
    // values beyond the 32-bit range are clamped). Anything else throws.
    int32_t GetInt() const;
    // Undefined reads 0; Float as is; Int converted. Anything else throws.
    float GetFloat() const;
    // Undefined reads 0; Double, Float and Int converted. Anything else throws.
    double GetDouble() const;
    // Undefined reads false; Bool as is. Anything else throws.
    bool GetBool() const;
    // Undefined reads none; a String its text (none when it has no payload). Anything
    // else throws.
    std::optional<std::string> GetString() const;

    // Numbers formatted with the specifier when given: "F2" (fixed, two decimals),
    // "N0" (with thousands separators), "D3" (integers, zero-padded), otherwise the
    // shortest text that reads back the same. Bool gives "True" or "False", String its
    // text; Undefined with no payload gives "Null" (with one, the payload's text).
    std::string ToString(std::string_view formatSpecifier = {}) const;
    static std::string TypeName(StatValueType type);

    // The stored form through the save system: K + "Type" holds the type number and K
    // the payload with its own type (Undefined writes only the type). A missing type
    // or payload, an unknown type number or a payload stored with another type loads
    // as Undefined.
    static StatValue Load(std::string_view identifier);
    static void Save(const StatValue& value, std::string_view identifier);
    // Lists: K + "Type" holds the first element's type and K an array of that payload
    // type. An empty list writes nothing (what was stored stays); loading gives none
    // when either key is missing, the stored type is not 1..5 or the array is empty.
    static std::optional<std::vector<StatValue>> LoadArray(std::string_view identifier);
    static void SaveArray(const std::vector<StatValue>& values, std::string_view identifier);

    bool operator==(const StatValue& other) const = default;

private:
    [[noreturn]] void Mismatch(std::string_view wanted) const;
};

using StatValueType = StatValue::StatValueType;
Engine::EnumNames<StatValueType> FieldEnumNames(StatValueType);

// Undefined + y = y and x + Undefined = x; two Int, Float or Double values add in their
// type; anything else (Bool, String, two different types) gives Undefined. Int results
// beyond the 32-bit range stick at its ends (a stored balance can be anything).
StatValue operator+(const StatValue& a, const StatValue& b);
// Two values of the same numeric type give a result in that type (an integer division
// truncates; dividing an integer by zero gives 0; Int results stick at the ends of the
// range); anything else gives Undefined.
StatValue operator-(const StatValue& a, const StatValue& b);
StatValue operator*(const StatValue& a, const StatValue& b);
StatValue operator/(const StatValue& a, const StatValue& b);
// Numeric comparison of two values of the same numeric type, Undefined taking part as
// the integer 0; any other pair compares false.
bool operator>(const StatValue& a, const StatValue& b);
bool operator<(const StatValue& a, const StatValue& b);

}  // namespace Zentrova::Framework::Stats
