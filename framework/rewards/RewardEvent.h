#pragma once

namespace Zentrova::Framework::Rewards {

// The prefix of a statistic's reward event: "Reward" + the statistic's name, so
// "RewardTotalCurrency" reaches "TotalCurrency".
class RewardEvent {
public:
    static constexpr const char* OnRewardEarned = "Reward";
};

}  // namespace Zentrova::Framework::Rewards
