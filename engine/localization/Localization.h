#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class ContentErrors;
class JsonReader;

// Terms and their texts per language. The current language starts as
// "English" ("Chinese" is the second); Get falls back to the first language
// and then to the term itself, warning once per term, so a missing
// translation shows something readable instead of nothing.
//
// Content files (content/localization/*.json):
//   {"languages": ["English", "Chinese"],
//    "terms": [{"term": "Play", "English": "Play", "Chinese": "开始"}, ...]}
// "terms" may also be an object of term -> {language: text}. With
// "languages" given, a text in an undeclared language is an error.
class Localization {
public:
    using TextEditHook = std::function<void(std::string& text, const std::string& term)>;

    Localization();

    // The game's shared instance, used by LocalizedText unless told otherwise.
    static Localization& Main();

    // Adds the terms of one file. A bad file adds nothing: each problem is a
    // line in `errors` naming the file, the path inside it and what was
    // expected, and false comes back.
    bool LoadJson(const JsonReader& r, ContentErrors& errors);
    // content/<relative>; a missing or broken file is reported and skipped.
    bool LoadFile(const std::string& relative, ContentErrors& errors);
    // Every .json file below content/<folder>; returns how many loaded.
    int LoadFolder(const std::string& folder, ContentErrors& errors);

    const std::vector<std::string>& languages() const { return languages_; }
    const std::string& currentLanguage() const { return current_; }
    // False (with a warning, language unchanged) for a language no term has
    // and that was never declared.
    bool SetLanguage(std::string_view language);
    void AddLanguage(const std::string& language);

    // Terms in the order they were first added.
    const std::vector<std::string>& terms() const { return order_; }
    std::vector<std::string> TermsWithPrefix(std::string_view prefix) const;
    bool HasTerm(std::string_view term) const;
    void SetText(const std::string& term, const std::string& language, std::string text);
    void RemoveTerm(std::string_view term);
    void Clear();

    // The text of a term in the current language, with the fallbacks above.
    std::string Get(std::string_view term) const;
    // The text in one language only; false when there is none.
    bool TryGet(std::string_view term, std::string_view language, std::string& out) const;
    // Get, then the edit hook: what a label shows.
    std::string Translate(std::string_view term) const;

    // Runs on every translated text before a localized label shows it.
    void SetTextEditHook(TextEditHook hook) { hook_ = std::move(hook); }
    void ApplyTextEditHook(std::string& text, const std::string& term) const;

    // Called after the current language changed. Returns an id for removal.
    int AddLanguageListener(std::function<void()> listener);
    void RemoveLanguageListener(int id);

private:
    using Texts = std::map<std::string, std::string, std::less<>>;  // language -> text
    std::map<std::string, Texts, std::less<>> terms_;
    std::vector<std::string> order_;
    std::vector<std::string> languages_;
    std::string current_ = "English";
    TextEditHook hook_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace Engine
