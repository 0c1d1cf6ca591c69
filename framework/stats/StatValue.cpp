/*
 * Carries one number, flag or text through conversion, formatting, arithmetic, comparison and
 * storage, choosing each operation from a type tag kept beside a variant payload. The two are
 * separate public fields and can disagree: the getters test both once the tag is not Undefined,
 * while Convert and ToString go by the payload. Getters and SetValue throw on a type they cannot
 * serve, whereas operators answer Undefined or false. Save writes the tag and the payload under
 * two keys, and Load accepts the payload only when its own type agrees with the tag. Tag numbers
 * are stored, so they must keep their meaning.
 */
#include "framework/stats/StatValue.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SafeMath.h"
#include "framework/saving/SaveManager.h"

namespace Zentrova::Framework::Stats {

namespace {

using Saving::SaveManager;
using T = StatValueType;

// The shortest digits depend on F, so callers pass the payload in its own type: 0.1f gives "0.1",
// but widened to double first it would give "0.10000000149011612". NaN and the infinities are
// named by hand because to_chars spells them differently.
template <class F>
std::string Shortest(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

// Expects plain fixed notation. A comma goes in wherever the count of integer digits still to come
// is a multiple of three; the sign and the decimals are left out of the count. "-1234567.50" has
// seven such digits, so commas fall before the second and the fifth: "-1,234,567.50".
std::string GroupThousands(const std::string& fixed) {
    size_t start = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
    size_t dot = fixed.find('.');
    size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
    std::string out = fixed.substr(0, start);
    const size_t digits = intEnd - start;
    for (size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0) out.push_back(',');
        out.push_back(fixed[start + i]);
    }
    out += fixed.substr(intEnd);
    return out;
}

// "F<n>", "N<n>" (two decimals when n is missing), "D<n>"; anything else is the
// shortest form. Halves round away from zero, as players expect ("2.5" shows as "3").
std::string FormatNumber(double v, bool isInteger, std::string_view format, const std::string& shortest) {
    if (format.empty() || !std::isfinite(v)) return shortest;
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
    // -1 marks a missing count, because each kind has its own default: one digit for D, two
    // decimals for F and N.
    int digits = -1;
    if (format.size() > 1) {
        int n = 0;
        auto [p, ec] = std::from_chars(format.data() + 1, format.data() + format.size(), n);
        // The rest of the specifier must be one whole number from 0 to 15, so "F2x" and "F16" both
        // fall back to the shortest form.
        if (ec != std::errc() || p != format.data() + format.size() || n < 0 || n > 15) return shortest;
        digits = n;
    }
    if (kind == 'D') {
        if (!isInteger) return shortest;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%0*lld", digits < 0 ? 1 : digits, static_cast<long long>(v));
        return buf;
    }
    if (kind != 'F' && kind != 'N') return shortest;
    if (digits < 0) digits = 2;
    const double scale = std::pow(10.0, digits);
    double rounded = v;
    // Rounding happens here because printf usually sends an exact half to the even digit: 2.5 with
    // "F0" would print "2", while std::round makes it 3 first. From 1e15 scaled upwards the value
    // goes to snprintf untouched, as a double has little or no fraction left there to round.
    if (std::fabs(v) * scale < 1e15) rounded = std::round(v * scale) / scale;
    // Large enough for the longest case: the biggest double has 309 integer digits, and a sign, a
    // point and 15 decimals bring it to 326 characters.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", digits, rounded);
    std::string fixed = buf;
    if (fixed[0] == '-' && fixed.find_first_not_of("0.", 1) == std::string::npos) fixed.erase(0, 1);  // no "-0.00"
    return kind == 'N' ? GroupThousands(fixed) : fixed;
}

// Looks at the payload alone and ignores the type tag, so callers decide beforehand whether the
// tag permits the conversion.
template <class Number>
Number Convert(const StatValue& v) {
    // Conversion of a stored element to the list's payload type; never throws.
    return std::visit(
        [](const auto& p) -> Number {
            using P = std::decay_t<decltype(p)>;
            // An empty payload and a text both become zero or false; a text is not parsed, so "12"
            // gives 0.
            if constexpr (std::is_same_v<P, std::monostate> || std::is_same_v<P, std::string>) {
                return Number{};
            } else if constexpr (std::is_same_v<Number, int32_t> && std::is_floating_point_v<P>) {
                // A plain cast of a NaN or an out-of-range real to an integer is undefined
                // behaviour, hence the helper.
                return Engine::SafeMath::ToInt<int32_t>(p);
            } else {
                // The remaining pairs follow the language: true becomes 1, and a nonzero number
                // becomes true.
                return static_cast<Number>(p);
            }
        },
        v.value);
}

}  // namespace

std::string StatValue::TypeName(StatValueType t) {
    switch (t) {
        case T::Undefined:
            return "Undefined";
        case T::Int:
            return "Int";
        case T::Float:
            return "Float";
        case T::Double:
            return "Double";
        case T::Bool:
            return "Bool";
        case T::String:
            return "String";
    }
    // Also serves numbers outside the enum, so that building an error message does not itself
    // fail.
    return "type " + std::to_string(static_cast<int>(t));
}

// Repeats the spellings of TypeName; a new type has to be added to both.
Engine::EnumNames<StatValueType> FieldEnumNames(StatValueType) {
    using T = StatValueType;
    static constexpr std::pair<std::string_view, T> names[] = {{"Undefined", T::Undefined}, {"Int", T::Int},
                                                               {"Float", T::Float},         {"Double", T::Double},
                                                               {"Bool", T::Bool},           {"String", T::String}};
    return {names};
}

// Never returns, which lets the getters end with this call and no return statement. GetInt on a
// Double reports "StatValue: cannot read a Double value as an integer".
void StatValue::Mismatch(std::string_view wanted) const {
    throw StatValueTypeError("StatValue: cannot read a " + TypeName(type) + " value as " + std::string(wanted));
}

// Goes by the tag alone. Bool does not count as numeric, although Convert can turn it into a
// number.
bool StatValue::IsNumeric() const {
    return type == T::Int || type == T::Float || type == T::Double;
}

// Works in two modes: an Undefined specifier derives the tag from the payload, any other one
// converts the payload to the tag. SetValue(2.7, Int) ends as the Int 2, and an empty payload with
// Int ends as 0.
void StatValue::SetValue(const Payload& payload, StatValueType typeSpecifier) {
    if (typeSpecifier == T::Undefined) {
        value = payload;
        // The cases are positions in Payload, from int32_t at 1 to std::string at 5. Reordering
        // the variant's alternatives would silently give wrong tags.
        switch (payload.index()) {
            case 1:
                type = T::Int;
                break;
            case 2:
                type = T::Float;
                break;
            case 3:
                type = T::Double;
                break;
            case 4:
                type = T::Bool;
                break;
            case 5:
                type = T::String;
                break;
            default:
                type = T::Undefined;
                break;
        }
        return;
    }
    // The inner call takes the other mode, which gives a tagged copy: its type names the payload
    // in the error text and its value feeds Convert.
    StatValue source;
    source.SetValue(payload);
    const bool text = std::holds_alternative<std::string>(payload);
    switch (typeSpecifier) {
        case T::Int:
        case T::Float:
        case T::Double:
        case T::Bool:
            if (text) {
                throw StatValueTypeError("StatValue: cannot make a text into a " + TypeName(typeSpecifier) + " value");
            }
            break;
        case T::String:
            if (!text && !std::holds_alternative<std::monostate>(payload))
                throw StatValueTypeError("StatValue: cannot make a " + TypeName(source.type) + " into a String value");
            break;
        default:
            break;
    }
    // Nothing is assigned before the checks above have passed, so a rejected call leaves the old
    // type and value as they were.
    type = typeSpecifier;
    switch (typeSpecifier) {
        case T::Int:
            value = Convert<int32_t>(source);
            break;
        case T::Float:
            value = Convert<float>(source);
            break;
        case T::Double:
            value = Convert<double>(source);
            break;
        case T::Bool:
            value = Convert<bool>(source);
            break;
        default:
            // Only a text or an empty payload arrives here for String. The empty one stays empty,
            // which GetString reports as none rather than as an empty text.
            value = payload;
            break;
    }
}

// Discards the old payload instead of converting it; SetValue is the call that converts.
void StatValue::SetType(StatValueType newType) {
    type = newType;
    switch (newType) {
        case T::Int:
            value = int32_t{0};
            break;
        case T::Float:
            value = 0.0f;
            break;
        case T::Double:
            value = 0.0;
            break;
        case T::Bool:
            value = false;
            break;
        default:
            value = std::monostate{};
            break;
    }
}

// A tag whose payload has another type ends in Mismatch, just like a type that cannot be read. A
// Double is refused although a Float is accepted.
int32_t StatValue::GetInt() const {
    if (type == T::Undefined) return 0;
    if (type == T::Int) {
        if (const auto* i = std::get_if<int32_t>(&value)) return *i;
    } else if (type == T::Float) {
        if (std::holds_alternative<float>(value)) return Convert<int32_t>(*this);
    }
    Mismatch("an integer");
}

float StatValue::GetFloat() const {
    if (type == T::Undefined) return 0.0f;
    if (type == T::Float) {
        if (const auto* f = std::get_if<float>(&value)) return *f;
    } else if (type == T::Int) {
        // A float holds integers exactly only up to 16777216 in size, so bigger counts may come
        // back rounded.
        if (const auto* i = std::get_if<int32_t>(&value)) return static_cast<float>(*i);
    }
    Mismatch("a float");
}

double StatValue::GetDouble() const {
    if (type == T::Undefined) return 0.0;
    // Indices 1 to 3 are int32_t, float and double. The payload needs to be one of these but not
    // the very one the tag names.
    if (IsNumeric() && value.index() >= 1 && value.index() <= 3) return Convert<double>(*this);
    Mismatch("a double");
}

bool StatValue::GetBool() const {
    if (type == T::Undefined) return false;
    if (type == T::Bool)
        if (const auto* b = std::get_if<bool>(&value)) return *b;
    Mismatch("a boolean");
}

std::optional<std::string> StatValue::GetString() const {
    if (type == T::Undefined) return std::nullopt;
    if (type == T::String) {
        if (const auto* s = std::get_if<std::string>(&value)) return *s;
        if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
    }
    Mismatch("a text");
}

// The variant picks the branch, not the tag: a value holding 7 still prints "7" after ResetValue.
// Integers and reals hand over their shortest text as the fallback for a missing or unusable
// specifier; Bool and String ignore the specifier.
std::string StatValue::ToString(std::string_view format) const {
    auto payloadText = [&](const Payload& p) -> std::string {
        return std::visit(
            [&](const auto& v) -> std::string {
                using P = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<P, std::monostate>)
                    return "";
                else if constexpr (std::is_same_v<P, int32_t>)
                    return FormatNumber(static_cast<double>(v), true, format, std::to_string(v));
                else if constexpr (std::is_floating_point_v<P>)
                    return FormatNumber(static_cast<double>(v), false, format, Shortest(v));
                else if constexpr (std::is_same_v<P, bool>)
                    return v ? "True" : "False";
                else
                    return v;
            },
            p);
    };
    if (type == T::Undefined && std::holds_alternative<std::monostate>(value)) return "Null";
    return payloadText(value);
}

