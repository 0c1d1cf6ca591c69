/*
 * Lets callers keep using the IChallengeModel interface at the end of the chain: the calls that
 * would change a challenge do nothing, and the getters answer from the number and text given at
 * construction or with zeros. The exception callers must handle is the challenge data, which is
 * null.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "modules/challenge/ChallengeEventArgs.h"
#include "modules/challenge/IChallengeModel.h"

namespace Zentrova::Module::Challenge {

// The model once no challenge is left: it counts nothing and judges nothing. Its start
// tells only its own direct listeners (the bus hears nothing).
class EmptyChallengeModel : public IChallengeModel {
public:
    using Listener = std::function<void(const void* sender, const ChallengeEventArgs& args)>;

    EmptyChallengeModel(int challengeNumber, std::string challengeText)
        : challengeNumber(challengeNumber), challengeText(std::move(challengeText)) {}

    int challengeNumber;
    std::string challengeText;
    // Listeners have to be added before StartChallenge, which does not repeat its announcement for
    // late ones; empty entries are skipped there.
    std::vector<Listener> OnChallengeCreatedEvent;
    std::vector<Listener> OnProgressChangedEvent;

    void StartChallenge() override;
    void UpdateProgress(int) override {}
    void SetDefaultProgressAllowed(bool) override {}
    void SetDefaultConditionValue(bool) override {}
    void ToggleProgressAllowed(bool) override {}
    void SetConditionReached(bool) override {}
    void CompletionCheck() override {}
    void BeginRun() override {}
    // Check for null before reading; ChallengeTexts does so and falls back to GetText().
    std::shared_ptr<const ChallengeData> GetChallengeData() const override { return nullptr; }
    int GetChallengeIndex() const override { return 0; }
    int GetChallengeIteration() const override { return 0; }
    int GetChallengeNumber() const override { return challengeNumber; }
    // Equal to GetTarget(), so progress reads as full: number 41 gives 41 of 41. For number 0 both
    // are 0, which matters to a caller that divides them.
    int GetProgress() const override { return challengeNumber; }
    int GetSecondaryProgress() const override { return 0; }
    int GetTarget() const override { return challengeNumber; }
    int GetSecondaryTarget() const override { return 0; }
    glm::vec3 GetXYZValues() const override { return glm::vec3(0.0f); }
    const std::string& GetText() const { return challengeText; }
};

}  // namespace Zentrova::Module::Challenge
