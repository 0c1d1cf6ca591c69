#pragma once
#include <cstdint>
#include <string>

namespace Zentrova::Module::Challenge {

// One kind of objective: every notification of `eventName` counts as progress.
struct ChallengeObjective {
    std::string objectiveName;
    int32_t eventNameInt = 0;  // authoring aid only
    std::string eventName;

    const std::string& GetObjectiveName() const { return objectiveName; }
    const std::string& GetEventName() const { return eventName; }
};

}  // namespace Zentrova::Module::Challenge
