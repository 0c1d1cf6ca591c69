/*
 * Reads term files into a table of texts per term and language, and answers lookups against it. A
 * load goes from the JSON reader into a temporary TermFile and, only if that is accepted, through
 * AddLanguage and SetText into the members. Get tries the current language, then the first one in
 * the list, and ends with the term itself. SetLanguage switches the language that Get uses and
 * then runs the listeners; adding or removing texts does not run them.
 */
#include "engine/localization/Localization.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace Engine {

// The list starts non-empty and nothing here removes from it, so Get can take front() unchecked.
// The first entry is also the fallback language, so the order matters.
Localization::Localization() : languages_{"English", "Chinese"} {}

Localization& Localization::Main() {
    static Localization main;
    return main;
}

namespace {

// {"languages": [...], "terms": [{"term": name, language: text, ...}] or {name: {language: text}}}
struct TermFile {
    std::vector<std::string> languages;
    std::vector<std::tuple<std::string, std::string, std::string>> texts;  // term, language, text

    static const Fields<TermFile>& AuthoredFields() {
        static const Fields<TermFile> fields = Fields<TermFile>()
                                                   .Add("languages", &TermFile::languages, Each{NonEmpty()})
                                                   .Custom("terms", &TermFile::ReadTerms, "a list of terms");
        return fields;
    }

    // Takes both shapes of "terms". The array form reads the name from each entry's "term" member,
    // the object form uses the member's key; both then hand over to the same lambda.
    static void ReadTerms(const JsonReader& terms, TermFile& file, const FieldContext& ctx) {
        auto texts = [&](const std::string& term, const JsonReader& entry) {
            for (const auto& text : entry.Members()) {
                const std::string& language = text.first;
                const JsonReader& value = text.second;
                // In the array form this member holds the term's name, so it is not taken for a
                // language.
                if (language == "term") continue;
                ctx.errors.Guard(value, [&] {
                    // Without a declared list any language is accepted, and SetText adds it to the
                    // known ones later.
                    if (!file.languages.empty() &&
                        std::find(file.languages.begin(), file.languages.end(), language) == file.languages.end())
                        entry.Fail(language, "a language listed in \"languages\"", "\"" + language + "\"");
                    file.texts.emplace_back(term, language, value.AsString());
                });
            }
        };
        if (terms.json().is_array()) {
            for (const JsonReader& e : terms.Elements())
                ctx.errors.Guard(e, [&] {
                    const std::string term = e.String("term");
                    if (term.empty()) e.Fail("term", "a term name", "an empty text");
                    texts(term, e);
                });
        } else {
            for (const auto& named : terms.Members()) {
                const std::string& term = named.first;
                const JsonReader& e = named.second;
                ctx.errors.Guard(e, [&] {
                    if (term.empty()) e.FailHere("a term with a name");
                    texts(term, e);
                });
            }
        }
    }
};

}  // namespace

bool Localization::LoadJson(const JsonReader& r, ContentErrors& errors) {
    // Read the whole file before taking anything from it: a bad file adds nothing.
    TermFile file;
    if (!TermFile::AuthoredFields().Apply(r, file, errors)) return false;
    // Adds declared languages even if no text uses them, so SetLanguage accepts them.
    for (const std::string& l : file.languages) AddLanguage(l);
    // The texts can be moved out because the TermFile is local. A text already stored for the same
    // term and language is replaced, so the file loaded last wins.
    for (auto& [term, language, text] : file.texts) SetText(term, language, std::move(text));
    return true;
}

bool Localization::LoadFile(const std::string& relative, ContentErrors& errors) {
    std::optional<nlohmann::json> j = Content::LoadChecked(relative, errors);
    return j && LoadJson(JsonReader(*j, Content::Name(relative)), errors);
}

int Localization::LoadFolder(const std::string& folder, ContentErrors& errors) {
    // The slash keeps a folder from matching its longer neighbours: "ui" becomes "ui/", which
    // matches "ui/menu.json" but not "ui2/menu.json". An empty folder gives an empty prefix, which
    // matches every listed file.
    std::string prefix = folder.empty() ? std::string() : folder + "/";
    int loaded = 0;
    for (const std::string& f : Content::AllFiles())
        if (f.compare(0, prefix.size(), prefix) == 0 && LoadFile(f, errors)) ++loaded;
    return loaded;
}

