#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

class SplitTestSettings;

// Runs the reaction of the player's group in one split test: the group the settings
// force on everybody, else the group the publisher stored for the player, else the
// control reaction (entry 0 of `events`). Reactions are lists of calls, bound by the
// builder that made the component.
class SplitTestComponent : public Engine::Component {
public:
    using Callbacks = std::vector<std::function<void()>>;
    static constexpr std::string_view AbTestPropertyName = "AB Test";
    static constexpr std::string_view Finished = "Finished";
    static constexpr std::string_view Disabled = "Disabled";

    bool invokeOnStart = false;
    std::shared_ptr<const SplitTestSettings> settings;
    std::string testName;
    // Group names, parallel to `events`; entry 0 is the control group.
    std::vector<std::string> eventNames;
    std::vector<Callbacks> events;
    Callbacks finalEvent;

    void InvokeSplitTestEvents();
    void SetFinalEvent(Callbacks callbacks);
    // "Disabled", "Finished" and the running tests' names (for tools).
    std::vector<std::string> GetTestNames() const;
    // The options of the named test (running first, then finished); none for
    // "Disabled", "Finished" or a test the settings do not have.
    std::optional<std::vector<std::string>> GetTestOptions(const std::string& name) const;

protected:
    void Start() override;

private:
    // Runs events[index]; an entry that does not exist runs nothing and says so.
    void RunEvents(size_t index);
    void RunStoredGroup();
};