StatValue operator+(const StatValue& a, const StatValue& b) {
    // These tests come before the type comparison, so a value not yet set takes over the type of
    // the first amount added: Undefined + Float 1.5 is Float 1.5. Int 2 + Float 1.5 is Undefined.
    if (a.type == T::Undefined) return b;
    if (b.type == T::Undefined) return a;
    if (a.type != b.type) return StatValue();
    switch (a.type) {
        case T::Int:
            return StatValue(Engine::SafeMath::Add(a.GetInt(), b.GetInt()));
        case T::Float:
            return StatValue(a.GetFloat() + b.GetFloat());
        case T::Double:
            return StatValue(a.GetDouble() + b.GetDouble());
        default:
            return StatValue();
    }
}

namespace {
// Undefined gets no special treatment here, unlike in operator+: Undefined - Int 5 has two
// different types and stays Undefined. Integers have their own operation because overflow and
// division by zero need handling; reals follow floating-point rules, where 1.0 / 0.0 is infinity.
template <class IntOp, class RealOp>
StatValue Arithmetic(const StatValue& a, const StatValue& b, IntOp intOp, RealOp realOp) {
    if (a.type != b.type) return StatValue();
    switch (a.type) {
        case T::Int:
            return StatValue(intOp(a.GetInt(), b.GetInt()));
        case T::Float:
            return StatValue(static_cast<float>(realOp(a.GetFloat(), b.GetFloat())));
        case T::Double:
            return StatValue(static_cast<double>(realOp(a.GetDouble(), b.GetDouble())));
        default:
            return StatValue();
    }
}

// Undefined compares as the integer 0.
StatValue ForComparison(const StatValue& v) {
    return v.type == T::Undefined ? StatValue(int32_t{0}) : v;
}

// Undefined is replaced before the types are compared, so Undefined < Int 5 is true, but against
// Float 5 it is Int against Float and false. Both > and < can therefore be false for values that
// are not equal.
template <class Cmp>
bool Compare(const StatValue& x, const StatValue& y, Cmp cmp) {
    const StatValue a = ForComparison(x), b = ForComparison(y);
    if (a.type != b.type) return false;
    switch (a.type) {
        case T::Int:
            return cmp(a.GetInt(), b.GetInt());
        case T::Float:
            return cmp(a.GetFloat(), b.GetFloat());
        case T::Double:
            return cmp(a.GetDouble(), b.GetDouble());
        default:
            return false;
    }
}
}  // namespace

