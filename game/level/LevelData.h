#pragma once
#include <string>
#include <vector>

namespace Engine {
class JsonReader;
}

namespace Zentrova::Torvella::Level {

struct PresetPlatform;

// Which side a block swings in from: Left from the -1 side, Right from the +1 side.
enum class Direction { Left = 0, Right = 1 };
enum class PlatformProperty { Default = 0, Fireball = 1 };

// One authored block of a preset level.
struct PlatformData {
    float speed = 90;  // travel time is 180 / speed seconds
    // Seconds between the previous block's arrival and this one's; the first
    // entry's interval is not used.
    float interval = 0;
    Direction direction = Direction::Right;
    PlatformProperty property = PlatformProperty::Default;

    bool operator==(const PlatformData&) const = default;
};

// An authored preset level: its blocks, lowest first.
class LevelData {
public:
    // Shown in logs and errors ("Fireball 4").
    std::string name;
    std::vector<PlatformData> platforms;

    // Entries in the level; fireballs take no place in the stack, so with
    // ignoreFlags they are not counted.
    int GetHeight(bool ignoreFlags) const;
    // The blocks as the spawner builds them.
    std::vector<PresetPlatform> ToPresetPlatforms() const;

    // Reads {"name", "platforms": [{"speed", "interval", "direction", "property"}, ...]}.
    // Throws Engine::ContentError naming the file, the path and the level: a
    // speed must be above 0, an interval 0 or more, and the last entry must be
    // a block the figure can land on (never a fireball).
    static LevelData FromJson(const Engine::JsonReader& r, const std::string& fallbackName);
};

}  // namespace Zentrova::Torvella::Level
