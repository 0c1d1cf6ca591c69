/*
 * Counts the amounts played towards one challenge and decides at the end of each run whether it is
 * met. UpdateProgress sends an amount to the main or the per-run counter, CheckProgress turns the
 * new value into a target flag, and DoCompletionCheck combines that flag with the condition, keeps
 * or zeroes the counter and announces the result. Handlers have to set the defaults before
 * StartChallenge, which copies them into the current run; ResetRunState copies them again after a
 * judgement and in BeginRun. The first-model flag is shared by the models of a scene.
 */
#include "modules/challenge/ChallengeModel.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneService.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/saving/SaveManager.h"
#include "modules/challenge/ChallengeData.h"
#include "modules/challenge/ChallengeManager.h"

namespace Zentrova::Module::Challenge {

using Framework::Events::EventNames;
using Framework::Events::GameEventManager;
using Framework::Saving::SaveManager;

namespace {
constexpr const char* kDynamicKey = "VeskChallengeDynamic";

struct FirstTimeFlag {
    bool value = true;
};
// Per scene: a scene is one launch of the game (and each test builds its own).
Engine::SceneLocal<FirstTimeFlag> firstTime;

// Adds in 64 bits and clamps, since overflow of a signed int is undefined: 2147483647 + 1 stays
// 2147483647, so a full counter does not turn negative and drop below its target.
int AddSaturating(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

bool AllChallengesComplete() {
    const ChallengeManager* manager = Engine::FindService<ChallengeManager>();
    return manager && manager->AllChallengesComplete();
}
}  // namespace

bool ChallengeModel::FirstTime() {
    return firstTime->value;
}

void ChallengeModel::SetFirstTime(bool value) {
    firstTime->value = value;
}

// The dynamic value has to be settled first, because X is computed from it, Y from X, and the text
// from all three. In the first model of a scene a stored value replaces the argument. Without
// challenge data X, Y and Z stay 0, and so do the targets.
ChallengeModel::ChallengeModel(std::shared_ptr<const ChallengeData> challengeData, int index, int challengeNumber,
                               int iteration, int progressValue, int dynamicValue)
    : challengeData_(std::move(challengeData)),
      challengeIndex_(index),
      challengeIteration_(iteration),
      challengeNumber_(challengeNumber),
      dynamicValue_(dynamicValue) {
    if (FirstTime()) {
        SetFirstTime(false);
        if (SaveManager::Exists(kDynamicKey)) {
            dynamicValue_ = SaveManager::Load<int32_t>(kDynamicKey);
            Engine::Log::Info("CHALLENGE-DYNAMIC: LOADED dynamicValue " + std::to_string(dynamicValue_));
        }
    } else {
        SaveManager::Save<int32_t>(dynamicValue_, kDynamicKey);
        Engine::Log::Info("CHALLENGE-DYNAMIC: SAVED dynamicValue " + std::to_string(dynamicValue_));
    }
    if (challengeData_) {
        valueX_ = challengeData_->GetValueX(iteration, dynamicValue_);
        valueY_ = challengeData_->GetValueY(iteration, valueX_);
        valueZ_ = challengeData_->GetValueZ(iteration);
        challengeText_ = challengeData_->GetFilteredChallengeText(valueX_, valueY_, valueZ_);
    }
    primaryProgressValue_ = progressValue;
    judgedProgressValue_ = progressValue;
    if (valueZ_ > 1) {
        secondaryTarget_ = valueX_;
        primaryTarget_ = valueZ_;
    } else {
        primaryTarget_ = valueX_;
    }
}

glm::vec3 ChallengeModel::GetXYZValues() const {
    return glm::vec3(static_cast<float>(valueX_), static_cast<float>(valueY_), static_cast<float>(valueZ_));
}

void ChallengeModel::NotifyProgress(int shown, bool instant) const {
    GameEventManager::Instance().Notify(EventNames::OnProgressChangedEvent, {shown, primaryTarget_, instant});
}

// In a multi-run challenge the main flag is left alone and stays true, which lets the +1 from
// DoCompletionCheck pass through IncreasePrimaryProgress even while the counting window is closed.
void ChallengeModel::SetCountingFlag(bool value) {
    if (MultiRun())
        secondaryProgressAllowed_ = value;
    else
        primaryProgressAllowed_ = value;
}

void ChallengeModel::StartChallenge() {
    GameEventManager::Instance().Notify(
        EventNames::OnChallengeCreatedEvent,
        {challengeIndex_, challengeIteration_, dynamicValue_, primaryProgressValue_, challengeNumber_, challengeText_});
    NotifyProgress(primaryProgressValue_, true);
    conditionalTargetReached_ = defaultConditionValue_;
    SetCountingFlag(defaultProgressAllowed_);
}

void ChallengeModel::UpdateProgress(int amount) {
    if (MultiRun())
        IncreaseSecondaryProgress(amount);
    else
        IncreasePrimaryProgress(amount);
}

void ChallengeModel::ToggleProgressAllowed(bool value) {
    SetCountingFlag(value);
}

void ChallengeModel::IncreasePrimaryProgress(int amount) {
    if (!primaryProgressAllowed_) return;
    primaryProgressValue_ = AddSaturating(primaryProgressValue_, amount);
    CheckProgress(primaryProgressValue_, primaryTargetReached_, true);
    NotifyProgress(primaryProgressValue_, false);
}

// Sends no progress event: that event carries the main counter, which a multi-run challenge moves
// in its judgement.
void ChallengeModel::IncreaseSecondaryProgress(int amount) {
    if (!secondaryProgressAllowed_) return;
    secondaryProgressValue_ = AddSaturating(secondaryProgressValue_, amount);
    CheckProgress(secondaryProgressValue_, secondaryTargetReached_, false);
}

// In the range and exact branches the flag can fall back to false: with X 5 and Y 8 it is true at
// 8 and false at 9. The open-ended branch sets it and does not clear it, so the in-game completion
// event goes out on the step that reaches X and is not repeated while the flag stays true.
void ChallengeModel::CheckProgress(int p, bool& targetReached, bool isPrimary) {
    if (isPrimary && valueZ_ > 1) {
        if (p >= valueZ_) targetReached = true;
        return;
    }
    // Judges the runs before the last one, without the in-game event. With Z 3 this covers main
    // counts 0 and 1; at 2 the run could finish the challenge, so it goes on to the checks below.
    // A Y that is not above X sets no upper limit here.
    if (!isPrimary && valueZ_ > 1 && primaryProgressValue_ < valueZ_ - 1) {
        targetReached = p >= valueX_ && (valueY_ <= valueX_ || p <= valueY_);
        return;
    }
    if (valueY_ >= 1) {
        targetReached = valueX_ <= p && p <= valueY_;
    } else if (challengeData_ && challengeData_->exactValue) {
        targetReached = p == valueX_;
    } else if (p >= valueX_) {
        if (!targetReached) GameEventManager::Instance().Notify(EventNames::OnInGameChallengeCompleteEvent);
        targetReached = true;
    }
}

bool ChallengeModel::CarriesProgress() const {
    if (MultiRun()) return true;
    if (valueZ_ == 1 || valueY_ >= 1) return false;
    return !(challengeData_ && (challengeData_->exactValue || challengeData_->inOneRun));
}

// Unlike CheckProgress it sends no event and can clear the flag in the open-ended and multi-run
// cases too, which is needed once the counter has gone down.
void ChallengeModel::RejudgePrimary() {
    const int p = primaryProgressValue_;
    if (valueZ_ > 1)
        primaryTargetReached_ = p >= valueZ_;
    else if (valueY_ >= 1)
        primaryTargetReached_ = valueX_ <= p && p <= valueY_;
    else if (challengeData_ && challengeData_->exactValue)
        primaryTargetReached_ = p == valueX_;
    else
        primaryTargetReached_ = p >= valueX_;
}

void ChallengeModel::ResetRunState() {
    secondaryProgressValue_ = 0;
    secondaryTargetReached_ = false;
    conditionalTargetReached_ = defaultConditionValue_;
    SetCountingFlag(defaultProgressAllowed_);
}

void ChallengeModel::DoCompletionCheck() {
    if (AllChallengesComplete()) return;
    // The completion below may make the controller drop this model; it stays alive to
    // the end of its own judgement.
    const std::shared_ptr<ChallengeModel> keep = weak_from_this().lock();
    const bool exact = challengeData_ && challengeData_->exactValue;
    const bool inOneRun = challengeData_ && challengeData_->inOneRun;
    const bool inARow = challengeData_ && challengeData_->inARow;
    const bool holds = conditionalTargetReached_;
    int lost = 0;
    bool zeroed = false;
    // With countLost the old amount is kept for the progress event: a one-run target of 10 left at
    // 7 is reported as -7, while the counter itself is 0.
    auto zero = [&](bool countLost) {
        if (countLost) lost = primaryProgressValue_;
        primaryProgressValue_ = 0;
        zeroed = true;
    };
    // An open-ended challenge keeps its amount here even when X is not reached yet; a failed
    // condition or a missed range sets it back to 0.
    if (valueZ_ <= 0) {
        const bool done = primaryTargetReached_ && holds;
        if (exact) {
            if (!done) zero(false);
        } else if (inOneRun) {
            if (!done) zero(true);
        } else if (!holds || (valueY_ >= 1 && !primaryTargetReached_)) {
            zero(false);
        }
    } else if (valueZ_ == 1) {
        if (!primaryTargetReached_ || !holds) zero(false);
    } else if (holds && secondaryTargetReached_) {
        // Counts the good run and, at the Z-th one, sets primaryTargetReached_, which the
        // completion test below reads. Without inARow a bad run leaves the count as it is.
        IncreasePrimaryProgress(1);
    } else if (inARow) {
        zero(true);
    }
    // A counter set back to 0 has not reached its target, whatever the run before did.
    if (zeroed) RejudgePrimary();
    judgedProgressValue_ = primaryProgressValue_;

    auto& bus = GameEventManager::Instance();
    if (primaryTargetReached_ && holds) {
        bus.Notify(EventNames::OnChallengeCompleted,
                   {challengeNumber_, challengeIndex_, challengeIteration_, challengeNumber_});
    } else {
        NotifyProgress(lost != 0 ? -lost : primaryProgressValue_, false);
        bus.Notify(EventNames::OnCompletionCheckEvent,
                   {challengeIndex_, challengeIteration_, dynamicValue_, primaryProgressValue_, challengeNumber_});
    }
    ResetRunState();
}

void ChallengeModel::BeginRun() {
    ResetRunState();
    if (CarriesProgress()) return;
    // A run that was never judged must not leave its amounts to the next one.
    const bool changed = primaryProgressValue_ != judgedProgressValue_;
    primaryProgressValue_ = judgedProgressValue_;
    RejudgePrimary();
    if (changed) NotifyProgress(primaryProgressValue_, true);
}

// True when at least the given share is done but not all of it: X 20 with 15 counted gives 0.75,
// which passes for an xCompletion of 0.7. An X of 0 is answered first to avoid dividing by it.
// With Z 4 and 3 good runs the share is also 0.75, but a run that has already met its target gives
// false.
bool ChallengeModel::GetPartialCompletion(float xCompletion, float zCompletion) const {
    if (valueZ_ <= 0) {
        if (valueX_ == 0) return false;
        const float f = static_cast<float>(primaryProgressValue_) / static_cast<float>(valueX_);
        return xCompletion <= f && f < 1.0f;
    }
    const float f = static_cast<float>(primaryProgressValue_) / static_cast<float>(valueZ_);
    return zCompletion <= f && f < 1.0f && !secondaryTargetReached_;
}

}  // namespace Zentrova::Module::Challenge
