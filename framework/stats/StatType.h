#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/EnumNames.h"

namespace Zentrova::Framework::Stats {

// How a statistic absorbs the inputs of its event.
enum class StatType { Average = 0, AverageTop = 1, Current = 2, Top = 3, Total = 4 };

// When a statistic starts again from zero.
enum class StatResetPeriod { Never = 0, Daily = 1 };

std::string StatTypeName(StatType type);
std::string StatResetPeriodName(StatResetPeriod period);
// The enumerator named exactly so ("Total", "Daily"); none for anything else.
std::optional<StatType> ParseStatType(std::string_view name);
std::optional<StatResetPeriod> ParseStatResetPeriod(std::string_view name);
Engine::EnumNames<StatType> FieldEnumNames(StatType);
Engine::EnumNames<StatResetPeriod> FieldEnumNames(StatResetPeriod);

}  // namespace Zentrova::Framework::Stats
