#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace Zentrova::Framework::Progress {

// Done out of total.
struct ProgressFraction {
    int32_t Divident = 0;
    int32_t Divisor = 0;
};

// One tracked collection on the progress screen (the challenge chain, the
// characters). On its first frame it runs OnStart() (where a subclass sets Enabled and
// SortPriority) and then, when Enabled, registers with the progress manager.
class ProgressItem : public Engine::Component {
public:
    bool Enabled = true;
    int32_t SortPriority = 0;
    // The item's name and the localization term on its bar.
    std::string ID = "(Unnamed progress item)";

    virtual std::string GetName() const = 0;
    ProgressFraction Progress() const { return GetProgress(); }
    virtual ProgressFraction GetProgress() const = 0;

protected:
    virtual void OnStart() {}
    void Start() final;
};

}  // namespace Zentrova::Framework::Progress
