/*
 * Moves the player along the chain in answer to events on the game event bus. News from the model
 * is passed to the views and stored through the manager; a completion or a paid skip then saves
 * the old values, makes the next model current and lets IntializeChallengeModel wire and start it.
 * Past the last challenge, Exhaust puts an empty model in its place. Completion and skip group
 * their writes in one transaction, so those steps must stay between its opening and its commit.
 */
#include "modules/challenge/ChallengeController.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Storage.h"
#include "engine/storage/Transaction.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/inventory/PriceItem.h"
#include "framework/stats/Stat.h"
#include "framework/stats/StatManager.h"
#include "modules/challenge/ChallengeData.h"
#include "modules/challenge/ChallengeDebugView.h"
#include "modules/challenge/ChallengeManager.h"
#include "modules/challenge/ChallengeModel.h"
#include "modules/challenge/ChallengeSettings.h"
#include "modules/challenge/ChallengeView.h"
#include "modules/challenge/ChallengeViewHandlers.h"
#include "modules/challenge/EmptyChallengeModel.h"

namespace Zentrova::Module::Challenge {

using Framework::Events::EventNames;
using Framework::Events::GameEventArgs;
using Framework::Events::GameEventManager;
using Framework::Events::Handler;

namespace {
struct Subscription {
    std::string_view event;
    void (ChallengeController::*method)(const GameEventArgs&);
};
// The constructor and the destructor both walk this table, so an entry added here is subscribed
// and unsubscribed with the same method.
constexpr Subscription kSubscriptions[] = {
    {EventNames::OnChallengeCreatedEvent, &ChallengeController::HandleChallengeCreatedEvent},
    {EventNames::OnProgressChangedEvent, &ChallengeController::HandleProgressChangedEvent},
    {EventNames::OnInGameChallengeCompleteEvent, &ChallengeController::HandleInGameCompletionEvent},
    {EventNames::OnChallengeCompleted, &ChallengeController::HandleCompletionEvent},
    {EventNames::OnCompletionCheckEvent, &ChallengeController::HandleCompletionCheckEvent},
    {EventNames::OnHandleSkipEvent, &ChallengeController::HandleSkipEvent},
    {EventNames::OnRunStart, &ChallengeController::HandleRunStart},
};
}  // namespace

ChallengeController::ChallengeController(ChallengeManager& manager, std::shared_ptr<IChallengeModel> challengeModel,
                                         std::vector<ChallengeView*> challengeViews)
    : manager_(manager), challengeModel_(std::move(challengeModel)) {
    RecentChallengeDescription.clear();
    // The current challenge is not done yet: at number 5, 4 are complete.
    challengeCompleted_ = challengeModel_ ? challengeModel_->GetChallengeNumber() - 1 : 0;
    if (challengeViews.empty()) challengeViews.push_back(manager_.gameObject().AddComponent<ChallengeDebugView>());
    for (ChallengeView* v : challengeViews) challengeViews_.emplace_back(v);
    auto& bus = GameEventManager::Instance();
    for (const Subscription& s : kSubscriptions) bus.Subscribe(s.event, Handler::Of(this, s.method));
    CreateChallengeViewEvents();
}

ChallengeController::~ChallengeController() {
    // The bus may be gone first at shutdown, and then nothing is left to unsubscribe from.
    if (!GameEventManager::InstanceExists()) return;
    auto& bus = GameEventManager::Instance();
    for (const Subscription& s : kSubscriptions) bus.Unsubscribe(s.event, Handler::Of(this, s.method));
}

template <class Fn>
void ChallengeController::ForEachView(Fn&& fn) const {
    // A copy: a view may be destroyed by what it is told.
    const auto views = challengeViews_;
    for (const auto& ref : views)
        if (ChallengeView* v = ref.Get()) fn(*v);
}

// Swaps the pointers and nothing else: the old model's handlers stay registered until
// CreateChallengeModelEvents runs, so callers follow up with it or with IntializeChallengeModel.
// Without the early return, previous and current could be the same model.
void ChallengeController::SetModel(std::shared_ptr<IChallengeModel> next) {
    if (next == challengeModel_) return;
    previousModel_ = std::move(challengeModel_);
    challengeModel_ = std::move(next);
}

// Rebuilds the registry from nothing, so calling it again does not double the handlers. A view
// that names no event gets no handler for it.
void ChallengeController::CreateChallengeViewEvents() {
    viewEvents_.DeleteAll();
    ForEachView([&](ChallengeView& v) {
        if (!v.GetViewEnabledEvent().empty())
            viewEvents_.CreateEvent(v.GetViewEnabledEvent(), std::make_shared<ToggleViewEnabledEventHandler>(), &v);
        if (!v.GetSkipButtonEvent().empty())
            viewEvents_.CreateEvent(v.GetSkipButtonEvent(), std::make_shared<ToggleSkipButtonEventHandler>(), &v);
    });
    viewEvents_.RegisterAll();
}

void ChallengeController::CreateChallengeModelEvents() {
    // The old model's handlers go whatever comes next, the empty model too.
    modelEvents_.DeleteAll();
    if (!challengeModel_) return;
    std::shared_ptr<const ChallengeData> data = challengeModel_->GetChallengeData();
    const ChallengeSettings* settings = manager_.challengeSettings.get();
    if (!data || !settings) return;
    modelEvents_.CreateEvent(settings->GetChallengeObjectiveEvent(data->objective),
                             std::make_shared<ObjectiveEventHandler>(), challengeModel_);
    // Failure and Required listen to conditionEvent, while During needs a pair: one event opens
    // the window and the other closes it. None leaves the objective and the completion check as
    // the model's sole handlers.
    const ChallengeCondition condition = settings->GetChallengeCondition(data->condition);
    switch (condition.conditionType) {
        case ChallengeConditionType::Failure:
            modelEvents_.CreateEvent(condition.conditionEvent, std::make_shared<FailureConditionEventHandler>(),
                                     challengeModel_);
            break;
        case ChallengeConditionType::Required:
            modelEvents_.CreateEvent(condition.conditionEvent, std::make_shared<RequiredConditionEventHandler>(),
                                     challengeModel_);
            break;
        case ChallengeConditionType::During:
            modelEvents_.CreateEvent(condition.activeEvent, std::make_shared<DuringActiveConditionEventHandler>(),
                                     challengeModel_);
            modelEvents_.CreateEvent(condition.expireEvent, std::make_shared<DuringExpireConditionEventHandler>(),
                                     challengeModel_);
            break;
        case ChallengeConditionType::None:
            break;
    }
    modelEvents_.CreateEvent(settings->completionCheckEvent,
                             std::make_shared<OnCompletionCheckEventHandler>(challengeModel_), challengeModel_);
    modelEvents_.RegisterAll();
}

void ChallengeController::SaveTries() const {
    if (!manager_.allowChallengeTesting)
        Engine::Storage::Current().Saves().SaveInt(ChallengeManager::kTryKey, challengeTries_);
}

// Wires and starts the current model; SetModel comes first when the model changes. The first call
// takes over the manager's tryCounter, so tries it already holds still count towards a skip. Later
// calls begin at zero tries and store that.
void ChallengeController::IntializeChallengeModel() {
    if (manager_.initFirstChallenge) {
        challengeTries_ = manager_.tryCounter;
        manager_.initFirstChallenge = false;
    } else {
        manager_.tryCounter = 0;
        challengeTries_ = 0;
        SaveTries();
    }
    skipOffered_ = false;
    CreateChallengeModelEvents();
    if (!manager_.AllChallengesComplete() && challengeModel_) challengeModel_->StartChallenge();
    // The buttons go off before the check, which may turn them on again; the other way round, a
    // fresh offer would be hidden at once.
    NotifySkipButtons(false);
    const ChallengeSettings* settings = manager_.challengeSettings.get();
    if (settings && settings->EnableSkipChallenge && challengeModel_)
        HandleCheckSkip(challengeModel_->GetChallengeIndex());
    if (manager_.AllChallengesComplete()) SetViewsAllChallengesComplete();
}

void ChallengeController::NotifySkipButtons(bool shown) {
    auto& bus = GameEventManager::Instance();
    ForEachView([&](ChallengeView& v) {
        if (!v.GetSkipButtonEvent().empty()) bus.Notify(v.GetSkipButtonEvent(), {shown});
    });
}

void ChallengeController::SetViewsAllChallengesComplete() {
    ForEachView([](ChallengeView& v) { v.ShowAllChallengesComplete(); });
}

void ChallengeController::SetPreviousChallenge(const IChallengeModel& model) {
    manager_.SavePreviousChallenge(model.GetXYZValues());
}

// Arguments are read by position: index, iteration, dynamic value, progress, number, description.
// The position is stored as soon as the challenge is announced, without waiting for a completion
// check.
void ChallengeController::HandleChallengeCreatedEvent(const GameEventArgs& args) {
    const int index = args.GetInt(0), iteration = args.GetInt(1), dynamicValue = args.GetInt(2);
    const int progress = args.GetInt(3), number = args.GetInt(4);
    const std::string& description = args.GetString(5);
    ForEachView([&](ChallengeView& v) {
        RecentChallengeDescription = description;
        v.SetChallenge(description, number);
    });
    manager_.SaveChallenge(index, iteration, dynamicValue, progress, number);
}

void ChallengeController::HandleProgressChangedEvent(const GameEventArgs& args) {
    const int progress = args.GetInt(0), target = args.GetInt(1);
    const bool instant = args.GetBool(2);
    ForEachView([&](ChallengeView& v) { v.SetProgress(progress, target, instant); });
}

void ChallengeController::HandleInGameCompletionEvent(const GameEventArgs&) {
    ForEachView([](ChallengeView& v) { v.ShowInGameChallengeComplete(); });
}

void ChallengeController::HandleCompletionEvent(const GameEventArgs& args) {
    const int index = args.GetInt(1), iteration = args.GetInt(2), number = args.GetInt(3);
    ForEachView([](ChallengeView& v) {
        Engine::Log::Info("challengecomppete " + v.gameObject().name());
        v.ShowChallengeComplete();
    });
    // The reward, the previous values and the next position land together or not at all.
    manager_.FinishStatisticsSaves();
    Engine::Transaction group(Engine::Storage::Current().Db());
    challengeCompleted_ = number;
    // The finished model must still be current here, because SetModel below replaces it.
    if (challengeModel_) SetPreviousChallenge(*challengeModel_);
    manager_.DrawReward(number);
    // With a total of 30, number 29 leads on to 30, while number 30 ends the chain and stores 31
    // as the next number.
    if (number < manager_.GetChallengeTotal()) {
        SetModel(manager_.GetNewChallengeModel(index + 1, iteration, number + 1, 0, 0));
        IntializeChallengeModel();
    } else {
        Exhaust(index + 1, iteration, number + 1);
    }
    group.Commit();
    // Sent after the commit, so listeners run outside the transaction and find the new state
    // stored.
    GameEventManager::Instance().Notify(EventNames::Challenge, {challengeCompleted_, manager_.GetChallengeTotal()});
}

// Ends the chain. The flag goes up first, the finished model becomes the previous one so its text
// can still be shown, and an empty model takes over so GetCurrentModel does not turn null.
// CreateChallengeModelEvents then drops the finished model's handlers. Both callers hold an open
// transaction, which the SaveChallenge at the end joins.
void ChallengeController::Exhaust(int nextIndex, int iteration, int nextNumber) {
    manager_.SetAllChallengesComplete(true);
    SetViewsAllChallengesComplete();
    SetModel(std::make_shared<EmptyChallengeModel>(0, ""));
    CreateChallengeModelEvents();
    skipOffered_ = false;
    NotifySkipButtons(false);
    manager_.SaveChallenge(nextIndex, iteration, 0, 0, nextNumber);
}

void ChallengeController::HandleCompletionCheckEvent(const GameEventArgs& args) {
    const int index = args.GetInt(0), iteration = args.GetInt(1), dynamicValue = args.GetInt(2);
    const int progress = args.GetInt(3), number = args.GetInt(4);
    // Counted before the check below, so the try just made can be the one that brings the offer.
    ++challengeTries_;
    Engine::Transaction group(Engine::Storage::Current().Db());
    SaveTries();
    manager_.SaveChallenge(index, iteration, dynamicValue, progress, number);
    group.Commit();
    const ChallengeSettings* settings = manager_.challengeSettings.get();
    if (settings && settings->EnableSkipChallenge) HandleCheckSkip(index);
}

void ChallengeController::HandleRunStart(const GameEventArgs&) {
    if (challengeModel_ && !manager_.AllChallengesComplete()) challengeModel_->BeginRun();
}

// Applies the rules in turn, and the first one that fails ends the check. cid is the challenge's
// index, not its number. A false result leaves an earlier offer standing; IntializeChallengeModel,
// Exhaust and a purchase are what withdraw it.
bool ChallengeController::HandleCheckSkip(int cid) {
    const ChallengeSettings* settings = manager_.challengeSettings.get();
    if (!settings) return false;
    auto fail = [&](const std::string& message) {
        Engine::Log::Info("Challenge skip check: " + message);
        return false;
    };
    // There is nothing to buy once the chain is exhausted.
    if (manager_.AllChallengesComplete()) return fail("failed, all challenges are complete");
    const ChallengeData* data = settings->GetChallengeData(cid);
    const int t = challengeTries_;
    auto text = [](const char* what, int have, int need) {
        return std::string(what) + std::to_string(have) + ", required " + std::to_string(need);
    };
    if (cid < settings->MinimumChallengeNumber)
        return fail(text("failed, too low challenge number ", cid, settings->MinimumChallengeNumber));
    // The row count is tested first, because GetValueZ on a missing row logs an error.
    if (data && data->GetValueIterationCount() > 0 && data->GetValueZ(0) > 0 &&
        t < settings->AmountOfTimesChallengeTries)
        return fail(text("failed, too low try amount number ", t, settings->AmountOfTimesChallengeTries));
    if (data && data->inARow && t < settings->InARowChallengeTries)
        return fail(text("failed, too low in a row try number ", t, settings->InARowChallengeTries));
    // This threshold holds for in-a-row challenges too. If InARowChallengeTries is 3 and this is
    // 5, 4 tries pass the test above and fail here.
    if (t < settings->OtherChallengeTries)
        return fail(text("failed, too low try number ", t, settings->OtherChallengeTries));
    skipOffered_ = true;
    NotifySkipButtons(true);
    return true;
}

// Each skip already bought adds one increase: with a base of 100, an increase of 50 and 2 skips,
// the price is 200. The sum is made in 64 bits and then clamped, so a large skip count does not
// wrap round to a negative price.
int ChallengeController::GetChallengePrice() const {
    const ChallengeSettings* settings = manager_.challengeSettings.get();
    const auto* prices = settings ? settings->ChallengePriceSettings.get() : nullptr;
    if (!prices) return 0;
    const int64_t price = static_cast<int64_t>(prices->GetPrice("SkipChallengePrice")) +
                          static_cast<int64_t>(prices->GetPrice("SkipChallengePriceIncrease")) * manager_.skipCounter;
    return static_cast<int>(std::clamp<int64_t>(price, 0, std::numeric_limits<int>::max()));
}

// Prepares the question and spends nothing; the coins go once the answer reaches
// HandleSkipEventContinue, which works the price out again.
void ChallengeController::HandleSkipEvent(const GameEventArgs& args) {
    const auto arg = args.GetArg(0);
    skipButton = arg && arg->IsObject() ? arg->AsObject().Get<Engine::GameObject>() : nullptr;
    const int number = challengeModel_ ? challengeModel_->GetChallengeNumber() : 0;
    skipTitle_ = "Skip Challenge " + std::to_string(number);
    skipMessage_ = std::to_string(GetChallengePrice()) + " coins";
    // The answer captures this controller, so the prompt must not call it after the controller is
    // gone.
    if (skipPrompt)
        skipPrompt(skipTitle_, skipMessage_, [this](const std::string& answer) { HandleSkipEventAlert(answer); });
}

void ChallengeController::HandleSkipEventAlert(std::string_view buttonPressed) {
    if (buttonPressed == "Buy") HandleSkipEventContinue();
}

bool ChallengeController::HandleSkipEventContinue() {
    if (!skipOffered_ || manager_.AllChallengesComplete() || !challengeModel_) {
        Engine::Log::Info("Challenge skip: none on offer");
        return false;
    }
    Framework::Stats::Stat* coins = Framework::Stats::StatManager::InstanceExists()
                                        ? Framework::Stats::StatManager::Instance()->GetStatFromName("TotalCurrency")
                                        : nullptr;
    if (!coins) {
        Engine::Log::Warning("Challenge skip: no coin balance to pay from");
        return false;
    }
    // A save already on its way must not land after this one (it holds the old balance).
    manager_.FinishStatisticsSaves();
    Engine::Transaction group(Engine::Storage::Current().Db());
    // No challenge state has changed yet, so a refused payment can return here with the offer
    // still open and the group uncommitted.
    if (!coins->TrySpendCurrency(GetChallengePrice())) return false;
    skipOffered_ = false;
    if (Engine::GameObject* button = skipButton.Get()) button->SetActive(false);
    // IntializeChallengeModel would clear the tries as well, but Exhaust does not, so skipping the
    // last challenge depends on it being done here.
    manager_.tryCounter = 0;
    challengeTries_ = 0;
    SaveTries();
    const int n = challengeModel_->GetChallengeNumber();
    const int i = challengeModel_->GetChallengeIndex();
    const int it = challengeModel_->GetChallengeIteration();
    SetPreviousChallenge(*challengeModel_);
    ++manager_.skipCounter;
    if (!manager_.allowChallengeTesting)
        Engine::Storage::Current().Saves().SaveInt(ChallengeManager::kSkipKey, manager_.skipCounter);
    Engine::Log::Info("Challenge Number : " + std::to_string(n));
    challengeCompleted_ = n;
    if (n >= manager_.GetChallengeTotal()) {
        // Skipping the last one ends the chain as completing it does, and is stored so.
        Exhaust(i + 1, it, n + 1);
    } else {
        SetModel(manager_.GetNewChallengeModel(i + 1, it, n + 1, 0, 0));
        IntializeChallengeModel();
    }
    // The lowered balance has to be saved before the commit, so that it lands together with the
    // new position; otherwise a crash could keep one and lose the other. Unlike a completion, a
    // skip draws no reward.
    manager_.SaveStatisticsNow();
    group.Commit();
    return true;
}

// Jumps straight to a challenge, with id used as both its index and its number.
// challengeCompleted_ keeps its value, and SetChallengeCounter is there to change it.
void ChallengeController::HandleGoToChallenge(int id, int iteration, bool savePreviousChallenge) {
    if (savePreviousChallenge && challengeModel_) SetPreviousChallenge(*challengeModel_);
    SetModel(manager_.GetNewChallengeModel(id, iteration, id, 0, 0));
    IntializeChallengeModel();
}

}  // namespace Zentrova::Module::Challenge
