#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "modules/challenge/ChallengeTypes.h"

namespace Zentrova::Module::Challenge {

// One kind of condition: an event that spoils a run (Failure), one a run needs
// (Required), or a window of two events within which progress counts (During).
struct ChallengeCondition {
    ChallengeConditionType conditionType = ChallengeConditionType::None;
    std::string conditionName;
    int32_t conditionEventInt = 0;  // the three ...Int fields are authoring aids only
    std::string conditionEvent;
    int32_t activeEventInt = 0;
    std::string activeEvent;
    int32_t expireEventInt = 0;
    std::string expireEvent;

    ChallengeConditionType GetConditionType() const { return conditionType; }
    const std::string& GetConditionName() const { return conditionName; }
    const std::string& GetConditionEvent() const { return conditionEvent; }
    const std::string& GetActiveEvent() const { return activeEvent; }
    const std::string& GetExpireEvent() const { return expireEvent; }

    // The names of the condition types in value order.
    static std::vector<std::string> GetConditionTypes();
};

}  // namespace Zentrova::Module::Challenge
