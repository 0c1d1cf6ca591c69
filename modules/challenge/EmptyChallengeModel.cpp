/*
 * Announces the model to its own listeners, creation before progress.
 */
#include "modules/challenge/EmptyChallengeModel.h"

namespace Zentrova::Module::Challenge {

void EmptyChallengeModel::StartChallenge() {
    // Copies: a listener may change the lists.
    const auto created = OnChallengeCreatedEvent;
    for (const Listener& l : created)
        if (l) l(this, ChallengeEventArgs({challengeNumber, 0, 0, challengeNumber, challengeNumber, challengeText}));
    // Copied only after the creation listeners ran, so a progress listener added by one of them is
    // still called in this start.
    const auto progress = OnProgressChangedEvent;
    for (const Listener& l : progress)
        if (l) l(this, ChallengeEventArgs({challengeNumber, challengeNumber, true}));
}

}  // namespace Zentrova::Module::Challenge