void Localization::AddLanguage(const std::string& language) {
    if (language.empty()) return;
    if (std::find(languages_.begin(), languages_.end(), language) == languages_.end()) languages_.push_back(language);
}

bool Localization::SetLanguage(std::string_view language) {
    if (std::find(languages_.begin(), languages_.end(), language) == languages_.end()) {
        Log::Warning("Localization: unknown language \"" + std::string(language) + "\"; staying with \"" + current_ +
                     "\"");
        return false;
    }
    if (language == current_) return true;
    // Set before the listeners run, since they read texts in the new language.
    current_ = std::string(language);
    // By index over a copy of the ids: a listener may remove itself or others.
    auto snapshot = listeners_;
    for (auto& [id, fn] : snapshot) {
        // Looks in the live list, so a listener removed earlier in this round is skipped. One
        // added during the round is not in the snapshot and waits for the next change.
        bool still =
            std::any_of(listeners_.begin(), listeners_.end(), [id = id](const auto& l) { return l.first == id; });
        if (still && fn) fn();
    }
    return true;
}

// Walks order_ and not the sorted map, so the result keeps the order of first adding. An empty
// prefix returns all terms.
std::vector<std::string> Localization::TermsWithPrefix(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& t : order_)
        if (t.compare(0, prefix.size(), prefix) == 0) out.push_back(t);
    return out;
}

bool Localization::HasTerm(std::string_view term) const {
    return terms_.find(term) != terms_.end();
}

void Localization::SetText(const std::string& term, const std::string& language, std::string text) {
    if (term.empty()) {
        Log::Warning("Localization: ignoring a text with an empty term");
        return;
    }
    auto it = terms_.find(term);
    // Only a new term enters order_, which keeps it free of duplicates and in step with terms_. A
    // changed text leaves its term in place.
    if (it == terms_.end()) {
        it = terms_.emplace(term, Texts{}).first;
        order_.push_back(term);
    }
    AddLanguage(language);
    it->second[language] = std::move(text);
}

// Drops the term from both containers. Its entries in warned_ stay, so a warning already given for
// it is not repeated.
void Localization::RemoveTerm(std::string_view term) {
    auto it = terms_.find(term);
    if (it == terms_.end()) return;
    terms_.erase(it);
    std::erase(order_, std::string(term));
}

// Languages, the current language, the hook and the listeners survive. Warnings start afresh, so a
// term still missing after a reload is logged again.
void Localization::Clear() {
    terms_.clear();
    order_.clear();
    warned_.clear();
}

// An empty text counts as missing, which lets Get fall back for an entry left blank. On false, out
// is left untouched.
bool Localization::TryGet(std::string_view term, std::string_view language, std::string& out) const {
    auto it = terms_.find(term);
    if (it == terms_.end()) return false;
    auto t = it->second.find(language);
    if (t == it->second.end() || t->second.empty()) return false;
    out = t->second;
    return true;
}

std::string Localization::Get(std::string_view term) const {
    std::string out;
    if (TryGet(term, current_, out)) return out;
    const std::string& first = languages_.front();
    if (first != current_ && TryGet(term, first, out)) {
        // The key joins term and language, as in "Play\nChinese", so each language warns once for
        // the term. The plain "Play" below is a separate key for a term with no usable text.
        if (warned_.insert(std::string(term) + "\n" + current_).second)
            Log::Warning("Localization: \"" + std::string(term) + "\" has no " + current_ + " text; showing " + first);
        return out;
    }
    if (warned_.insert(std::string(term)).second)
        Log::Warning("Localization: no text for the term \"" + std::string(term) + "\"; showing the term");
    return std::string(term);
}

std::string Localization::Translate(std::string_view term) const {
    std::string text = Get(term);
    ApplyTextEditHook(text, std::string(term));
    return text;
}

void Localization::ApplyTextEditHook(std::string& text, const std::string& term) const {
    if (hook_) hook_(text, term);
}

int Localization::AddLanguageListener(std::function<void()> listener) {
    // Ids count up and are not reused after a removal, so a stale id cannot remove a later
    // listener.
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Localization::RemoveLanguageListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

}  // namespace Engine
