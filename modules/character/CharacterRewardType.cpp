/*
 * Grants and checks two kinds of reward that unlock characters, one by listed ids and one by
 * category. Both keep no state of their own: each call looks up the scene's manager, which holds
 * the unlock state and does the unlocking. The availability checks answer whether a grant would
 * find something to unlock, without changing anything. Registration must run once before such
 * rewards can be resolved from the registry.
 */
#include "modules/character/CharacterRewardType.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneService.h"
#include "framework/rewards/Reward.h"
#include "modules/character/CharacterManager.h"

namespace Zentrova::Module::Character {

namespace {

CharacterManager* Manager(const Framework::Rewards::Reward& reward) {
    CharacterManager* m = Engine::FindService<CharacterManager>();
    if (!m) Engine::Log::Warning("Reward " + reward.name + ": there is no character manager");
    return m;
}

// Tells an id missing from the catalogue apart from one that is merely locked.
bool Known(const CharacterManager& m, int id) {
    return m.CharacterSettings && m.Status(id) != nullptr;
}

}  // namespace

void CharacterRewardType::GrantReward(const Framework::Rewards::Reward& reward) {
    CharacterManager* m = Manager(reward);
    if (!m) return;
    // The authored list stays as authored: shuffle a copy.
    std::vector<int32_t> ids = reward.intListValue;
    // Walks from the last place down, swapping each with a random place at or before it; lists of
    // zero or one id skip the loop.
    if (!reward.isOrdered) {
        auto& random = Engine::Random::Global();
        for (int i = static_cast<int>(ids.size()) - 1; i > 0; --i)
            std::swap(ids[static_cast<size_t>(i)], ids[static_cast<size_t>(random.Range(0, i + 1))]);
    }
    for (int32_t id : ids) {
        if (!Known(*m, id)) {
            Engine::Log::Warning("Reward " + reward.name + " names character " + std::to_string(id) +
                                 ", which the catalogue does not hold; skipped");
            continue;
        }
        // At most one character per grant: with ids 4, 7, 9 and 4 already unlocked, 7 is unlocked
        // and 9 stays locked. When all are unlocked, nothing happens.
        if (m->IsUnlocked(id)) continue;
        m->UnlockSpecific(id, true);
        return;
    }
}

// Uses the same two tests as GrantReward; order does not matter here, so isOrdered is not read.
bool CharacterRewardType::IsRewardAvailable(const Framework::Rewards::Reward& reward) const {
    std::string list = "reward.intListValues:";
    for (int32_t id : reward.intListValue) list += " " + std::to_string(id);
    Engine::Log::Info(list);
    const CharacterManager* m = Engine::FindService<CharacterManager>();
    if (!m) return false;
    for (int32_t id : reward.intListValue) {
        if (Known(*m, id) && !m->IsUnlocked(id)) {
            Engine::Log::Info("Reward is available, character:" + std::to_string(id) + " is available for unlock");
            return true;
        }
    }
    return false;
}

std::vector<std::string> CharacterCategoryRewardType::EnumString() const {
    const CharacterManager* m = Engine::FindService<CharacterManager>();
    return m && m->CharacterSettings ? m->CharacterSettings->GetCategoryNames() : std::vector<std::string>{};
}

void CharacterCategoryRewardType::GrantReward(const Framework::Rewards::Reward& reward) {
    // Passing false unlocks without the scene's unlock presenter.
    if (CharacterManager* m = Manager(reward)) m->UnlockRandomCharacter(reward.intValue, false);
}

bool CharacterCategoryRewardType::IsRewardAvailable(const Framework::Rewards::Reward& reward) const {
    const CharacterManager* m = Engine::FindService<CharacterManager>();
    return m && m->GetEligibleUnlocksForCategory(reward.intValue) > 0;
}

void RegisterCharacterRewardKinds() {
    // The registry outlives every scene; the kinds find the scene's manager when used.
    static const bool registered = [] {
        Framework::Rewards::RewardType::RegisterKind<CharacterRewardType>();
        Framework::Rewards::RewardType::RegisterKind<CharacterCategoryRewardType>();
        return true;
    }();
    (void)registered;
}

}  // namespace Zentrova::Module::Character
