#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>

#include "framework/saving/SaveIdentifier.h"
#include "framework/saving/SaveKeyPair.h"
#include "framework/utility/Singleton.h"

namespace Zentrova::Module::Challenge {

class ChallengeController;
class ChallengeSettings;
class IChallengeModel;

// Owns the chain of challenges: restores the current challenge at launch and stores it
// after every change, builds the model of a position in the chain, and grants the
// rewards. Its controller (ChallengeController) walks the chain, counts failed runs and
// decides skips. The whole module works only while the game says challenges are on.
//
// A completed challenge's reward is drawn when it completes and stored as pending with
// the next position, so a quit before the completion screen grants it loses nothing:
// the screen grants it, and a reward still pending is granted at the next launch.
class ChallengeManager : public Framework::Utility::Singleton<ChallengeManager> {
public:
    struct ChallengeSavingKeys : Framework::Saving::SaveIdentifier {
        using Key = Framework::Saving::SaveKeyPair;
        using Type = Framework::Saving::SaveObjectType;
        static inline const Key ChallengeIndex{"Challenge_Index", Type::Integer};
        static inline const Key ChallengeIteration{"Challenge_Iteration", Type::Integer};
        static inline const Key ChallengeDynamicValue{"Challenge_Dynamic_Value", Type::Integer};
        static inline const Key ChallengeProgress{"Challenge_Progress", Type::Integer};
        static inline const Key ChallengeNumber{"Challenge_Number", Type::Integer};
        static inline const Key ChallengePreviousX_Value{"ChallengePrevious_X", Type::Float};
        static inline const Key ChallengePreviousY_Value{"ChallengePrevious_Y", Type::Float};
        static inline const Key ChallengePreviousZ_Value{"ChallengePrevious_Z", Type::Float};
        // The reward of a completed challenge that has not been granted yet.
        static inline const Key ChallengeRewardPendingNumber{"ChallengeRewardPending_Number", Type::Integer};
        static inline const Key ChallengeRewardPendingAmount{"ChallengeRewardPending_Amount", Type::Integer};
    };
    // Written straight to the save file.
    static constexpr const char* kTryKey = "VeskChallengeTry";
    static constexpr const char* kSkipKey = "VeskChallengeSkip";
    static constexpr const char* kChallenge19FixKey = "HardcodedFixForChallenge19SaveKey";

    explicit ChallengeManager(std::shared_ptr<const ChallengeSettings> settings = nullptr);
    ~ChallengeManager() override;

    std::shared_ptr<const ChallengeSettings> challengeSettings;
    // Test mode: nothing is loaded or stored; the chain starts at challengeIndex /
    // challengeIteration with number 1 and no progress.
    bool allowChallengeTesting = false;
    int challengeIndex = 0;
    int challengeIteration = 0;
    int skipCounter = 0;
    int tryCounter = 0;
    bool initFirstChallenge = true;
    std::unique_ptr<ChallengeController> challengeController;
    // What asks the player to confirm a skip (title, message, the answer handler), handed
    // to the controller when it starts. Without one, the skip button does nothing more.
    std::function<void(const std::string& title, const std::string& message,
                       std::function<void(const std::string& buttonPressed)> answer)>
        skipPrompt;
    // Views show a challenge's localization term (with its X, Y and Z) instead of its
    // filled-in text.
    bool useLocalization = false;
    bool allChallengesComplete = false;

    void StartChallenges();
    std::shared_ptr<IChallengeModel> LoadChallenge();
    std::shared_ptr<IChallengeModel> GetNewChallengeModel(int challengeIndex, int challengeIteration,
                                                          int challengeNumber, int dynamicValue, int progress);
    void SaveChallenge(int challengeIndex, int challengeIteration, int challengeDynamicValue, int challengeProgress,
                       int challengeNumber);
    void SavePreviousChallenge(glm::vec3 value);
    glm::vec3 GetPreviousXYZ_Values() const;
    // Grants the reward drawn when challenge `challengeNumber` completed, once; nothing
    // when none is waiting for that number.
    void InvokeChallengeReward(int challengeNumber);
    // Notifies "RewardTotalCurrency" with 20 coins per challenge done (the text is not read).
    void AddReward(const std::string& text);
    IChallengeModel* GetCurrentChallenge() const;
    // The total once the chain is exhausted, else the challenges done so far.
    int GetChallengeNumber() const;
    int GetChallengeTotal() const;
    void SkipToChallenge(int id, int iteration);
    bool AllChallengesComplete() const { return allChallengesComplete; }
    void SetAllChallengesComplete(bool value);
    bool ExactChallengeIsCurrentlyComplete() const;
    bool ChallengeIsCurrentlyComplete() const;
    bool ChallengeIsCompletable() const;

    // Draws the reward of a challenge that has just completed and keeps it as pending
    // (a reward still pending from before is granted first). Returns the amount.
    int DrawReward(int challengeNumber);
    // The coins waiting for (or last granted to) challenge `challengeNumber`.
    std::optional<int> RewardAmount(int challengeNumber) const;
    // Writes the statistics now, on this thread (the coin balance after a reward or a
    // skip goes with the change that made it).
    static void SaveStatisticsNow();
    // Waits for the statistics saves already handed to the background, so none of them
    // (holding an older balance) lands after SaveStatisticsNow. Call it before opening a
    // transaction: the background save needs the store too.
    static void FinishStatisticsSaves();

protected:
    void AwakeSingleton() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct PendingReward {
        int number = 0;
        int amount = 0;
    };
    void GrantPending();
    void StorePending();

    std::optional<PendingReward> pending_;
    std::optional<PendingReward> lastGranted_;
};

}  // namespace Zentrova::Module::Challenge