StatValue operator-(const StatValue& a, const StatValue& b) {
    return Arithmetic(
        a, b, [](int32_t x, int32_t y) { return Engine::SafeMath::Sub(x, y); }, [](auto x, auto y) { return x - y; });
}

StatValue operator*(const StatValue& a, const StatValue& b) {
    return Arithmetic(
        a, b, [](int32_t x, int32_t y) { return Engine::SafeMath::Mul(x, y); }, [](auto x, auto y) { return x * y; });
}

// Int 7 / Int 2 gives 3 and Int 7 / Int 0 gives 0, while Double 7 / Double 2 gives 3.5.
StatValue operator/(const StatValue& a, const StatValue& b) {
    return Arithmetic(
        a, b, [](int32_t x, int32_t y) { return Engine::SafeMath::Div(x, y); }, [](auto x, auto y) { return x / y; });
}

bool operator>(const StatValue& a, const StatValue& b) {
    return Compare(a, b, [](auto x, auto y) { return x > y; });
}

bool operator<(const StatValue& a, const StatValue& b) {
    return Compare(a, b, [](auto x, auto y) { return x < y; });
}

// --- stored form ---------------------------------------------------------------

namespace {
// Save and Load must build the same key: the worker stores the value of a statistic "Coins" under
// "CoinsValue" and its tag under "CoinsValueType".
std::string Key(std::string_view identifier, std::string_view suffix) {
    std::string k(identifier);
    k += suffix;
    return k;
}

// Must cover exactly the enumerators of StatValueType; a number outside is rejected before Load
// casts it to the enum.
bool KnownType(int32_t t) {
    return t >= 0 && t <= 5;
}
}  // namespace

