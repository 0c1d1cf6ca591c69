#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modules/challenge/ChallengeCondition.h"
#include "modules/challenge/ChallengeData.h"
#include "modules/challenge/ChallengeObjective.h"

namespace Engine {
class JsonReader;
}

namespace Zentrova::Framework::Rewards {
class Reward;
class RewardManager;
}  // namespace Zentrova::Framework::Rewards

namespace Zentrova::Framework::Inventory::Price {
class PriceItem;
}

namespace Zentrova::Module::Challenge {

// The chain of challenges and its tables: objectives, conditions, rewards, the event at
// which a run is judged, and the rules of the paid skip. Read-only while the game runs.
class ChallengeSettings {
public:
    using RewardPtr = std::shared_ptr<const Framework::Rewards::Reward>;

    std::vector<std::shared_ptr<ChallengeData>> challenges;
    std::vector<ChallengeObjective> objectives{ChallengeObjective{}};
    std::vector<ChallengeCondition> conditions{ChallengeCondition{}};
    RewardPtr defaultReward;
    std::vector<RewardPtr> rewards;
    std::vector<int32_t> rewardIntervals;
    int32_t completionCheckEventInt = 0;  // authoring aid only
    std::string completionCheckEvent;
    bool IncludeInProgress = false;
    int32_t ProgressSortPriority = 0;
    bool EnableSkipChallenge = false;
    int32_t MinimumChallengeNumber = 0;
    int32_t InARowChallengeTries = 0;
    int32_t AmountOfTimesChallengeTries = 0;
    int32_t OtherChallengeTries = 0;
    std::shared_ptr<const Framework::Inventory::Price::PriceItem> ChallengePriceSettings;

    void AddChallenge(std::shared_ptr<ChallengeData> data);
    int GetChallengesAmount() const { return static_cast<int>(challenges.size()); }
    // The entry at the index clamped into the list; null for an empty list or slot.
    const ChallengeData* GetChallengeData(int challengeIndex) const;
    std::shared_ptr<const ChallengeData> GetChallengeDataShared(int challengeIndex) const;
    // Every row of every entry: the number of challenges the player meets in all.
    int GetMaxChallengeAmount() const;
    // "None" when no objective has that name.
    std::string GetChallengeObjectiveEvent(std::string_view objectiveName) const;
    // A condition of type None when none has that name.
    ChallengeCondition GetChallengeCondition(std::string_view conditionName) const;
    const std::string& GetCompletionCheckEvent() const { return completionCheckEvent; }
    // The interval reward with the largest interval that divides the number (the first
    // of equal ones), else the default; the default for numbers of 0 or less.
    RewardPtr GetReward(int challengeNumber) const;
    std::vector<std::string> GetObjectiveStrings() const;
    std::vector<std::string> GetConditionStrings() const;

    // content/challenges/settings.json. Rewards are found by name among `rewardBook`,
    // the skip prices by collection name among `prices`; `statNames` (when not empty)
    // are the statistics a dynamic challenge may name. Throws Engine::ContentError
    // naming the file and path of what is wrong, including an entry whose rows differ
    // in whether Z is above 0 (the skip rules read the first row), an exact target over
    // Z >= 2 runs (only the last run would be exact), unequal reward and interval lists,
    // and rewards that are not coins (nothing else is granted here).
    static std::shared_ptr<ChallengeSettings> FromJson(
        const Engine::JsonReader& reader, const Framework::Rewards::RewardManager& rewardBook,
        const std::vector<std::shared_ptr<Framework::Inventory::Price::PriceItem>>& prices,
        const std::vector<std::string>& statNames);
    // Reads content/<relative> with the authored rewards, prices and statistics. Null
    // (with a warning, not an error) when it fails while those rewards or prices have
    // errors of their own.
    static std::shared_ptr<ChallengeSettings> Load(const std::string& relative);
    static constexpr const char* kDefaultFile = "challenges/settings.json";
};

}  // namespace Zentrova::Module::Challenge
