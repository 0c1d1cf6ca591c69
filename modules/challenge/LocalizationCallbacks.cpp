/*
 * Supplies challenge numbers to localized text. Each GetReplacedStat looks up the ChallengeManager
 * service when called and keeps nothing, so the answer follows the chain as it moves. The X, Y and
 * Z callbacks go through Current or Previous, which give a zero vector without a manager; the last
 * two read the manager's challenge number.
 */
#include "modules/challenge/LocalizationCallbacks.h"

#include "engine/core/Log.h"
#include "engine/core/SceneService.h"
#include "modules/challenge/ChallengeController.h"
#include "modules/challenge/ChallengeManager.h"
#include "modules/challenge/IChallengeModel.h"

namespace Zentrova::Module::Challenge {

namespace {
ChallengeManager* Manager() {
    return Engine::FindService<ChallengeManager>();
}

glm::vec3 Current() {
    const ChallengeManager* m = Manager();
    // Both the service and its current challenge may be absent; either case reads as zeros.
    const IChallengeModel* model = m ? m->GetCurrentChallenge() : nullptr;
    return model ? model->GetXYZValues() : glm::vec3(0.0f);
}

// The model before the current one when the controller still has it (it is the one the
// stored values were taken from), else the stored values.
glm::vec3 Previous() {
    const ChallengeManager* m = Manager();
    if (!m) return glm::vec3(0.0f);
    // The manager can exist without a controller, and the controller without a previous model;
    // both cases fall through to the stored values.
    if (m->challengeController)
        if (const IChallengeModel* model = m->challengeController->GetPreviousModel()) return model->GetXYZValues();
    return m->GetPreviousXYZ_Values();
}

std::string Text(float v) {
    // The cast drops the fraction, so 12.9 gives "12", where to_string on the float itself would
    // add decimals. ChallengeTexts casts the same way, which keeps both routes showing equal
    // numbers.
    return std::to_string(static_cast<int>(v));
}
}  // namespace

std::string LocalizationChallengeX::GetReplacedStat() const {
    const std::string x = Text(Current().x);
    Engine::Log::Info("Current X : " + x);
    return x;
}
std::string LocalizationChallengeY::GetReplacedStat() const {
    return Text(Current().y);
}
std::string LocalizationChallengeZ::GetReplacedStat() const {
    return Text(Current().z);
}

std::string LocalizationPreviousChallengeX::GetReplacedStat() const {
    const std::string x = Text(Previous().x);
    Engine::Log::Info("Previous X : " + x);
    return x;
}
std::string LocalizationPreviousChallengeY::GetReplacedStat() const {
    return Text(Previous().y);
}
std::string LocalizationPreviousChallengeZ::GetReplacedStat() const {
    return Text(Previous().z);
}

std::string LocalizationCompletedChallenge::GetReplacedStat() const {
    const ChallengeManager* m = Manager();
    return std::to_string(m ? m->GetChallengeNumber() : 0);
}
std::string LocalizationNewChallenge::GetReplacedStat() const {
    const ChallengeManager* m = Manager();
    // The 1 is added after the fallback: number 7 gives "8", and without a manager this gives "1"
    // while LocalizationCompletedChallenge gives "0".
    return std::to_string((m ? m->GetChallengeNumber() : 0) + 1);
}

}  // namespace Zentrova::Module::Challenge
