#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Localization;
}

namespace Zentrova::Framework {

// Authoring aids over the localization facility's term source: add, find and remove
// terms. A term's first language is the source's first declared language ("English"
// when none is declared).
class EditorLocalizationHelper {
public:
    EditorLocalizationHelper() = delete;

    static Engine::Localization& GetLanguageSource();
    static void AddTerm(Engine::Localization& source, const std::string& termName, const std::string& termText);
    static void RemoveTerm(Engine::Localization& source, const std::string& termName);
    // The term's text in the first language; none when the source has no such term.
    static std::optional<std::string> GetTerm(const Engine::Localization& source, const std::string& termName);
    static std::vector<std::string> GetTerms(const Engine::Localization& source, const std::string& startOfName);
    static std::string FirstLanguage(const Engine::Localization& source);
};

}  // namespace Zentrova::Framework
