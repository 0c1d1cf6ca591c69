#pragma once
#include <cstdint>

namespace Zentrova::Module::Challenge {

// How a challenge's condition acts on a run.
enum class ChallengeConditionType : int32_t { None = 0, Failure = 1, Required = 2, During = 3 };

// The authored kind of a dynamic target; the computation reads ChallengeData's two flags.
enum class ChallengeValueType : int32_t { Normal = 0, Multiplier = 1, Addition = 2 };

}  // namespace Zentrova::Module::Challenge