// Reads the tag first and the payload only if the tag calls for one. An absent tag, a stored
// Undefined and an absent payload return quietly, while an unknown tag or a payload of another
// type is logged.
StatValue StatValue::Load(std::string_view identifier) {
    const std::string typeKey = Key(identifier, "Type");
    if (!SaveManager::Exists(typeKey)) return StatValue();
    const int32_t t = SaveManager::Load<int32_t>(typeKey);
    if (!KnownType(t)) {
        Engine::Log::Warning("Stored stat value " + std::string(identifier) + " has the unknown type " +
                             std::to_string(t) + "; read as Undefined");
        return StatValue();
    }
    if (t == 0) return StatValue();
    std::optional<Engine::SaveValue> stored = SaveManager::LoadObject(identifier);
    if (!stored) return StatValue();
    StatValue out;
    // No conversion takes place: tag 2 (Float) beside a stored int32_t leaves `out` Undefined,
    // which the check below the switch reports.
    switch (static_cast<T>(t)) {
        case T::Int:
            if (auto* v = std::get_if<int32_t>(&*stored)) out = StatValue(*v);
            break;
        case T::Float:
            if (auto* v = std::get_if<float>(&*stored)) out = StatValue(*v);
            break;
        case T::Double:
            if (auto* v = std::get_if<double>(&*stored)) out = StatValue(*v);
            break;
        case T::Bool:
            if (auto* v = std::get_if<bool>(&*stored)) out = StatValue(*v);
            break;
        case T::String:
            if (auto* v = std::get_if<std::string>(&*stored)) out = StatValue(*v);
            break;
        default:
            break;
    }
    if (out.IsUndefined()) {
        Engine::Log::Warning("Stored stat value " + std::string(identifier) + " does not hold a " +
                             TypeName(static_cast<T>(t)) + "; read as Undefined");
    }
    return out;
}

