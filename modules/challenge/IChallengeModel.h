#pragma once
#include <glm/glm.hpp>
#include <memory>

namespace Zentrova::Module::Challenge {

class ChallengeData;

// The challenge on offer, as the controller, the views and other modules read it.
class IChallengeModel {
public:
    virtual ~IChallengeModel() = default;

    // Announces the challenge and opens its first run.
    virtual void StartChallenge() = 0;
    virtual void UpdateProgress(int amount) = 0;
    virtual void SetDefaultProgressAllowed(bool value) = 0;
    virtual void SetDefaultConditionValue(bool value) = 0;
    virtual void ToggleProgressAllowed(bool value) = 0;
    virtual void SetConditionReached(bool value) = 0;
    // Judges the run that just ended.
    virtual void CompletionCheck() = 0;
    // A new run begins (not a climb's next tower): whatever a run that was never judged
    // (left by pause, or a preset level) put into the per-run state goes.
    virtual void BeginRun() = 0;
    virtual std::shared_ptr<const ChallengeData> GetChallengeData() const = 0;
    virtual int GetChallengeIndex() const = 0;
    virtual int GetChallengeIteration() const = 0;
    virtual int GetChallengeNumber() const = 0;
    virtual int GetProgress() const = 0;
    virtual int GetSecondaryProgress() const = 0;
    virtual int GetTarget() const = 0;
    virtual int GetSecondaryTarget() const = 0;
    virtual glm::vec3 GetXYZValues() const = 0;
};

}  // namespace Zentrova::Module::Challenge
