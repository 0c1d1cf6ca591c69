/*
 * Holds an ordered list of event arguments, fixed at construction, and hands out copies by
 * position.
 */
#pragma once
#include <optional>
#include <vector>

#include "framework/events/EventArg.h"

namespace Zentrova::Module::Challenge {

// The arguments of a model's direct notifications.
class ChallengeEventArgs {
public:
    ChallengeEventArgs() = default;
    explicit ChallengeEventArgs(std::vector<Framework::Events::EventArg> args) : args_(std::move(args)) {}

    const std::vector<Framework::Events::EventArg>& GetArgs() const { return args_; }
    // None past the end.
    std::optional<Framework::Events::EventArg> GetArg(int index) const {
        // With two arguments, indexes -1 and 2 both give none; the negative test must come before
        // the cast below, which would turn -1 into a huge index.
        if (index < 0 || index >= static_cast<int>(args_.size())) return std::nullopt;
        return args_[static_cast<size_t>(index)];
    }

private:
    std::vector<Framework::Events::EventArg> args_;
};

}  // namespace Zentrova::Module::Challenge
