/*
 * Turns a test name into one list of calls and runs it. InvokeSplitTestEvents handles the two
 * reserved names first, then a forced group, and leaves the rest to RunStoredGroup, which looks
 * the player's group up in the store. Both group paths end in RunEvents, which guards the index.
 * Everything runs synchronously, so a caller such as PreloadController::Boot can check the effect
 * as soon as the call returns.
 */
#include "host/SplitTestComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "host/SplitTestSettings.h"

namespace {
void Run(const SplitTestComponent::Callbacks& callbacks) {
    // A copy: a reaction may replace the component's lists while they run.
    const SplitTestComponent::Callbacks calls = callbacks;
    for (const auto& call : calls)
        if (call) call();
}
}  // namespace

void SplitTestComponent::Start() {
    if (invokeOnStart) InvokeSplitTestEvents();
}

void SplitTestComponent::InvokeSplitTestEvents() {
    // testName doubles as a switch: the two reserved names are compared before the settings are
    // consulted.
    if (testName == Finished) {
        Run(finalEvent);
        return;
    }
    if (testName == Disabled) {
        Engine::Log::Info("SplitTest: test disabled on " + gameObject().name() + ", nothing runs");
        return;
    }
    Engine::Log::Info("SplitTest: Starting CallFunction, for test:" + testName +
                      " settings:" + (settings ? settings->name : std::string("none")));
    const SplitTestSettings::SplitTest* test = settings ? settings->GetSplitTestByName(testName) : nullptr;
    // An unknown test does not fall back to the control reaction; nothing is called at all.
    if (!test) {
        Engine::Log::Warning("SplitTest: the settings have no test " + testName + ", nothing runs");
        return;
    }
    // The forced group counts from 1 here, as 0 means not forced. With three reactions, 1 runs
    // events[0] and 3 runs events[2]; 4 or a negative number gets the warning and the stored
    // group.
    const int g = test->setGroup;
    if (g > 0 && static_cast<size_t>(g) <= events.size()) {
        Engine::Log::Info("SplitTest: Calling function, option set in settings, group:" + std::to_string(g - 1));
        RunEvents(static_cast<size_t>(g - 1));
        return;
    }
    if (g != 0)
        Engine::Log::Warning("SplitTest: " + testName + " forces group " + std::to_string(g) + " but has " +
                             std::to_string(events.size()) + " reactions; using the stored group");
    RunStoredGroup();
}

void SplitTestComponent::RunStoredGroup() {
    const std::string group =
        Engine::Storage::Current().Settings().GetString(std::string(AbTestPropertyName) + " " + testName);
    if (group.empty()) {
        Engine::Log::Info("SplitTest: Calling function, Player not in test group, calling control function: 0");
        RunEvents(0);
        return;
    }
    Engine::Log::Info("SplitTest: Calling function, Player in test group, calling function of group:" + group);
    auto it = std::find(eventNames.begin(), eventNames.end(), group);
    // For an unknown group the index equals eventNames.size(). With two names and three reactions
    // that is 2, which passes the size test, so the comparison with end() is needed as well.
    const size_t index = static_cast<size_t>(it - eventNames.begin());
    if (it != eventNames.end() && index < events.size()) {
        RunEvents(index);
        return;
    }
    RunEvents(0);
    Engine::Log::Info("SplitTest: Saved group:" + group + " no longer in SplitTestSettings, using control function: 0");
}

void SplitTestComponent::RunEvents(size_t index) {
    if (index >= events.size()) {
        Engine::Log::Warning("SplitTest: " + testName + " has no reaction " + std::to_string(index) + " (" +
                             std::to_string(events.size()) + " given), nothing runs");
        return;
    }
    Run(events[index]);
}

// Replaces the test name, so later invocations run this list instead of a group's reaction.
// Nothing is run by the call itself.
void SplitTestComponent::SetFinalEvent(Callbacks callbacks) {
    finalEvent = std::move(callbacks);
    testName = Finished;
    Engine::Log::Info("Setting final event " + testName);
}

std::vector<std::string> SplitTestComponent::GetTestNames() const {
    std::vector<std::string> names{std::string(Disabled), std::string(Finished)};
    if (settings)
        for (const auto& t : settings->splitTests) names.push_back(t.name);
    return names;
}

std::optional<std::vector<std::string>> SplitTestComponent::GetTestOptions(const std::string& name) const {
    // No value means there is no such test to choose from; a test that exists without options
    // gives an empty list instead.
    if (name == Disabled || name == Finished || !settings) return std::nullopt;
    const SplitTestSettings::SplitTest* test = settings->GetSplitTestByName(name);
    if (!test) return std::nullopt;
    return test->options;
}
