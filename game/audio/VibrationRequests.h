#pragma once
#include <set>
#include <string>
#include <string_view>

#include "engine/platform/Haptics.h"

namespace Zentrova::Torvella::Audio {

// What gameplay and menus reach through Engine::Haptics::Vibrate(kind): the kind is
// read as a VibrationManager::VibrationType and handed to the manager, which decides
// whether it is felt. With no manager in the scene nothing is sent (a manager made on
// demand would start switched off anyway). An unknown kind is logged once.
class VibrationRequests : public Engine::Haptics {
public:
    void Request(std::string_view kind) override;

private:
    std::set<std::string, std::less<>> warned_;
};

}  // namespace Zentrova::Torvella::Audio
