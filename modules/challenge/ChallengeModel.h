#pragma once
#include <memory>
#include <string>

#include "modules/challenge/IChallengeModel.h"

namespace Zentrova::Module::Challenge {

class ChallengeData;

// The state of the challenge on offer: its targets, its counters, whether its condition
// holds in the current run, and the judgement at the end of every run. It learns of play
// through its handlers (ChallengeModelHandlers.h) and reports on the event bus:
// "OnChallengeCreatedEvent", "OnProgressChangedEvent", "OnInGameChallengeCompleteEvent",
// "OnChallengeCompleted" and "OnCompletionCheckEvent".
//
// Z below 2: amounts go to the main counter, which must reach X. Z of 2 or more: amounts
// go to the per-run counter, which must reach X in a run, and the main counter counts
// such runs up to Z.
//
// Models are shared: the handlers and a judgement under way hold theirs, so the
// controller may replace the model while it is still inside its own judgement.
class ChallengeModel : public IChallengeModel, public std::enable_shared_from_this<ChallengeModel> {
public:
    ChallengeModel(std::shared_ptr<const ChallengeData> challengeData, int index, int challengeNumber, int iteration,
                   int progressValue, int dynamicValue);

    // The first model built in a scene (a launch of the game) resumes with the dynamic
    // value stored when its challenge was created; every later one stores its own.
    static bool FirstTime();
    static void SetFirstTime(bool value);

    void StartChallenge() override;
    void UpdateProgress(int amount) override;
    void SetDefaultProgressAllowed(bool value) override { defaultProgressAllowed_ = value; }
    void SetDefaultConditionValue(bool value) override { defaultConditionValue_ = value; }
    void ToggleProgressAllowed(bool value) override;
    void SetConditionReached(bool value) override { conditionalTargetReached_ = value; }
    void CompletionCheck() override { DoCompletionCheck(); }
    void BeginRun() override;

    void IncreasePrimaryProgress(int amount);
    void IncreaseSecondaryProgress(int amount);
    // Re-evaluates one target flag for the counter value `progressValue`.
    void CheckProgress(int progressValue, bool& targetReached, bool isPrimary);
    void DoCompletionCheck();
    bool GetTargetsReached() const { return primaryTargetReached_ && conditionalTargetReached_; }
    bool PrimaryTargetAchieved() const { return primaryTargetReached_; }
    bool ConditionalTargetReached() const { return conditionalTargetReached_; }
    bool SecondaryTargetReached() const { return secondaryTargetReached_; }
    bool GetPartialCompletion(float xCompletion, float zCompletion) const;
    const std::string& GetText() const { return challengeText_; }
    int GetDynamicValue() const { return dynamicValue_; }
    bool PrimaryProgressAllowed() const { return primaryProgressAllowed_; }
    bool SecondaryProgressAllowed() const { return secondaryProgressAllowed_; }
    // Whether the main counter keeps a run's amounts into the next run (an open-ended
    // target over many runs, or the count of good runs of a multi-run challenge).
    bool CarriesProgress() const;

    std::shared_ptr<const ChallengeData> GetChallengeData() const override { return challengeData_; }
    int GetChallengeIndex() const override { return challengeIndex_; }
    int GetChallengeIteration() const override { return challengeIteration_; }
    int GetChallengeNumber() const override { return challengeNumber_; }
    int GetProgress() const override { return primaryProgressValue_; }
    int GetSecondaryProgress() const override { return secondaryProgressValue_; }
    int GetTarget() const override { return primaryTarget_; }
    int GetSecondaryTarget() const override { return secondaryTarget_; }
    glm::vec3 GetXYZValues() const override;

private:
    bool MultiRun() const { return valueZ_ >= 2; }
    void SetCountingFlag(bool value);
    // The main target flag as the counter stands, after the counter was set back.
    void RejudgePrimary();
    void ResetRunState();
    void NotifyProgress(int shown, bool instant) const;

    std::shared_ptr<const ChallengeData> challengeData_;
    int challengeIndex_ = 0;
    int challengeIteration_ = 0;
    int challengeNumber_ = 0;
    int dynamicValue_ = 0;
    int primaryTarget_ = 0;
    int secondaryTarget_ = 0;
    std::string challengeText_;
    int valueX_ = 0, valueY_ = 0, valueZ_ = 0;
    bool defaultConditionValue_ = true;
    bool defaultProgressAllowed_ = true;
    int primaryProgressValue_ = 0;
    int secondaryProgressValue_ = 0;
    bool primaryProgressAllowed_ = true;
    bool secondaryProgressAllowed_ = true;
    bool primaryTargetReached_ = false;
    bool secondaryTargetReached_ = false;
    bool conditionalTargetReached_ = true;
    // The main counter as the last judgement (or the restore) left it.
    int judgedProgressValue_ = 0;
};

}  // namespace Zentrova::Module::Challenge
