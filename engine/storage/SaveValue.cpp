/*
 * Names the kinds of value a save file can hold and converts its dates to the system clock. The
 * enum, the variant and the name table share one order, so a variant's index is its type and the
 * type indexes its name; parsing searches the same table for the name.
 */
#include "engine/storage/SaveValue.h"

#include <array>

namespace Engine {
namespace {

constexpr std::array<std::string_view, 12> kNames = {
    "bool", "int", "float", "double", "text", "datetime", "bool[]", "int[]", "float[]", "double[]", "text[]", "record",
};

static_assert(std::variant_size_v<SaveValue> == kNames.size());
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<size_t>(SaveType::Record), SaveValue>, Record>);
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<size_t>(SaveType::DateTime), SaveValue>, DateTime>);

}  // namespace

std::string_view SaveTypeName(SaveType type) {
    auto index = static_cast<size_t>(type);
    return index < kNames.size() ? kNames[index] : std::string_view("unknown");
}

std::optional<SaveType> ParseSaveType(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<SaveType>(i);
    return std::nullopt;
}

std::optional<std::chrono::system_clock::time_point> ToClock(DateTime t) {
    using namespace std::chrono;
    using Clock = system_clock::duration;
    // The limits are cut toward zero to whole microseconds, so they lie inside the clock's range.
    // The comparison has to come before the cast, because scaling up to finer ticks could
    // overflow.
    constexpr auto lo = duration_cast<microseconds>(Clock::min()), hi = duration_cast<microseconds>(Clock::max());
    const microseconds since = t.time_since_epoch();
    if (since < lo || since > hi) return std::nullopt;
    return system_clock::time_point(duration_cast<Clock>(since));
}

SaveType SaveTypeOf(const SaveValue& value) {
    return static_cast<SaveType>(value.index());
}

}  // namespace Engine
