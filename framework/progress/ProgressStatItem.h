#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Text;
}

namespace Zentrova::Framework::Progress {

// One statistic's value on the progress screen, with `Decimals` decimals and
// thousands separators ("1,234").
class ProgressStatItem : public Engine::Component {
public:
    int32_t StatID = 0;
    std::string StatName;
    int32_t Decimals = 0;
    Engine::Weak<Engine::Text> StatText;

    void UpdateMenu();
    // What UpdateMenu shows (an unknown or unset statistic reads 0).
    std::string Formatted() const;
};

}  // namespace Zentrova::Framework::Progress
