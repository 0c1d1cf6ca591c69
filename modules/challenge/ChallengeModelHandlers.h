#pragma once
#include <memory>

#include "modules/challenge/IChallengeEventHandler.h"
#include "modules/challenge/IChallengeModel.h"

namespace Zentrova::Module::Challenge {

using ModelRef = std::shared_ptr<IChallengeModel>;

// The handlers that connect game events to a challenge model. Each holds its model, so
// a model lives as long as one of its handlers is subscribed or being called.
class ChallengeModelHandler : public IChallengeEventHandler<ModelRef> {
public:
    void CreateEvent(ModelRef receiver) override {
        challengeModel = std::move(receiver);
        OnBound();
    }
    ModelRef challengeModel;

protected:
    virtual void OnBound() {}
};

// Progress: the event's first argument when it is an int, else 1. An amount marked as
// a reward or a purchase (second argument Stat.RewardCode) does not count.
class ObjectiveEventHandler : public ChallengeModelHandler {
public:
    void ExecuteEvent(const void* sender, const Framework::Events::GameEventArgs& args) override;
};

// Any notification spoils the run; each run starts with the condition holding.
class FailureConditionEventHandler : public ChallengeModelHandler {
public:
    void ExecuteEvent(const void*, const Framework::Events::GameEventArgs&) override;

protected:
    void OnBound() override;
};

// A run needs one notification; each run starts without it.
class RequiredConditionEventHandler : public ChallengeModelHandler {
public:
    void ExecuteEvent(const void*, const Framework::Events::GameEventArgs&) override;

protected:
    void OnBound() override;
};

// Opens the window within which progress counts; each run starts with it closed.
class DuringActiveConditionEventHandler : public ChallengeModelHandler {
public:
    void ExecuteEvent(const void*, const Framework::Events::GameEventArgs&) override;

protected:
    void OnBound() override;
};

// Closes the window.
class DuringExpireConditionEventHandler : public ChallengeModelHandler {
public:
    void ExecuteEvent(const void*, const Framework::Events::GameEventArgs&) override;

protected:
    void OnBound() override;
};

// Judges the run.
class OnCompletionCheckEventHandler : public ChallengeModelHandler {
public:
    OnCompletionCheckEventHandler() = default;
    explicit OnCompletionCheckEventHandler(ModelRef receiver) { challengeModel = std::move(receiver); }
    void ExecuteEvent(const void*, const Framework::Events::GameEventArgs&) override;
};

}  // namespace Zentrova::Module::Challenge
