#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

// A point in time as the save file keeps it: microseconds since the Unix epoch (UTC),
// stored as one 64-bit integer. Convert a clock reading with
// std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now()).
using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

// The same instant on the system clock. Its finer ticks span fewer years (about 1677
// to 2262 here) than a DateTime does, and converting a date outside them overflows:
// such a date gives none, and callers treat it as absent.
std::optional<std::chrono::system_clock::time_point> ToClock(DateTime t);

// Opaque bytes for a structured value whose layout belongs to a higher layer (the saved
// levels and the current level). The save file keeps the bytes exactly.
struct Record {
    std::string bytes;
    bool operator==(const Record&) const = default;
};

// What a save-file key holds. The order matches SaveValue's alternatives.
enum class SaveType {
    Bool,
    Int,
    Float,
    Double,
    Text,
    DateTime,
    BoolArray,
    IntArray,
    FloatArray,
    DoubleArray,
    TextArray,
    Record,
};

using SaveValue =
    std::variant<bool, int32_t, float, double, std::string, DateTime, std::vector<bool>, std::vector<int32_t>,
                 std::vector<float>, std::vector<double>, std::vector<std::string>, Record>;

// The tag stored next to each value and shown in dumps: "bool", "int", "float", "double",
// "text", "datetime", "bool[]", "int[]", "float[]", "double[]", "text[]", "record".
std::string_view SaveTypeName(SaveType type);
std::optional<SaveType> ParseSaveType(std::string_view name);
SaveType SaveTypeOf(const SaveValue& value);

}  // namespace Engine
