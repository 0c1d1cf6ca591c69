/*
 * Pairs a number with a shared, read-only reward; both are set in the constructor and have no
 * setters. GetReward returns a reference into this object, so copy the pointer to keep it longer.
 */
#pragma once
#include <memory>

#include "framework/rewards/Reward.h"

namespace Zentrova::Module::Challenge {

// A challenge number with the reward it earns.
class ChallengeReward {
public:
    ChallengeReward(int challengeNumber, std::shared_ptr<const Framework::Rewards::Reward> reward)
        : challengeNumber_(challengeNumber), reward_(std::move(reward)) {}

    int GetChallengeNumber() const { return challengeNumber_; }
    const std::shared_ptr<const Framework::Rewards::Reward>& GetReward() const { return reward_; }

private:
    int challengeNumber_;
    std::shared_ptr<const Framework::Rewards::Reward> reward_;
};

}  // namespace Zentrova::Module::Challenge
