/*
 * Turns each call the challenge chain makes on a view into one log line and keeps no state; only
 * the enable switch acts on the object itself.
 */
#include "modules/challenge/ChallengeDebugView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Zentrova::Module::Challenge {

// Switches the whole game object, not just this component, so whatever else sits on that object
// goes on or off with it.
void ChallengeDebugView::ToggleEnabled(bool value) {
    gameObject().SetActive(value);
}

void ChallengeDebugView::ToggleSkipButton(bool value) {
    Engine::Log::Info(std::string("Skip available: ") + (value ? "True" : "False"));
}

// The unnamed argument is the `instant` flag; a log line has no animation to skip.
void ChallengeDebugView::SetProgress(int challengeProgress, int challengeTarget, bool) {
    Engine::Log::Info("Progress: " + std::to_string(challengeProgress) + " out of " + std::to_string(challengeTarget));
}

void ChallengeDebugView::SetChallenge(const std::string& challengeText, int challengeNumber) {
    Engine::Log::Info("Challenge " + std::to_string(challengeNumber) + " : " + challengeText);
}

void ChallengeDebugView::ShowInGameChallengeComplete() {
    Engine::Log::Info("Challenge Complete (In-Game)");
}

void ChallengeDebugView::ShowChallengeComplete() {
    Engine::Log::Info("Challenge Complete (End Run)");
}

void ChallengeDebugView::ShowAllChallengesComplete() {
    Engine::Log::Info("All Challenges Complete");
}

}  // namespace Zentrova::Module::Challenge
