/*
 * Translates the statistic enums to text and back. The name functions hold the spellings and the
 * parsers search through them, so what one prints the other reads. The FieldEnumNames tables spell
 * the same names a second time, so a new enumerator needs its switch case, its place in the
 * parser's list and its table row.
 */
#include "framework/stats/StatType.h"

namespace Zentrova::Framework::Stats {

std::string StatTypeName(StatType type) {
    switch (type) {
        case StatType::Average:
            return "Average";
        case StatType::AverageTop:
            return "AverageTop";
        case StatType::Current:
            return "Current";
        case StatType::Top:
            return "Top";
        case StatType::Total:
            return "Total";
    }
    // Reached by a number outside the enum: 7 gives "StatType 7", which ParseStatType does not
    // read back.
    return "StatType " + std::to_string(static_cast<int>(type));
}

std::string StatResetPeriodName(StatResetPeriod period) {
    switch (period) {
        case StatResetPeriod::Never:
            return "Never";
        case StatResetPeriod::Daily:
            return "Daily";
    }
    return "StatResetPeriod " + std::to_string(static_cast<int>(period));
}

// Compares whole names with case, so "total" finds nothing while "Total" does.
std::optional<StatType> ParseStatType(std::string_view name) {
    for (StatType t : {StatType::Average, StatType::AverageTop, StatType::Current, StatType::Top, StatType::Total})
        if (StatTypeName(t) == name) return t;
    return std::nullopt;
}

std::optional<StatResetPeriod> ParseStatResetPeriod(std::string_view name) {
    for (StatResetPeriod p : {StatResetPeriod::Never, StatResetPeriod::Daily})
        if (StatResetPeriodName(p) == name) return p;
    return std::nullopt;
}

// The unnamed argument only picks the overload by its type. The table is static, so it outlives
// the call that returns it.
Engine::EnumNames<StatType> FieldEnumNames(StatType) {
    static constexpr std::pair<std::string_view, StatType> names[] = {{"Average", StatType::Average},
                                                                      {"AverageTop", StatType::AverageTop},
                                                                      {"Current", StatType::Current},
                                                                      {"Top", StatType::Top},
                                                                      {"Total", StatType::Total}};
    return {names};
}

Engine::EnumNames<StatResetPeriod> FieldEnumNames(StatResetPeriod) {
    static constexpr std::pair<std::string_view, StatResetPeriod> names[] = {{"Never", StatResetPeriod::Never},
                                                                             {"Daily", StatResetPeriod::Daily}};
    return {names};
}

}  // namespace Zentrova::Framework::Stats
