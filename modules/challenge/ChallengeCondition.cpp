/*
 * Gives the condition types as strings, with "None" at index 0.
 */
#include "modules/challenge/ChallengeCondition.h"

namespace Zentrova::Module::Challenge {

std::vector<std::string> ChallengeCondition::GetConditionTypes() {
    return {"None", "Failure", "Required", "During"};
}

}  // namespace Zentrova::Module::Challenge
