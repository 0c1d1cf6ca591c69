#pragma once
#include "framework/rewards/RewardType.h"

namespace Zentrova::Framework::Rewards {

// Coins. Granting needs nothing of its own: the reward event ("RewardTotalCurrency")
// reaches the coin statistic.
class CurrencyRewardType : public RewardType {
public:
    CurrencyRewardType() : RewardType("Currency") {}
    std::string GetRewardType() const override { return "Currency"; }
    TypeFlags Flags() const override { return TypeFlags::AllowRanges; }
};

}  // namespace Zentrova::Framework::Rewards
