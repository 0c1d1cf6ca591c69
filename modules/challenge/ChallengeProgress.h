#pragma once
#include <string>

#include "framework/progress/ProgressItem.h"

namespace Zentrova::Module::Challenge {

// The chain on the progress screen: challenges done out of all of them. Shown and
// sorted as the chain's settings say; off while challenges are.
class ChallengeProgress : public Framework::Progress::ProgressItem {
public:
    ChallengeProgress() { ID = "Challenge"; }
    std::string GetName() const override { return "Challenge"; }
    std::string GetProgressName() const { return "Challenge"; }
    Framework::Progress::ProgressFraction GetProgress() const override;

protected:
    void OnStart() override;
};

}  // namespace Zentrova::Module::Challenge
