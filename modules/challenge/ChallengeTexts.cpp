/*
 * Turns a challenge model into the text the player reads, as a string from Describe or on a text
 * component through Show. Both ask UsesTerm first, so they agree on when a translation applies and
 * when PlainText is used instead. Describe fills the translation once, while Show leaves the term
 * and a filling modifier on the LocalizedText.
 */
#include "modules/challenge/ChallengeTexts.h"

#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/localization/TextFormat.h"
#include "engine/ui/Text.h"
#include "modules/challenge/ChallengeData.h"
#include "modules/challenge/ChallengeModel.h"
#include "modules/challenge/EmptyChallengeModel.h"

namespace Zentrova::Module::Challenge {

namespace {
// True also tells the callers that GetChallengeData() is not null, which they then dereference
// unchecked. A term missing from the translations counts as no term, so the plain description
// appears rather than a bare key.
bool UsesTerm(const IChallengeModel& model, bool useLocalization) {
    const auto data = model.GetChallengeData();
    return useLocalization && data && !data->challengeDescriptionTerm.empty() &&
           Engine::Localization::Main().HasTerm(data->challengeDescriptionTerm);
}

std::string PlainText(const IChallengeModel& model) {
    // IChallengeModel has no text getter, so the concrete type decides; any other model reads as
    // empty.
    if (const auto* m = dynamic_cast<const ChallengeModel*>(&model)) return m->GetText();
    if (const auto* e = dynamic_cast<const EmptyChallengeModel*>(&model)) return e->GetText();
    return {};
}
}  // namespace

std::string ChallengeTexts::Fill(std::string text, int x, int y, int z) {
    // With 50, 0 and 3, "Reach {X} in {Z} runs" becomes "Reach 50 in 3 runs"; a placeholder that
    // is absent changes nothing.
    text = Engine::TextFormat::ReplaceAll(text, "{X}", std::to_string(x));
    text = Engine::TextFormat::ReplaceAll(text, "{Y}", std::to_string(y));
    return Engine::TextFormat::ReplaceAll(text, "{Z}", std::to_string(z));
}

std::string ChallengeTexts::Describe(const IChallengeModel& model, bool useLocalization) {
    if (!UsesTerm(model, useLocalization)) return PlainText(model);
    const glm::vec3 v = model.GetXYZValues();
    return Fill(Engine::Localization::Main().Translate(model.GetChallengeData()->challengeDescriptionTerm),
                static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.z));
}

void ChallengeTexts::Show(Engine::Text& text, const IChallengeModel& model, bool useLocalization) {
    auto* localized = text.gameObject().GetComponent<Engine::LocalizedText>();
    if (!UsesTerm(model, useLocalization)) {
        if (localized) localized->SetTerm("");
        text.SetText(PlainText(model));
        return;
    }
    if (!localized) localized = text.gameObject().AddComponent<Engine::LocalizedText>();
    const glm::vec3 v = model.GetXYZValues();
    const int x = static_cast<int>(v.x), y = static_cast<int>(v.y), z = static_cast<int>(v.z);
    // The same text may be shown again for another challenge; without this, the earlier modifier
    // would stay on the list and could fill the placeholders with old values first.
    localized->ClearModifiers();
    // Captures the numbers by value, so the modifier does not depend on the model staying alive.
    localized->AddModifier([x, y, z](std::string& s) { s = Fill(std::move(s), x, y, z); });
    localized->SetTerm(model.GetChallengeData()->challengeDescriptionTerm);
}

}  // namespace Zentrova::Module::Challenge
