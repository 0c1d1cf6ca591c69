/*
 * Checks the table of translated terms, the placeholder formatter and the component that shows a
 * term in a Text. Terms are loaded from JSON or set one by one, and a lookup goes from the current
 * language to the first language and then to the term's own name. The component listens for
 * language changes, fills in parameters, runs its modifiers and then the table's hook before
 * writing the text. Faulty content must produce a single error line and add no terms.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/localization/TextFormat.h"
#include "engine/ui/Text.h"
#include "support/ContentChecks.h"

namespace {

using Engine::Localization;
using Engine::LogCapture;
using Engine::LogLevel;
using nlohmann::json;

// Builds the table most tests start from. English is listed first, which makes it both the
// starting language and the fallback. OnlyEnglish lacks a Chinese text and Empty has a blank one,
// so both ways of missing a translation are covered.
Localization Words() {
    Localization loc;
    const json j = json::parse(R"({
        "languages": ["English", "Chinese"],
        "terms": [
            {"term": "Play", "English": "Play", "Chinese": "开始"},
            {"term": "Yes", "English": "Yes", "Chinese": "是"},
            {"term": "Level", "English": "Level {0} of {1}", "Chinese": "第{0}关，共{1}关"},
            {"term": "OnlyEnglish", "English": "Only in English"},
            {"term": "Empty", "English": "Nothing", "Chinese": ""}
        ]})");
    Engine::ContentErrors errors;
    EXPECT_TRUE(loc.LoadJson(Engine::JsonReader(j, "test.json"), errors)) << errors.Text();
    return loc;
}

TEST(LocalizationTest, LooksUpTheCurrentLanguageThenFallsBack) {
    Localization loc = Words();
    EXPECT_EQ(loc.currentLanguage(), "English");
    EXPECT_EQ(loc.Get("Play"), "Play");
    ASSERT_TRUE(loc.SetLanguage("Chinese"));
    EXPECT_EQ(loc.Get("Play"), "开始");

    LogCapture log;
    // A missing or empty translation shows the first language; a missing term shows itself.
    EXPECT_EQ(loc.Get("OnlyEnglish"), "Only in English");
    EXPECT_EQ(loc.Get("Empty"), "Nothing");
    EXPECT_EQ(loc.Get("No Such Term"), "No Such Term");
    // One warning for each of the three lookups above; the ten repeats in the loop below must add
    // none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    // Each only once, however often it is asked for.
    for (int i = 0; i < 5; ++i) {
        loc.Get("No Such Term");
        loc.Get("OnlyEnglish");
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains("No Such Term"));
}

TEST(LocalizationTest, LanguageChangesAreCheckedAndHeard) {
    Localization loc = Words();
    int heard = 0;
    // The returned id is what removes the listener again further down.
    int id = loc.AddLanguageListener([&] { ++heard; });
    LogCapture log;
    // An unknown language is refused: the current one stays, a warning names it and the listener
    // is not called.
    EXPECT_FALSE(loc.SetLanguage("Klingon"));
    EXPECT_EQ(loc.currentLanguage(), "English");
    EXPECT_TRUE(log.Contains("Klingon"));
    EXPECT_TRUE(loc.SetLanguage("English"));  // already: nothing to tell
    EXPECT_EQ(heard, 0);
    loc.SetLanguage("Chinese");
    EXPECT_EQ(heard, 1);
    loc.RemoveLanguageListener(id);
    loc.SetLanguage("English");
    EXPECT_EQ(heard, 1);
}

TEST(LocalizationTest, EditHookChangesWhatIsShown) {
    Localization loc = Words();
    std::vector<std::string> seen;
    // The hook edits the text in place and is also told the term. Only Translate runs it, so seen
    // ends up with one entry although Yes is asked for twice.
    loc.SetTextEditHook([&](std::string& text, const std::string& term) {
        seen.push_back(term);
        // The cast to unsigned char matters because toupper is undefined for negative values,
        // which bytes of UTF-8 text can be.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    EXPECT_EQ(loc.Translate("Yes"), "YES");
    EXPECT_EQ(loc.Get("Yes"), "Yes");  // the raw text is untouched
    EXPECT_EQ(seen, std::vector<std::string>{"Yes"});
}

TEST(LocalizationTest, TermsKeepTheirOrderAndCanBeFoundByPrefix) {
    Localization loc;
    loc.SetText("Tip2", "English", "b");
    loc.SetText("Tip1", "English", "a");
    loc.SetText("Other", "English", "c");
    loc.SetText("Tip3", "English", "d");
    // The order is that of insertion, not the alphabet: Tip2 was set before Tip1.
    EXPECT_EQ(loc.TermsWithPrefix("Tip"), (std::vector<std::string>{"Tip2", "Tip1", "Tip3"}));
    loc.RemoveTerm("Tip1");
    EXPECT_FALSE(loc.HasTerm("Tip1"));
    // Removing a term from the middle must leave the others in their order.
    EXPECT_EQ(loc.terms(), (std::vector<std::string>{"Tip2", "Other", "Tip3"}));
}

struct BadFile {
    const char* what;
    const char* text;
    const char* message;  // part of the error
};

class LocalizationContentTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(LocalizationContentTest, ABadFileNamesThePathAndAddsNothing) {
    const BadFile& c = GetParam();
    SCOPED_TRACE(c.what);
    Localization loc;
    const json j = json::parse(c.text);
    Engine::ContentErrors errors;
    EXPECT_FALSE(loc.LoadJson(Engine::JsonReader(j, "content/localization/bad.json"), errors));
    EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {"content/localization/bad.json", c.message}));
    // Loading is all or nothing: in the case with a number as text, term A is valid and comes
    // before the faulty B, yet it must not be kept.
    EXPECT_TRUE(loc.terms().empty());
}

// The number in each path counts terms from 0, so /terms/1/English is the second term. A misspelt
// language is caught against the declared list; the second case has no list, and its English
// column is accepted without one.
INSTANTIATE_TEST_SUITE_P(
    Files, LocalizationContentTest,
    ::testing::Values(BadFile{"no terms", R"({"languages": ["English"]})", "/terms"},
                      BadFile{"text not a string",
                              R"({"terms": [{"term": "A", "English": "a"}, {"term": "B", "English": 5}]})",
                              "/terms/1/English"},
                      BadFile{"no term name", R"({"terms": [{"English": "a"}]})", "/terms/0/term"},
                      BadFile{"undeclared language",
                              R"({"languages": ["English", "Chinese"], "terms": [{"term": "A", "Chinece": "a"}]})",
                              "/terms/0/Chinece"},
                      BadFile{"not an object", R"([1, 2])", "expected"}));

TEST(LocalizationTest, LoadsTheObjectFormAndFilesFromTheContentFolder) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("torvella_loc_" + std::to_string(::getpid()));
    fs::create_directories(root / "localization");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(root / "localization" / "menu.json")
        << R"({"terms": {"Quit Torvella": {"English": "Quit Torvella?", "Chinese": "退出？"}}})";
    std::ofstream(root / "localization" / "broken.json") << "{ not json";
    // Lies beside the folder that is loaded, so its term must not turn up.
    std::ofstream(root / "other.json") << R"({"terms": {"Elsewhere": {"English": "x"}}})";
    // The content root is shared by the whole process and has to be put back for later tests.
    fs::path oldRoot = Engine::Content::Root();
    Engine::Content::SetRoot(root);
    Localization loc;
    Engine::ContentErrors errors;
    // EXPECT and not ASSERT: a failure here must not skip restoring the root and removing the
    // folder. The unreadable file adds an error and does not stop the good one from loading.
    EXPECT_EQ(loc.LoadFolder("localization", errors), 1);
    Engine::Content::SetRoot(oldRoot);
    fs::remove_all(root);
    // The error names the file by its place under content, not by the temporary folder's real
    // path.
    EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {"content/localization/broken.json"}));
    EXPECT_FALSE(loc.HasTerm("Elsewhere"));
    // No language list was loaded, so Chinese is known only from its use in the term.
    loc.SetLanguage("Chinese");
    EXPECT_EQ(loc.Get("Quit Torvella"), "退出？");
}

struct FormatCase {
    const char* pattern;
    std::vector<std::string> args;
    const char* expect;
};

class TextFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextFormatTest, FillsNumberedPlaceholders) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(Engine::TextFormat::Format(c.pattern, c.args), c.expect);
}

// A doubled brace stands for a literal one, so {{0}} becomes {0}. A number without an argument, or
// braces around anything else, stays as written.
INSTANTIATE_TEST_SUITE_P(
    Patterns, TextFormatTest,
    ::testing::Values(FormatCase{"Level {0} of {1}", {"3", "12"}, "Level 3 of 12"},
                      FormatCase{"{1}{0}{1}", {"a", "b"}, "bab"}, FormatCase{"{{0}} is {0}", {"x"}, "{0} is x"},
                      FormatCase{"no args {0}", {}, "no args {0}"}, FormatCase{"{5} stays", {"a"}, "{5} stays"},
                      FormatCase{"{x} {-1} { } {", {"a"}, "{x} {-1} { } {"}, FormatCase{"第{0}关", {"7"}, "第7关"}));

TEST(TextFormatTest, ConvertsNumbersAndReplacesMarkers) {
    EXPECT_EQ(Engine::TextFormat::Format("{0}/{1} {2}", 7, 12, 0.5), "7/12 0.5");
    EXPECT_EQ(Engine::TextFormat::ReplaceAll("Reach [value] in [value] runs", "[value]", "50"), "Reach 50 in 50 runs");
    // An empty marker leaves the text alone; it would otherwise match at every position.
    EXPECT_EQ(Engine::TextFormat::ReplaceAll("abc", "", "x"), "abc");
}

TEST(LocalizedTextTest, FollowsTheTermTheLanguageAndItsModifiers) {
    Localization loc = Words();
    Engine::Scene scene;
    Engine::GameObject* o = scene.CreateObject("Title");
    auto* text = o->AddComponent<Engine::Text>();
    auto* lt = o->AddComponent<Engine::LocalizedText>();
    lt->SetSource(&loc);
    lt->SetTerm("Level");
    lt->SetParameters({"3", "12"});
    // The text is already up to date without a call to Refresh, as the setters update it
    // themselves.
    EXPECT_EQ(text->text(), "Level 3 of 12");
    loc.SetLanguage("Chinese");
    EXPECT_EQ(text->text(), "第3关，共12关");

    // Modifiers run on the translation, then the facility's hook.
    lt->AddModifier([](std::string& s) { s += "!"; });
    loc.SetTextEditHook([](std::string& s, const std::string&) { s = "[" + s + "]"; });
    lt->Refresh();
    // The "!" is inside the brackets, which shows that the modifier ran before the hook.
    EXPECT_EQ(text->text(), "[第3关，共12关!]");

    // While disabled it does not follow the language; enabling catches up.
    lt->SetEnabled(false);
    loc.SetLanguage("English");
    EXPECT_EQ(text->text(), "[第3关，共12关!]");
    lt->SetEnabled(true);
    EXPECT_EQ(text->text(), "[Level 3 of 12!]");

    // Destroyed, it stops listening: later changes reach nothing freed.
    scene.Destroy(o);
    scene.DestroyPending();
    loc.SetLanguage("Chinese");
    loc.SetLanguage("English");
}

TEST(LocalizedTextTest, ModifiersShapeWhatIsShownEvenForAFallback) {
    Localization loc;
    loc.SetText("Blank", "English", "");
    loc.SetText("Blank", "Chinese", "");
    // Declared after loc, so the scene and its listening components go first and can still reach
    // the table.
    Engine::Scene scene;
    Engine::GameObject* o = scene.CreateObject("Label");
    auto* text = o->AddComponent<Engine::Text>();
    auto* lt = o->AddComponent<Engine::LocalizedText>();
    lt->SetSource(&loc);
    int calls = 0;
    lt->AddModifier([&](std::string& s) {
        ++calls;
        s = "changed";
    });
    loc.SetText("Real", "English", "Real text");
    lt->SetTerm("Real");
    EXPECT_EQ(text->text(), "changed");
    // The setters above have already run the modifier, so the count starts afresh for the next
    // term.
    calls = 0;
    // Empty texts fall back to the term itself, so there is still something to modify.
    lt->SetTerm("Blank");
    EXPECT_EQ(text->text(), "changed");
    EXPECT_EQ(calls, 1);
    // Without a Text on the object: one warning, no crash.
    Engine::GameObject* bare = scene.CreateObject("Bare");
    // Capturing starts only now, which keeps any warning from the Blank lookup out of the count.
    LogCapture log;
    auto* orphan = bare->AddComponent<Engine::LocalizedText>("Real");
    orphan->SetSource(&loc);
    orphan->Refresh();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
