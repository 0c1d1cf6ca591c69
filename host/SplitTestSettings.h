#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class ContentErrors;
class JsonReader;
}  // namespace Engine

// The publisher's A/B tests as authored: the running ones, and those that have ended
// (still found by name so a reaction bound to one keeps working). Shared read-only by
// the manager and the components that run reactions.
class SplitTestSettings {
public:
    class SplitTest {
    public:
        SplitTest() = default;
        // As the editor makes one: the groups given have reactions; every test also
        // offers "Split Test" and "Control".
        SplitTest(std::string name, std::vector<std::string> options);

        std::string name;
        std::vector<std::string> options;
        std::vector<std::string> eventOptions;
        // 0: each player's stored group decides; a positive value forces one group on
        // every player.
        int setGroup = 0;
        bool expanded = true;

        void AddEvent(const std::string& option);
        void RemoveEvent(const std::string& option);
        const std::vector<std::string>& GetEventOptions() const { return eventOptions; }
    };

    std::string name = "SplitTestSettings";
    float percentagePerGroup = 5;
    std::vector<SplitTest> splitTests;
    std::vector<SplitTest> finishedSplitTests;

    // The first running test of that name, else the first finished one, else null.
    const SplitTest* GetSplitTestByName(std::string_view testName) const;

    // {"percentagePerGroup": 5,
    //  "splitTests": [{"name": "LoadingScreen", "options": ["Shown", "Split Test", "Control"],
    //                  "eventOptions": ["Shown"], "setGroup": 0}],
    //  "finishedSplitTests": []}
    // "eventOptions" defaults to the options. Throws ContentError naming the file and path.
    static SplitTestSettings FromJson(const Engine::JsonReader& r);
    // content/<relative>; a missing or malformed file is a line in `errors` and gives no tests.
    static std::shared_ptr<const SplitTestSettings> LoadFile(const std::string& relative,
                                                             Engine::ContentErrors& errors);
};
