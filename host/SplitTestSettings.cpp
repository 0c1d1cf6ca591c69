/*
 * Holds the authored tests and builds them from JSON. LoadFile reads the file and passes it to
 * FromJson, which reads both lists through Tests, with CheckKeys rejecting unknown fields at each
 * level. One bad field gives up the whole file, not just its test. The result is handed out as a
 * shared const object, so lookups can return plain pointers into its lists.
 */
#include "host/SplitTestSettings.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"

SplitTestSettings::SplitTest::SplitTest(std::string testName, std::vector<std::string> testOptions)
    : name(std::move(testName)), options(std::move(testOptions)) {
    // Copied before the two standard groups are added: {"Shown"} gives one event option but three
    // options.
    eventOptions = options;
    options.push_back("Split Test");
    options.push_back("Control");
}

// Appended after the standard groups, so existing positions stay put. Duplicates are not filtered.
void SplitTestSettings::SplitTest::AddEvent(const std::string& option) {
    eventOptions.push_back(option);
    options.push_back(option);
}

// Removes every equal entry from both lists. Later options move down, which matters to
// SplitTestManager, where setGroup is a position in options.
void SplitTestSettings::SplitTest::RemoveEvent(const std::string& option) {
    std::erase(eventOptions, option);
    std::erase(options, option);
}

// The pointer is into this object's lists: it is valid only while the settings live and the lists
// are not changed.
const SplitTestSettings::SplitTest* SplitTestSettings::GetSplitTestByName(std::string_view testName) const {
    for (const SplitTest& t : splitTests)
        if (t.name == testName) return &t;
    for (const SplitTest& t : finishedSplitTests)
        if (t.name == testName) return &t;
    return nullptr;
}

namespace {

// Stops a misspelt field from passing unnoticed as its default, such as a "setgroup" that would
// leave setGroup at 0.
void CheckKeys(const Engine::JsonReader& r, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : r.Members())
        if (std::find(known.begin(), known.end(), key) == known.end()) r.Fail(key, "no such field", "\"" + key + "\"");
}

std::vector<std::string> Strings(const Engine::JsonReader& r, std::string_view key) {
    std::vector<std::string> out;
    for (const Engine::JsonReader& e : r.Array(key)) out.push_back(e.AsString());
    return out;
}

std::vector<SplitTestSettings::SplitTest> Tests(const Engine::JsonReader& r, std::string_view key) {
    std::vector<SplitTestSettings::SplitTest> out;
    if (!r.Has(key)) return out;
    for (const Engine::JsonReader& e : r.Array(key)) {
        CheckKeys(e, {"name", "options", "eventOptions", "setGroup"});
        SplitTestSettings::SplitTest t;
        t.name = e.String("name");
        if (t.name.empty()) e.Fail("name", "a test name", "\"\"");
        t.options = Strings(e, "options");
        // Unlike the constructor, this adds no standard groups: the file has to list them itself,
        // and without "eventOptions" they count as event options too.
        t.eventOptions = e.Has("eventOptions") ? Strings(e, "eventOptions") : t.options;
        // Any whole number is accepted here: a forced group outside the options is the
        // reaction's to report when it runs (it falls back to the stored group).
        t.setGroup = e.Int("setGroup", 0);
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace

SplitTestSettings SplitTestSettings::FromJson(const Engine::JsonReader& r) {
    CheckKeys(r, {"name", "percentagePerGroup", "splitTests", "finishedSplitTests"});
    SplitTestSettings s;
    // The defaults are the member initialisers of s, so they are written down in one place.
    s.name = r.String("name", s.name);
    s.percentagePerGroup = r.Float("percentagePerGroup", s.percentagePerGroup);
    s.splitTests = Tests(r, "splitTests");
    s.finishedSplitTests = Tests(r, "finishedSplitTests");
    return s;
}

std::shared_ptr<const SplitTestSettings> SplitTestSettings::LoadFile(const std::string& relative,
                                                                     Engine::ContentErrors& errors) {
    try {
        nlohmann::json j = Engine::Content::Load(relative);
        return std::make_shared<const SplitTestSettings>(FromJson(Engine::JsonReader(j, "content/" + relative)));
    } catch (const Engine::ContentError& e) {
        // The caller still gets an object, not null, and can look tests up in it. Exceptions of
        // other types pass through.
        errors.Add(e.what());
        return std::make_shared<const SplitTestSettings>();
    }
}
