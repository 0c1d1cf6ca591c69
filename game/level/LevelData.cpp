#include "game/level/LevelData.h"

#include <cmath>

#include "engine/core/Content.h"
#include "game/gameplay/ChunksManager.h"

namespace Zentrova::Torvella::Level {

namespace {

void CheckKeys(const Engine::JsonReader& r, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : r.Members()) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || k == key;
        if (!ok) {
            std::string list;
            for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
            r.Fail(key, "one of the fields " + list, "\"" + key + "\"");
        }
    }
}

// An enumeration written by name or by its number.
template <class E>
E ReadEnum(const Engine::JsonReader& r, std::string_view key, std::initializer_list<std::pair<const char*, E>> names,
           E def) {
    if (!r.Has(key)) return def;
    const nlohmann::json& v = r.json()[std::string(key)];
    std::string list;
    for (const auto& [name, value] : names) {
        list += (list.empty() ? "" : " or ") + std::string(name);
        if (v.is_string() && v.get<std::string>() == name) return value;
        if (v.is_number_integer() && v.get<int>() == static_cast<int>(value)) return value;
    }
    r.Fail(key, list, Engine::JsonReader::Describe(v));
}

PlatformData ReadEntry(const Engine::JsonReader& e, bool first) {
    if (!e.json().is_object()) e.FailHere("a block entry {\"speed\", \"interval\", \"direction\", \"property\"}");
    CheckKeys(e, {"speed", "interval", "direction", "property"});
    PlatformData p;
    p.speed = e.Float("speed");
    if (!(p.speed > 0.0f) || !std::isfinite(p.speed)) e.Fail("speed", "a speed above 0", std::to_string(p.speed));
    // The first block has no block before it to wait for.
    if (!first && !e.Has("interval")) e.Fail("interval", "the seconds since the previous block's arrival", "nothing");
    p.interval = e.Float("interval", 0.0f);
    if (!(p.interval >= 0.0f) || !std::isfinite(p.interval))
        e.Fail("interval", "seconds of 0 or more", std::to_string(p.interval));
    if (!e.Has("direction")) e.Fail("direction", "Left or Right", "nothing");
    p.direction =
        ReadEnum<Direction>(e, "direction", {{"Left", Direction::Left}, {"Right", Direction::Right}}, Direction::Right);
    p.property = ReadEnum<PlatformProperty>(
        e, "property", {{"Default", PlatformProperty::Default}, {"Fireball", PlatformProperty::Fireball}},
        PlatformProperty::Default);
    return p;
}

}  // namespace

int LevelData::GetHeight(bool ignoreFlags) const {
    int n = 0;
    for (const PlatformData& p : platforms)
        if (!(ignoreFlags && p.property == PlatformProperty::Fireball)) ++n;
    return n;
}

std::vector<PresetPlatform> LevelData::ToPresetPlatforms() const {
    std::vector<PresetPlatform> out;
    out.reserve(platforms.size());
    for (const PlatformData& p : platforms)
        out.push_back(
            {p.speed, p.interval, p.direction == Direction::Right ? 1 : -1, p.property == PlatformProperty::Fireball});
    return out;
}

LevelData LevelData::FromJson(const Engine::JsonReader& r, const std::string& fallbackName) {
    LevelData level;
    level.name = fallbackName;
    try {
        if (!r.json().is_object()) r.FailHere("a level {\"name\", \"platforms\": [...]}");
        CheckKeys(r, {"name", "platforms"});
        level.name = r.String("name", fallbackName);
        std::vector<Engine::JsonReader> entries = r.Array("platforms");
        if (entries.empty()) r.Fail("platforms", "at least one block", "an empty list");
        for (size_t i = 0; i < entries.size(); ++i) level.platforms.push_back(ReadEntry(entries[i], i == 0));
        // The run is complete on landing on the last entry: a fireball there
        // could never be landed on, and the level could never be finished.
        if (level.platforms.back().property == PlatformProperty::Fireball)
            entries.back().Fail("property", "a block to land on as the last entry", "a fireball");
    } catch (const Engine::ContentError& e) {
        throw Engine::ContentError(std::string(e.what()) + " (level \"" + level.name + "\")");
    }
    return level;
}

}  // namespace Zentrova::Torvella::Level
