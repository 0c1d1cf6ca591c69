/*
 * Hooks a text modifier into the object's LocalizedText, adding that component if it is missing.
 * Parameters are replaced one after another on the same string, so a later one also matches text
 * that an earlier one put in.
 */
#include "modules/challenge/CallBackReplace.h"

#include "engine/core/GameObject.h"
#include "engine/localization/LocalizedText.h"
#include "engine/localization/TextFormat.h"

namespace Zentrova::Module::Challenge {

void CallBackReplace::OnModifyLocalization(std::string& translation) const {
    if (translation.empty()) return;
    for (const ParameterReplace& p : callbackList)
        if (!p.parameter.empty() && p.replaceWith)
            translation = Engine::TextFormat::ReplaceAll(translation, p.parameter, p.replaceWith->GetReplacedStat());
}

void CallBackReplace::Refresh() {
    if (auto* text = GetComponent<Engine::LocalizedText>()) text->Refresh();
}

void CallBackReplace::Awake() {
    auto* text = GetComponent<Engine::LocalizedText>();
    if (!text) text = gameObject().AddComponent<Engine::LocalizedText>();
    // Held weakly because the text keeps the modifier and may outlive this component.
    Engine::Weak<CallBackReplace> self(this);
    text->AddModifier([self](std::string& s) {
        if (const CallBackReplace* c = self.Get()) c->OnModifyLocalization(s);
    });
}

}  // namespace Zentrova::Module::Challenge
