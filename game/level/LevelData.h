#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EnumNames.h"

namespace Engine {
class ContentErrors;
class JsonReader;
template <class T>
class Fields;
}  // namespace Engine

namespace Zentrova::Torvella::Level {

struct PresetPlatform;

// Which side a block swings in from: Left from the -1 side, Right from the +1 side.
enum class Direction { Left = 0, Right = 1 };
enum class PlatformProperty { Default = 0, Fireball = 1 };
// By name or by number.
Engine::EnumNames<Direction> FieldEnumNames(Direction);
Engine::EnumNames<PlatformProperty> FieldEnumNames(PlatformProperty);

// One authored block of a preset level.
struct PlatformData {
    float speed = 90;  // travel time is 180 / speed seconds
    // Seconds between the previous block's arrival and this one's; the first
    // entry's interval is not used.
    float interval = 0;
    Direction direction = Direction::Right;
    PlatformProperty property = PlatformProperty::Default;

    bool operator==(const PlatformData&) const = default;

    // {"speed", "interval", "direction", "property"}
    static const Engine::Fields<PlatformData>& AuthoredFields();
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

    static const Engine::Fields<LevelData>& AuthoredFields();
    // Reads {"name", "platforms": [{"speed", "interval", "direction", "property"}, ...]}.
    // Nothing when the level is unusable; each problem is a line in `errors`
    // naming the file, the path and the level: a speed must be above 0, an
    // interval (given for every block but the first) 0 or more, and the last
    // entry must be a block the figure can land on (never a fireball).
    static std::optional<LevelData> FromJson(const Engine::JsonReader& r, const std::string& fallbackName,
                                             Engine::ContentErrors& errors);
};

}  // namespace Zentrova::Torvella::Level
