/*
 * Reads authored levels from JSON, checks them and converts them for the spawner. The field tables
 * cover rules that concern a single value; FromJson adds the rules that depend on a block's
 * position in the list. Problems are gathered rather than stopping at the first, and a level with
 * any problem is not returned.
 */
#include "game/level/LevelData.h"

#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"
#include "game/gameplay/ChunksManager.h"

namespace Zentrova::Torvella::Level {

namespace {

constexpr std::pair<std::string_view, Direction> kDirections[] = {{"Left", Direction::Left},
                                                                  {"Right", Direction::Right}};
constexpr std::pair<std::string_view, PlatformProperty> kProperties[] = {{"Default", PlatformProperty::Default},
                                                                         {"Fireball", PlatformProperty::Fireball}};

}  // namespace

Engine::EnumNames<Direction> FieldEnumNames(Direction) {
    return {kDirections, true};
}

Engine::EnumNames<PlatformProperty> FieldEnumNames(PlatformProperty) {
    return {kProperties, true};
}

const Engine::Fields<PlatformData>& PlatformData::AuthoredFields() {
    using P = PlatformData;
    // Speed has to be above 0 because travel time is 180 / speed: 90 gives 2 seconds. Interval is
    // not marked required here, since the first block may omit it; FromJson demands it of the
    // others.
    static const Engine::Fields<P> fields = Engine::Fields<P>()
                                                .Add("speed", &P::speed, Engine::Required(), Engine::Above(0))
                                                .Add("interval", &P::interval, Engine::AtLeast(0))
                                                .Add("direction", &P::direction, Engine::Required())
                                                .Add("property", &P::property);
    return fields;
}

const Engine::Fields<LevelData>& LevelData::AuthoredFields() {
    static const Engine::Fields<LevelData> fields =
        Engine::Fields<LevelData>()
            .Add("name", &LevelData::name)
            .Add("platforms", &LevelData::platforms, Engine::Required(),
                 Engine::Expect{"at least one block", [](const std::vector<PlatformData>& p) { return !p.empty(); }});
    return fields;
}

// With five entries of which two are fireballs, this gives 5, or 3 with ignoreFlags.
int LevelData::GetHeight(bool ignoreFlags) const {
    int n = 0;
    for (const PlatformData& p : platforms)
        if (!(ignoreFlags && p.property == PlatformProperty::Fireball)) ++n;
    return n;
}

// Keeps the authored order, lowest block first, and turns the direction into a sign: Right is 1,
// Left is -1.
std::vector<PresetPlatform> LevelData::ToPresetPlatforms() const {
    std::vector<PresetPlatform> out;
    out.reserve(platforms.size());
    for (const PlatformData& p : platforms)
        out.push_back(
            {p.speed, p.interval, p.direction == Direction::Right ? 1 : -1, p.property == PlatformProperty::Fireball});
    return out;
}

std::optional<LevelData> LevelData::FromJson(const Engine::JsonReader& r, const std::string& fallbackName,
                                             Engine::ContentErrors& errors) {
    LevelData level;
    // Set before the fields are applied, so an authored name replaces it and a level without one
    // can still be named in errors.
    level.name = fallbackName;
    // A separate list tells this level's problems from those already in `errors`, which may come
    // from other levels.
    Engine::ContentErrors found;
    // Past this check the platforms list is known to hold at least one block, which the back()
    // calls below rely on.
    if (AuthoredFields().Apply(r, level, found)) {
        // The first block has no block before it to wait for; every other one says when it comes.
        const std::vector<Engine::JsonReader> entries = r.At("platforms").Elements();
        // Starts at 1 to skip the first block. An explicit interval of 0 passes; a missing one
        // does not, although both would leave the same value in the struct.
        for (size_t i = 1; i < entries.size(); ++i)
            if (!entries[i].Has("interval"))
                found.Add(entries[i].ErrorAt("interval", "the seconds since the previous block's arrival",
                                             "nothing (missing)"));
        // The run is complete on landing on the last entry: a fireball there
        // could never be landed on, and the level could never be finished.
        if (level.platforms.back().property == PlatformProperty::Fireball)
            found.Add(entries.back().At("property").ErrorHere("a block to land on as the last entry", "a fireball"));
    }
    // Adds the level's name to each line, as a path with an index alone is hard to find in a long
    // file.
    for (const std::string& line : found.lines()) errors.Add(line + " (level \"" + level.name + "\")");
    if (!found.empty()) return std::nullopt;
    return level;
}

}  // namespace Zentrova::Torvella::Level
