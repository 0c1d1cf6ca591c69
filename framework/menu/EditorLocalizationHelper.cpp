/*
 * Gives authoring code simple access to the terms of a localization source. GetLanguageSource
 * supplies the main source and fills it on demand, while the other functions work on the source
 * they are passed. AddTerm and GetTerm both go through FirstLanguage, so they address the same
 * language as long as the declared list does not change.
 */
#include "framework/menu/EditorLocalizationHelper.h"

#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"

namespace Zentrova::Framework {

Engine::Localization& EditorLocalizationHelper::GetLanguageSource() {
    Engine::Localization& source = Engine::Localization::Main();
    // An empty source gathers the game's term files first.
    if (source.terms().empty()) {
        // Load errors are logged and not returned, so the caller gets the source either way. If it
        // is still empty, the next call loads again.
        Engine::ContentErrors errors;
        source.LoadFolder("localization", errors);
        for (const std::string& line : errors.lines()) Engine::Log::Error(line);
    }
    return source;
}

std::string EditorLocalizationHelper::FirstLanguage(const Engine::Localization& source) {
    return source.languages().empty() ? std::string("English") : source.languages().front();
}

void EditorLocalizationHelper::AddTerm(Engine::Localization& source, const std::string& termName,
                                       const std::string& termText) {
    source.SetText(termName, FirstLanguage(source), termText);
}

void EditorLocalizationHelper::RemoveTerm(Engine::Localization& source, const std::string& termName) {
    source.RemoveTerm(termName);
}

std::optional<std::string> EditorLocalizationHelper::GetTerm(const Engine::Localization& source,
                                                             const std::string& termName) {
    // Separates a missing term, which gives no value, from an existing one, which gives a string.
    if (!source.HasTerm(termName)) return std::nullopt;
    std::string text;
    source.TryGet(termName, FirstLanguage(source), text);
    return text;
}

std::vector<std::string> EditorLocalizationHelper::GetTerms(const Engine::Localization& source,
                                                            const std::string& startOfName) {
    return source.TermsWithPrefix(startOfName);
}

}  // namespace Zentrova::Framework
