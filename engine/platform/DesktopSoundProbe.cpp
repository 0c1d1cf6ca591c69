/*
 * Guesses from environment variables and the file system alone whether sound could play, so no
 * audio library is started; the first sign found ends the search.
 */
#include "engine/platform/DesktopSoundProbe.h"

#include <cstdlib>
#include <filesystem>

namespace Engine {

bool DesktopSoundOutputLikely() {
    // Being set is enough: a variable with an empty value counts too.
    if (std::getenv("ALSOFT_DRIVERS") || std::getenv("ALSOFT_CONF") || std::getenv("PULSE_SERVER")) return true;
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        std::filesystem::path dir(runtime);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    if (std::filesystem::exists("/dev/dsp", ec)) return true;
    for (auto it = std::filesystem::directory_iterator("/dev/snd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind("pcmC", 0) == 0) return true;
    return false;
}

}  // namespace Engine
