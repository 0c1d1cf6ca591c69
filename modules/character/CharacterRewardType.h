#pragma once
#include "framework/rewards/RewardType.h"

namespace Zentrova::Module::Character {

// A reward naming characters by id (`intListValue`): the first of them that is still
// locked is unlocked with a notice, in the authored order when `isOrdered`, else in a
// fresh random order each time.
class CharacterRewardType : public Framework::Rewards::RewardType {
public:
    CharacterRewardType() : RewardType("Character") {}
    std::string GetRewardType() const override { return "Character"; }
    TypeFlags Flags() const override {
        return TypeFlags::UsesSpecialEditor | TypeFlags::AllowRandom | TypeFlags::ShowNothing;
    }
    bool IsTranslatable() const override { return false; }
    void GrantReward(const Framework::Rewards::Reward& reward) override;
    bool IsRewardAvailable(const Framework::Rewards::Reward& reward) const override;
};

// A reward of a random character of one category (`intValue`).
class CharacterCategoryRewardType : public Framework::Rewards::RewardType {
public:
    CharacterCategoryRewardType() : RewardType("CharacterCategory") {}
    std::string GetRewardType() const override { return "CharacterCategory"; }
    TypeFlags Flags() const override {
        return TypeFlags::UsesSpecialEditor | TypeFlags::AllowRandom | TypeFlags::ShowAsEnum;
    }
    bool IsTranslatable() const override { return false; }
    // The category names of the scene's catalogue (none without one).
    std::vector<std::string> EnumString() const override;
    void GrantReward(const Framework::Rewards::Reward& reward) override;
    bool IsRewardAvailable(const Framework::Rewards::Reward& reward) const override;
};

// Adds both kinds to the reward registry; later calls do nothing.
void RegisterCharacterRewardKinds();

}  // namespace Zentrova::Module::Character
