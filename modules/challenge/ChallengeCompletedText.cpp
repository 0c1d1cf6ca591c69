/*
 * Writes the completion screen's texts from the manager and its controller when the screen is
 * enabled. It relies on the controller having moved on already, so the finished challenge is read
 * from the previous model and the new one from the current model. A missing text, manager or
 * controller is passed over.
 */
#include "modules/challenge/ChallengeCompletedText.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneService.h"
#include "engine/core/Transform.h"
#include "engine/localization/LocalizedText.h"
#include "engine/ui/Text.h"
#include "modules/challenge/ChallengeController.h"
#include "modules/challenge/ChallengeManager.h"
#include "modules/challenge/ChallengeModel.h"
#include "modules/challenge/ChallengeTexts.h"

namespace Zentrova::Module::Challenge {

void ChallengeCompletedText::OnEnable() {
    if (Engine::LocalizedText* t = completedChallengeText.Get()) t->SetTerm(kCompletedTerm);
    if (Engine::LocalizedText* t = newChallengeText.Get()) t->SetTerm(kNewTerm);
    const ChallengeManager* manager = Engine::FindService<ChallengeManager>();
    const ChallengeController* controller = manager ? manager->challengeController.get() : nullptr;
    if (!controller) return;
    const bool localized = manager->useLocalization;
    // A model of another type, or none, fails the cast and leaves its text unchanged.
    const auto* previous = dynamic_cast<const ChallengeModel*>(controller->GetPreviousModel());
    if (Engine::Text* t = descriptionCompletedText.Get(); t && previous) ChallengeTexts::Show(*t, *previous, localized);
    const auto* current = dynamic_cast<const ChallengeModel*>(controller->GetCurrentModel());
    if (Engine::Text* t = descriptionNewText.Get(); t && current) ChallengeTexts::Show(*t, *current, localized);
    // The coins drawn when the challenge completed, which stage 2 grants: no new draw.
    if (Engine::Text* t = textReward.Get())
        t->SetText("+" + std::to_string(manager->RewardAmount(manager->GetChallengeNumber()).value_or(0)));
}

// Puts the reward text's parent back to full size, so the next show does not start from a leftover
// scale.
void ChallengeCompletedText::OnDisable() {
    if (Engine::Text* t = textReward.Get())
        if (Engine::Transform* parent = t->transform().parent()) parent->SetLocalScale(glm::vec3(1.0f));
}

}  // namespace Zentrova::Module::Challenge
