#pragma once
#include <string_view>

#include "framework/events/EventNames.h"

namespace Zentrova::Framework::Rewards {

// The prefix of a statistic's reward event: "Reward" + the statistic's name, so
// "RewardTotalCurrency" reaches "TotalCurrency".
class RewardEvent {
public:
    static constexpr std::string_view OnRewardEarned = Events::EventNames::RewardPrefix;
};

}  // namespace Zentrova::Framework::Rewards
