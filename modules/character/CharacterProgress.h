#pragma once
#include "framework/progress/ProgressItem.h"

namespace Zentrova::Module::Character {

// The catalogue on the progress screen: non-default characters unlocked out of the
// non-default characters there are. Enabled and sorted as the catalogue says.
class CharacterProgress : public Framework::Progress::ProgressItem {
public:
    CharacterProgress() { ID = "Character"; }
    std::string GetName() const override { return "Character"; }
    std::string GetProgressName() const { return "Character"; }
    Framework::Progress::ProgressFraction GetProgress() const override;

protected:
    void OnStart() override;
};

}  // namespace Zentrova::Module::Character
