/*
 * Turns a stored chain position into a model, hands it with the scene's views to the controller,
 * and settles rewards. A position is a challenge index, an iteration that picks the row, and a
 * number that counts along the chain. DrawReward fills the single pending slot and GrantPending
 * pays it, empties it and writes the statistics. At launch and from the completion screen, the
 * background statistics saves are waited for first and the grant then runs in one transaction.
 * Test mode leaves the stored position and pending reward alone.
 */
#include "modules/challenge/ChallengeManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Storage.h"
#include "engine/storage/Transaction.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/rewards/Reward.h"
#include "framework/saving/SaveManager.h"
#include "framework/stats/Stat.h"
#include "framework/stats/StatManager.h"
#include "modules/challenge/ChallengeController.h"
#include "modules/challenge/ChallengeData.h"
#include "modules/challenge/ChallengeModel.h"
#include "modules/challenge/ChallengeSettings.h"
#include "modules/challenge/ChallengeView.h"
#include "modules/challenge/EmptyChallengeModel.h"
#include "modules/challenge/IChallengeGame.h"

namespace Zentrova::Module::Challenge {

using Framework::Events::EventNames;
using Framework::Events::GameEventManager;
using Framework::Saving::SaveManager;
using Keys = ChallengeManager::ChallengeSavingKeys;

namespace {
Engine::SaveFile& Saves() {
    return Engine::Storage::Current().Saves();
}

int LoadInt(const Framework::Saving::SaveKeyPair& key) {
    return SaveManager::Load<int32_t>(key.identifier);
}

// Every challenge view on an active object of the scene.
std::vector<ChallengeView*> CollectViews(Engine::Scene& scene) {
    // The first check drops whole inactive trees; the second is for a view on an inactive child
    // below an active root.
    std::vector<ChallengeView*> out;
    for (Engine::GameObject* root : scene.Roots()) {
        if (!root->activeInHierarchy()) continue;
        for (ChallengeView* v : root->GetComponentsInChildren<ChallengeView>())
            if (v->gameObject().activeInHierarchy()) out.push_back(v);
    }
    return out;
}
}  // namespace

ChallengeManager::ChallengeManager(std::shared_ptr<const ChallengeSettings> settings)
    : challengeSettings(std::move(settings)) {}

// Defined here because the header only forward-declares ChallengeController, and deleting the
// owned controller needs its full type.
ChallengeManager::~ChallengeManager() = default;

// Only reports the lack of settings. Start then returns before a controller is built, and the
// queries below answer null, 0 or false.
void ChallengeManager::AwakeSingleton() {
    if (!challengeSettings)
        Engine::Log::Error("No Challenge Settings assigned! Challenge Manager requires Challenge Settings to work!");
}

void ChallengeManager::Start() {
    const IChallengeGame* game = Engine::FindService<IChallengeGame>();
    if (!game || !game->ChallengesEnabled()) {
        scene().Destroy(&gameObject());
        return;
    }
    if (!challengeSettings) return;
    StartChallenges();
}

void ChallengeManager::OnDestroy() {
    // The controller's subscriptions and registries end here, with their receivers alive.
    challengeController.reset();
}

// The order matters: model, controller, skip prompt, then initialization, with the end of the
// chain and leftover rewards handled once the controller is running.
void ChallengeManager::StartChallenges() {
    tryCounter = Saves().Exists(kTryKey) ? Saves().LoadInt(kTryKey).value_or(0) : 0;
    std::shared_ptr<IChallengeModel> model = LoadChallenge();
    challengeController = std::make_unique<ChallengeController>(*this, model, CollectViews(scene()));
    // Announced once the controller is in place: views told of the challenge read it from here.
    challengeController->skipPrompt = skipPrompt;
    challengeController->IntializeChallengeModel();
    const ChallengeModel* current = dynamic_cast<const ChallengeModel*>(challengeController->GetCurrentModel());
    // Enters the stored position of this one challenge again and initializes its model a second
    // time, unless the key shows that an earlier launch has been through here.
    if (current && current->GetChallengeData() && current->GetChallengeData()->name == "Challenge19" &&
        !Saves().Exists(kChallenge19FixKey)) {
        challengeController->HandleGoToChallenge(current->GetChallengeIndex(), current->GetChallengeIteration(), false);
        challengeController->IntializeChallengeModel();
    }
    // Written whichever challenge is current, so the step above can run only on the first launch
    // outside test mode.
    if (!allowChallengeTesting) Saves().SaveBool(kChallenge19FixKey, true);
    // A position past the end of the chain is its end, however it was stored.
    const bool empty = dynamic_cast<const EmptyChallengeModel*>(challengeController->GetCurrentModel()) != nullptr;
    // Either sign is enough: the count of completed challenges has reached the total, or the walk
    // found no challenge and gave an empty model.
    if (challengeController->GetChallengeCompleted() >= GetChallengeTotal() || empty) {
        SetAllChallengesComplete(true);
        challengeController->SetViewsAllChallengesComplete();
    }
    skipCounter = Saves().Exists(kSkipKey) ? std::max(0, Saves().LoadInt(kSkipKey).value_or(0)) : 0;
    // A reward drawn before the last quit and never shown is granted now.
    if (!allowChallengeTesting && LoadInt(Keys::ChallengeRewardPendingAmount) != 0) {
        pending_ =
            PendingReward{LoadInt(Keys::ChallengeRewardPendingNumber), LoadInt(Keys::ChallengeRewardPendingAmount)};
        Engine::Log::Info("Granting the reward of challenge " + std::to_string(pending_->number) +
                          " left from the last game: " + std::to_string(pending_->amount));
        // Must stay ahead of the transaction: the background save needs the store too, and the
        // transaction would hold it while this thread waits.
        FinishStatisticsSaves();
        Engine::Transaction group(Engine::Storage::Current().Db());
        GrantPending();
        group.Commit();
    }
}

std::shared_ptr<IChallengeModel> ChallengeManager::LoadChallenge() {
    int index = challengeIndex, iteration = challengeIteration, progress = 0, number = 1;
    if (!allowChallengeTesting) {
        index = LoadInt(Keys::ChallengeIndex);
        iteration = LoadInt(Keys::ChallengeIteration);
        const int dynamicValue = LoadInt(Keys::ChallengeDynamicValue);
        progress = LoadInt(Keys::ChallengeProgress);
        // Numbering starts at 1, so a stored 0 or less reads as the first challenge.
        number = std::max(1, LoadInt(Keys::ChallengeNumber));
        Engine::Log::Info("Loaded: index " + std::to_string(index) + ", iteration " + std::to_string(iteration) +
                          ", dynamicVal " + std::to_string(dynamicValue) + ", progress " + std::to_string(progress) +
                          ", number " + std::to_string(number));
        if (progress < 0) {
            Engine::Log::Warning("Stored challenge progress " + std::to_string(progress) + " is below 0; using 0");
            progress = 0;
        }
    }
    // With a total of 50, a stored number of 51 sets the flag here, and the call below returns an
    // empty model that reports 50 completed.
    if (number > GetChallengeTotal()) SetAllChallengesComplete(true);
    return GetNewChallengeModel(index, iteration, number, 0, progress);
}

// Walks forward from the given position to the first challenge that has a row for the iteration;
// past the last challenge it returns to index 0 with the next iteration. With three challenges of
// 1, 2 and 1 rows, position (0, 1) finds no second row in challenge 0 and settles on (1, 1). The
// model gets the position found, while `number` stays as passed.
std::shared_ptr<IChallengeModel> ChallengeManager::GetNewChallengeModel(int index, int iteration, int number,
                                                                        int dynamicValue, int progress) {
    // Below 0 there is no row to read, and a walk up from far below would not end.
    if (index < 0 || iteration < 0) {
        Engine::Log::Warning("Challenge position " + std::to_string(index) + ", " + std::to_string(iteration) +
                             " is below 0; using 0");
        index = std::max(index, 0);
        iteration = std::max(iteration, 0);
    }
    const int total = GetChallengeTotal();
    const int count = challengeSettings ? challengeSettings->GetChallengesAmount() : 0;
    while (true) {
        // Also what ends the loop: `number` never changes, but the iteration grows with each round
        // through the list, so it passes the total even when the list is empty or no challenge has
        // a row left.
        if (total < number || total < iteration)
            return std::make_shared<EmptyChallengeModel>(number - 1, "Challenges Completed");
        if (index < count) {
            std::shared_ptr<const ChallengeData> data = challengeSettings->challenges[static_cast<size_t>(index)];
            // An empty slot in the list is passed over just like a challenge whose rows are used
            // up.
            if (data && iteration < data->GetValueIterationCount()) {
                // A value of 0 means not captured yet, so the statistic is read now; any other
                // value passed in is kept as it is.
                if (dynamicValue == 0 && data->IsDynamic()) {
                    Engine::Log::Info("CHALLENGE-DYNAMIC: This is a dynamic challenge!");
                    dynamicValue = 0;
                    if (Framework::Stats::StatManager::InstanceExists()) {
                        // A statistic that cannot be read as an integer leaves the value at 0 with
                        // a warning, so it does not stop the chain from loading.
                        try {
                            dynamicValue =
                                Framework::Stats::StatManager::Instance()->GetStatValue(data->dynamic).GetInt();
                        } catch (const std::exception& e) {
                            Engine::Log::Warning("Challenge statistic \"" + data->dynamic + "\" is not a number (" +
                                                 e.what() + ")");
                        }
                    }
                }
                return std::make_shared<ChallengeModel>(data, index, number, iteration, progress, dynamicValue);
            }
            if (index + 1 < count) {
                ++index;
            } else {
                index = 0;
                ++iteration;
            }
        } else {
            index = 0;
            ++iteration;
        }
        // A value passed in belongs to the challenge asked for. After moving on it is dropped, so
        // that another dynamic challenge reads its own statistic.
        dynamicValue = 0;
    }
}

void ChallengeManager::SaveChallenge(int index, int iteration, int dynamicValue, int progress, int number) {
    if (allowChallengeTesting) return;
    // The five values describe one position and are stored together; a quit between separate
    // writes could pair a new index with an old iteration.
    Engine::Transaction group(Engine::Storage::Current().Db());
    SaveManager::Save<int32_t>(index, Keys::ChallengeIndex.identifier);
    SaveManager::Save<int32_t>(iteration, Keys::ChallengeIteration.identifier);
    SaveManager::Save<int32_t>(dynamicValue, Keys::ChallengeDynamicValue.identifier);
    SaveManager::Save<int32_t>(progress, Keys::ChallengeProgress.identifier);
    SaveManager::Save<int32_t>(number, Keys::ChallengeNumber.identifier);
    group.Commit();
}

void ChallengeManager::SavePreviousChallenge(glm::vec3 value) {
    if (allowChallengeTesting) return;
    Engine::Transaction group(Engine::Storage::Current().Db());
    SaveManager::Save<float>(value.x, Keys::ChallengePreviousX_Value.identifier);
    SaveManager::Save<float>(value.y, Keys::ChallengePreviousY_Value.identifier);
    SaveManager::Save<float>(value.z, Keys::ChallengePreviousZ_Value.identifier);
    group.Commit();
}

glm::vec3 ChallengeManager::GetPreviousXYZ_Values() const {
    // Matches SavePreviousChallenge, which stores nothing in test mode.
    if (allowChallengeTesting) return glm::vec3(0.0f);
    return {SaveManager::Load<float>(Keys::ChallengePreviousX_Value.identifier),
            SaveManager::Load<float>(Keys::ChallengePreviousY_Value.identifier),
            SaveManager::Load<float>(Keys::ChallengePreviousZ_Value.identifier)};
}

// With no reward pending it writes zeros over the old entry, which is how a granted reward is
// removed from the store.
void ChallengeManager::StorePending() {
    if (allowChallengeTesting) return;
    SaveManager::Save<int32_t>(pending_ ? pending_->number : 0, Keys::ChallengeRewardPendingNumber.identifier);
    SaveManager::Save<int32_t>(pending_ ? pending_->amount : 0, Keys::ChallengeRewardPendingAmount.identifier);
}

// There is one pending slot, so a waiting reward is paid before the new one takes its place: if 4
// is still pending when 5 completes, 4 is granted and 5 is stored. Returns 0 and leaves the slot
// empty when the settings have no reward for the number.
int ChallengeManager::DrawReward(int challengeNumber) {
    if (pending_) {
        // One that was never shown (its end screen did not come) is not lost.
        FinishStatisticsSaves();
        GrantPending();
    }
    const auto reward = challengeSettings ? challengeSettings->GetReward(challengeNumber) : nullptr;
    if (!reward) return 0;
    // The value is read once and kept, so the amount shown and the amount paid later are the same.
    pending_ = PendingReward{challengeNumber, reward->GetValue()};
    StorePending();
    return pending_->amount;
}

// Looks at the last granted reward too, so a screen can still show the amount after the grant has
// emptied the slot. Other numbers give none.
std::optional<int> ChallengeManager::RewardAmount(int challengeNumber) const {
    if (pending_ && pending_->number == challengeNumber) return pending_->amount;
    if (lastGranted_ && lastGranted_->number == challengeNumber) return lastGranted_->amount;
    return std::nullopt;
}

// Pays, empties the slot, then stores both results. It opens no transaction and waits for no
// background save itself; both are up to the caller.
void ChallengeManager::GrantPending() {
    if (!pending_) return;
    const PendingReward granted = *pending_;
    const auto reward = challengeSettings ? challengeSettings->GetReward(granted.number) : nullptr;
    // If the settings no longer give a reward for this number, the stored amount is still paid as
    // currency, but no earned event follows.
    const std::string kind = reward ? reward->GetRewardType() : std::string("Currency");
    auto& bus = GameEventManager::Instance();
    // Sent before the statistics are written at the end, so that write includes the new balance.
    bus.Notify(std::string(EventNames::RewardTotalPrefix) + kind, {granted.amount, Framework::Stats::Stat::RewardCode});
    if (reward) bus.Enqueue(EventNames::ChallengeRewardEarned, {reward});
    // Emptied before StorePending runs, which then writes zeros; otherwise the next launch would
    // pay the same reward again.
    pending_.reset();
    lastGranted_ = granted;
    StorePending();
    SaveStatisticsNow();
}

void ChallengeManager::InvokeChallengeReward(int challengeNumber) {
    // A second call for the same number ends here, because the first one emptied the slot.
    if (!pending_ || pending_->number != challengeNumber) {
        Engine::Log::Info("No reward waiting for challenge " + std::to_string(challengeNumber));
        return;
    }
    FinishStatisticsSaves();
    // The emptied slot and the new balance are committed together, so a quit cannot keep one
    // without the other.
    Engine::Transaction group(Engine::Storage::Current().Db());
    GrantPending();
    group.Commit();
}

// Seven completed challenges give 140; before the controller exists the amount sent is 0.
void ChallengeManager::AddReward(const std::string&) {
    const int completed = challengeController ? challengeController->GetChallengeCompleted() : 0;
    GameEventManager::Instance().Notify(std::string(EventNames::RewardTotalPrefix) + "Currency",
                                        {20 * completed, Framework::Stats::Stat::RewardCode});
}

void ChallengeManager::FinishStatisticsSaves() {
    if (Framework::Stats::StatManager::InstanceExists()) Framework::Stats::StatManager::Instance()->WaitForSaves();
}

void ChallengeManager::SaveStatisticsNow() {
    if (Framework::Stats::StatManager::InstanceExists()) Framework::Stats::StatManager::Instance()->SaveAllStats(false);
}

// Null until StartChallenges has built the controller. The checks below rely on a dynamic_cast of
// null giving null, so they need no test of their own for it.
IChallengeModel* ChallengeManager::GetCurrentChallenge() const {
    return challengeController ? challengeController->GetCurrentModel() : nullptr;
}

int ChallengeManager::GetChallengeNumber() const {
    // The flag wins over the controller's count, so a stored number beyond the total is not shown
    // as more than the total.
    if (allChallengesComplete) return GetChallengeTotal();
    return challengeController ? challengeController->GetChallengeCompleted() : 0;
}

int ChallengeManager::GetChallengeTotal() const {
    return challengeSettings ? challengeSettings->GetMaxChallengeAmount() : 0;
}

void ChallengeManager::SkipToChallenge(int id, int iteration) {
    if (!challengeController) {
        Engine::Log::Warning("Trying to skip challenge when the challenge controller is not initialized!");
        return;
    }
    challengeController->HandleGoToChallenge(id, iteration, true);
}

// Changes only the flag: it stores nothing and tells no view, so the caller must update the views,
// as StartChallenges does. The next launch works the flag out again from the stored position.
void ChallengeManager::SetAllChallengesComplete(bool value) {
    Engine::Log::Info(std::string("Setting all challenges complete ") + (value ? "True" : "False"));
    allChallengesComplete = value;
}

bool ChallengeManager::ExactChallengeIsCurrentlyComplete() const {
    const auto* model = dynamic_cast<const ChallengeModel*>(GetCurrentChallenge());
    if (!model || !model->GetChallengeData()) return false;
    const ChallengeData& data = *model->GetChallengeData();
    // The first row decides the kind: (10, 5, 0) has an upper bound of 15 and counts as exact,
    // while (10, 0, 0) counts only when `exactValue` is set.
    const bool exactKind = data.exactValue || (!data.values.empty() && data.values.front().y > 0);
    return exactKind && model->GetTargetsReached();
}

bool ChallengeManager::ChallengeIsCurrentlyComplete() const {
    const auto* model = dynamic_cast<const ChallengeModel*>(GetCurrentChallenge());
    if (!model || !model->GetChallengeData()) return false;
    const ChallengeData& data = *model->GetChallengeData();
    // A positive z asks for the target within one run or in several runs, so the secondary target
    // decides: for (100, 0, 3), reaching 100 once is not enough. Otherwise the main targets
    // decide.
    if (!data.values.empty() && data.values.front().z > 0) return model->SecondaryTargetReached();
    return model->GetTargetsReached();
}

bool ChallengeManager::ChallengeIsCompletable() const {
    const auto* model = dynamic_cast<const ChallengeModel*>(GetCurrentChallenge());
    if (!model || !model->GetChallengeData() || !challengeSettings) return false;
    // A condition that is already met settles it. One not met still leaves the challenge open,
    // unless it is of the Failure type.
    if (model->ConditionalTargetReached()) return true;
    return challengeSettings->GetChallengeCondition(model->GetChallengeData()->condition).conditionType !=
           ChallengeConditionType::Failure;
}

}  // namespace Zentrova::Module::Challenge
