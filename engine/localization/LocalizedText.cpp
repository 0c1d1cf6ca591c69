/*
 * Writes a localized term into the Text on the same object. The setters store their value and end
 * in Refresh, which builds the string anew from the term, so parameters and modifiers do not pile
 * up on an already edited text. OnEnable registers Refresh as a language listener and OnDisable
 * takes it off again.
 */
#include "engine/localization/LocalizedText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/localization/TextFormat.h"
#include "engine/ui/Text.h"

namespace Engine {

void LocalizedText::SetTerm(std::string term) {
    term_ = std::move(term);
    Refresh();
}

void LocalizedText::SetParameters(std::vector<std::string> parameters) {
    parameters_ = std::move(parameters);
    Refresh();
}

void LocalizedText::AddModifier(Modifier modifier) {
    if (modifier) modifiers_.push_back(std::move(modifier));
    Refresh();
}

void LocalizedText::ClearModifiers() {
    modifiers_.clear();
    Refresh();
}

Localization& LocalizedText::source() const {
    return source_ ? *source_ : Localization::Main();
}

void LocalizedText::SetSource(Localization* source) {
    bool live = listening_ != nullptr;
    // Unregisters while listening_ still names the old source; OnEnable then registers with the
    // new one.
    if (live) OnDisable();
    source_ = source;
    if (live) OnEnable();
    Refresh();
}

void LocalizedText::OnEnable() {
    listening_ = &source();
    listener_ = listening_->AddLanguageListener([this] { Refresh(); });
    Refresh();
}

void LocalizedText::OnDisable() {
    if (listening_) listening_->RemoveLanguageListener(listener_);
    listening_ = nullptr;
    listener_ = 0;
}

void LocalizedText::Refresh() {
    if (!isActiveAndEnabled() || term_.empty()) return;
    Text* text = GetComponent<Text>();
    if (!text) {
        if (!warnedNoText_)
            Log::Warning("LocalizedText: \"" + gameObject().name() + "\" has no Text to show \"" + term_ + "\"");
        warnedNoText_ = true;
        return;
    }
    const Localization& loc = source();
    // Get and not Translate, since Translate would run the edit hook here and again below.
    std::string s = loc.Get(term_);
    if (!parameters_.empty()) s = TextFormat::Format(s, parameters_);
    if (!s.empty())
        for (size_t i = 0; i < modifiers_.size(); ++i) modifiers_[i](s);
    loc.ApplyTextEditHook(s, term_);
    // Copied first, because the next line moves s away.
    shown_ = s;
    text->SetText(std::move(s));
}

}  // namespace Engine
