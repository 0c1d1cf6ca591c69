// The "Levels" record of the save file: saved towers (block names and timing records).
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "game/level/Level.h"

using Zentrova::Torvella::Level::Level;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Fuzz::QuietLog(), true);
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<Level> levels = Level::ReadList(bytes);
    // A list that was read whole writes back to exactly the bytes it came from.
    if (!levels.empty() && Level::WriteList(levels) != bytes) Fuzz::Broken("a record read back writes differently");
    for (const Level& level : levels)
        for (const auto& record : level.PlatformValues) {
            if (!std::isfinite(record.TimeToTravel()) || !std::isfinite(record.DelayAfterLevelStart()))
                Fuzz::Broken("a timing record read with a value that is not a number");
            (void)record.TimeToReach();
            (void)record.ToString();
        }
    return 0;
}
