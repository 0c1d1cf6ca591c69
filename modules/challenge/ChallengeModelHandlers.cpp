/*
 * Turns game events into calls on the bound challenge model. CreateEvent stores the model and then
 * calls OnBound, where a handler may set a default for the start of a run, while ExecuteEvent acts
 * on the run in progress. A default set after the model's StartChallenge therefore waits for the
 * next reset. A handler without a model ignores its events.
 */
#include "modules/challenge/ChallengeModelHandlers.h"

#include "framework/events/GameEventArgs.h"
#include "framework/stats/Stat.h"

namespace Zentrova::Module::Challenge {

void ObjectiveEventHandler::ExecuteEvent(const void*, const Framework::Events::GameEventArgs& args) {
    if (!challengeModel) return;
    const auto first = args.GetArg(0);
    const int amount = first && first->IsInt() ? first->AsInt() : 1;
    const auto second = args.GetArg(1);
    // An event with no second argument, or with one that is not an int, goes on to count.
    if (second && second->IsInt() && second->AsInt() == Framework::Stats::Stat::RewardCode) return;
    challengeModel->UpdateProgress(amount);
}

void FailureConditionEventHandler::OnBound() {
    if (challengeModel) challengeModel->SetDefaultConditionValue(true);
}
void FailureConditionEventHandler::ExecuteEvent(const void*, const Framework::Events::GameEventArgs&) {
    if (challengeModel) challengeModel->SetConditionReached(false);
}

void RequiredConditionEventHandler::OnBound() {
    if (challengeModel) challengeModel->SetDefaultConditionValue(false);
}
void RequiredConditionEventHandler::ExecuteEvent(const void*, const Framework::Events::GameEventArgs&) {
    if (challengeModel) challengeModel->SetConditionReached(true);
}

void DuringActiveConditionEventHandler::OnBound() {
    if (challengeModel) challengeModel->SetDefaultProgressAllowed(false);
}
// The window stays open until an expire event or until the run state is reset, which brings back
// the closed default set in OnBound.
void DuringActiveConditionEventHandler::ExecuteEvent(const void*, const Framework::Events::GameEventArgs&) {
    if (challengeModel) challengeModel->ToggleProgressAllowed(true);
}

void DuringExpireConditionEventHandler::OnBound() {
    if (challengeModel) challengeModel->SetDefaultProgressAllowed(false);
}
void DuringExpireConditionEventHandler::ExecuteEvent(const void*, const Framework::Events::GameEventArgs&) {
    if (challengeModel) challengeModel->ToggleProgressAllowed(false);
}

void OnCompletionCheckEventHandler::ExecuteEvent(const void*, const Framework::Events::GameEventArgs&) {
    // A copy: the check may unbind this handler.
    const ModelRef model = challengeModel;
    if (model) model->CompletionCheck();
}

}  // namespace Zentrova::Module::Challenge
