#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/gameplay/PlatformValues.h"

namespace Engine {
class GameObject;
}

namespace Zentrova::Torvella::Level {

// A saved tower: the names of its blocks in order and their timing records.
// The game keeps a list of them in the save file under "Levels".
class Level {
public:
    using TimingRecord = ::Zentrova::Torvella::Level::PlatformValues;

    std::vector<std::string> Order;
    std::vector<TimingRecord> PlatformValues;

    Level() = default;
    // Order holds the names of the first as many chunks as there are records.
    Level(std::vector<TimingRecord> records, std::span<Engine::GameObject* const> chunks);

    bool operator==(const Level&) const = default;

    // Stored form of one level: the Order list (a 32-bit little-endian count,
    // then each name as a 32-bit length and its bytes), then the PlatformValues
    // list (a count, then six floats per record). A list of levels is a count
    // followed by its levels.
    void AppendTo(std::string& out) const;
    static std::string WriteList(const std::vector<Level>& levels);
    // Reads what WriteList wrote. A truncated or damaged record (a count or a
    // length running past the end, bytes left over, a value that is not a
    // number) is logged as an error naming `source` and gives an empty list.
    static std::vector<Level> ReadList(std::string_view bytes, std::string_view source = "\"Levels\"");
};

}  // namespace Zentrova::Torvella::Level
