#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "modules/challenge/ChallengeEventFactory.h"
#include "modules/challenge/ChallengeModelHandlers.h"

namespace Engine {
class GameObject;
}

namespace Zentrova::Module::Challenge {

class ChallengeManager;
class ChallengeView;
class IChallengeModel;

// Walks the chain for its manager: holds the current model (and the one before), wires
// each new model to its events, forwards the model's news to the views, moves on after
// a completed or bought challenge, counts failed runs and decides when a skip may be
// bought. Its subscriptions and registries end with it.
class ChallengeController {
public:
    ChallengeController(ChallengeManager& manager, std::shared_ptr<IChallengeModel> challengeModel,
                        std::vector<ChallengeView*> challengeViews);
    ~ChallengeController();
    ChallengeController(const ChallengeController&) = delete;
    ChallengeController& operator=(const ChallengeController&) = delete;

    // What asks the player to confirm a skip: the title, the message and the answer
    // handler (HandleSkipEventAlert). Without one, the skip button does nothing more.
    using SkipPrompt = std::function<void(const std::string& title, const std::string& message,
                                          std::function<void(const std::string& buttonPressed)> answer)>;
    SkipPrompt skipPrompt;
    std::string RecentChallengeDescription;
    Engine::Weak<Engine::GameObject> skipButton;

    void IntializeChallengeModel();
    void ResetChallengeModel() { IntializeChallengeModel(); }
    void CreateChallengeModelEvents();
    void CreateChallengeViewEvents();
    void InitializeChallengeViews() { CreateChallengeViewEvents(); }

    IChallengeModel* GetCurrentModel() const { return challengeModel_.get(); }
    IChallengeModel* GetPreviousModel() const { return previousModel_.get(); }
    int GetChallengeCompleted() const { return challengeCompleted_; }
    void SetChallengeCounter(int value) { challengeCompleted_ = value; }
    int ChallengeTries() const { return challengeTries_; }

    void HandleGoToChallenge(int id, int iteration, bool savePreviousChallenge);
    // Whether the current challenge may be skipped now; tells the views.
    bool HandleCheckSkip(int cid);
    bool SkipOffered() const { return skipOffered_; }
    int GetChallengePrice() const;
    void HandleSkipEventAlert(std::string_view buttonPressed);
    // Pays for and skips the current challenge. Nothing happens (false) unless a skip is
    // on offer and can be paid, so a second answer to one question pays nothing.
    bool HandleSkipEventContinue();
    void SetViewsAllChallengesComplete();
    void SetPreviousChallenge(const IChallengeModel& model);
    // The confirmation the last skip press composed.
    const std::string& SkipTitle() const { return skipTitle_; }
    const std::string& SkipMessage() const { return skipMessage_; }

    void HandleChallengeCreatedEvent(const Framework::Events::GameEventArgs& args);
    void HandleProgressChangedEvent(const Framework::Events::GameEventArgs& args);
    void HandleInGameCompletionEvent(const Framework::Events::GameEventArgs& args);
    void HandleCompletionEvent(const Framework::Events::GameEventArgs& args);
    void HandleCompletionCheckEvent(const Framework::Events::GameEventArgs& args);
    void HandleSkipEvent(const Framework::Events::GameEventArgs& args);
    // A new run begins (a climb's next tower does not count).
    void HandleRunStart(const Framework::Events::GameEventArgs& args);

    const std::vector<Engine::Weak<ChallengeView>>& Views() const { return challengeViews_; }

private:
    // Makes `next` current; the current one becomes the previous.
    void SetModel(std::shared_ptr<IChallengeModel> next);
    // No challenge is left: the chain is exhausted and the position after the last is
    // stored, as after a completion of the last challenge.
    void Exhaust(int nextIndex, int iteration, int nextNumber);
    void NotifySkipButtons(bool shown);
    void SaveTries() const;
    template <class Fn>
    void ForEachView(Fn&& fn) const;

    ChallengeManager& manager_;
    std::shared_ptr<IChallengeModel> challengeModel_;
    std::shared_ptr<IChallengeModel> previousModel_;
    std::vector<Engine::Weak<ChallengeView>> challengeViews_;
    int challengeCompleted_ = 0;
    int challengeTries_ = 0;
    bool skipOffered_ = false;
    std::string skipTitle_, skipMessage_;
    ChallengeEventFactory<ModelRef> modelEvents_;
    ChallengeEventFactory<ChallengeView*> viewEvents_;
};

}  // namespace Zentrova::Module::Challenge