// Converting to the tagged type before writing keeps the stored pair in agreement even if tag and
// payload differ in memory, so Load can accept it.
void StatValue::Save(const StatValue& v, std::string_view identifier) {
    SaveManager::Save(static_cast<int32_t>(v.type), Key(identifier, "Type"));
    switch (v.type) {
        case T::Int:
            SaveManager::Save(Convert<int32_t>(v), identifier);
            break;
        case T::Float:
            SaveManager::Save(Convert<float>(v), identifier);
            break;
        case T::Double:
            SaveManager::Save(Convert<double>(v), identifier);
            break;
        case T::Bool:
            SaveManager::Save(Convert<bool>(v), identifier);
            break;
        case T::String: {
            // A String with no payload is written as an empty text, so it comes back with a
            // payload.
            const auto* s = std::get_if<std::string>(&v.value);
            SaveManager::Save(s ? std::string_view(*s) : std::string_view(), identifier);
            break;
        }
        // An Undefined value leaves an older payload in the store; Load stops at tag 0 and does
        // not read it.
        default:
            break;
    }
}

// The stored tag only decides whether to go on; the elements take their type from the array
// itself. A single value found under the key yields no elements and so gives none.
std::optional<std::vector<StatValue>> StatValue::LoadArray(std::string_view identifier) {
    const std::string typeKey = Key(identifier, "Type");
    if (!SaveManager::Exists(typeKey) || !SaveManager::Exists(identifier)) return std::nullopt;
    const int32_t t = SaveManager::Load<int32_t>(typeKey);
    if (t < 1 || t > 5) return std::nullopt;
    std::optional<Engine::SaveValue> stored = SaveManager::LoadObject(identifier);
    if (!stored) return std::nullopt;
    std::vector<StatValue> out;
    std::visit(
        [&](const auto& items) {
            using A = std::decay_t<decltype(items)>;
            if constexpr (std::is_same_v<A, std::vector<int32_t>> || std::is_same_v<A, std::vector<float>> ||
                          std::is_same_v<A, std::vector<double>> || std::is_same_v<A, std::vector<std::string>>) {
                for (const auto& item : items) out.emplace_back(item);
            } else if constexpr (std::is_same_v<A, std::vector<bool>>) {
                // Going through a plain bool matters because std::vector<bool> may hand out a
                // proxy object, which is not the type the Bool constructor takes.
                for (bool item : items) out.emplace_back(item);
            }
        },
        *stored);
    if (out.empty()) return std::nullopt;
    return out;
}

// The first element decides the type of the whole list: Int 1 followed by Float 2.7 is stored as
// the integers 1 and 2.
void StatValue::SaveArray(const std::vector<StatValue>& values, std::string_view identifier) {
    if (values.empty()) return;
    const T t = values.front().type;
    SaveManager::Save(static_cast<int32_t>(t), Key(identifier, "Type"));
    // The argument only carries the element type E; its value is not used.
    auto collect = [&](auto tag) {
        using E = decltype(tag);
        std::vector<E> out;
        out.reserve(values.size());
        // Each element yields one entry, so positions and length survive. In a String list an Int
        // 3 becomes "3"; in a numeric list a text becomes 0.
        for (const StatValue& v : values) {
            if constexpr (std::is_same_v<E, std::string>)
                out.push_back(v.type == T::Undefined ? std::string() : v.ToString());
            else
                out.push_back(Convert<E>(v));
        }
        SaveManager::SaveArray(out, identifier);
    };
    switch (t) {
        case T::Int:
            collect(int32_t{});
            break;
        case T::Float:
            collect(float{});
            break;
        case T::Double:
            collect(double{});
            break;
        case T::Bool:
            collect(bool{});
            break;
        case T::String:
            collect(std::string{});
            break;
        // With an Undefined first element only tag 0 has been written. An older array may remain,
        // but LoadArray rejects that tag and gives none.
        default:
            break;
    }
}

}  // namespace Zentrova::Framework::Stats
