#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {

class Localization;
class Text;

// Keeps the Text on its object showing a term in the current language, and
// follows language changes while enabled. Before the text is shown its
// parameters fill {0}-style placeholders, then its own modifiers run (only on
// a non-empty translation), then the localization's edit hook.
//   auto* title = obj->AddComponent<Engine::LocalizedText>("Quit Torvella");
class LocalizedText : public Component {
public:
    using Modifier = std::function<void(std::string& text)>;

    LocalizedText() = default;
    explicit LocalizedText(std::string term) : term_(std::move(term)) {}

    const std::string& term() const { return term_; }
    // Shows the term now (when enabled) and keeps following it.
    void SetTerm(std::string term);
    const std::vector<std::string>& parameters() const { return parameters_; }
    void SetParameters(std::vector<std::string> parameters);
    void AddModifier(Modifier modifier);
    void ClearModifiers();
    // The facility to read from; Localization::Main() by default. Not owned:
    // it must outlive this component.
    void SetSource(Localization* source);
    Localization& source() const;

    // Applies the term again (after the facility's texts changed).
    void Refresh();
    // What was last written to the text.
    const std::string& shown() const { return shown_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string term_;
    std::vector<std::string> parameters_;
    std::vector<Modifier> modifiers_;
    Localization* source_ = nullptr;
    Localization* listening_ = nullptr;
    int listener_ = 0;
    std::string shown_;
    bool warnedNoText_ = false;
};

}  // namespace Engine
