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

}  // namespace Zentrova::Framework::Stats
