/*
 * Turns a textual vibration kind into the manager's enum and passes it on, dropping kinds that do
 * not parse.
 */
#include "game/audio/VibrationRequests.h"

#include "engine/core/Log.h"
#include "game/audio/VibrationManager.h"

namespace Zentrova::Torvella::Audio {

void VibrationRequests::Request(std::string_view kind) {
    const auto type = VibrationManager::ParseType(kind);
    if (!type) {
        // emplace reports true only when the kind was not yet in the set, so a repeated unknown
        // kind is dropped silently.
        if (warned_.emplace(kind).second)
            Engine::Log::Warning("Vibration: unknown kind '" + std::string(kind) + "'; nothing is sent");
        return;
    }
    if (VibrationManager::InstanceExists()) VibrationManager::Instance()->Vibrate(*type);
}

}  // namespace Zentrova::Torvella::Audio
