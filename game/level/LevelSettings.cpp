#include "game/level/LevelSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "game/themes/Theme.h"

namespace Zentrova::Torvella::Level {

namespace {

using GameMode = Gameplay::GameMode;

constexpr std::pair<std::string_view, GameMode> kModes[] = {{"Standard", GameMode::Standard},
                                                            {"SlowMotion", GameMode::SlowMotion},
                                                            {"HighSpeed", GameMode::HighSpeed},
                                                            {"PerfectJumps", GameMode::PerfectJumps},
                                                            {"Fireball", GameMode::Fireball}};

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

float TimeScale(const Engine::JsonReader& r, std::string_view key, float def) {
    float v = r.Float(key, def);
    // A scale of 0 would stop the clock (and the physics step with it).
    if (!(v > 0.0f) || !std::isfinite(v)) r.Fail(key, "a time scale above 0", std::to_string(v));
    return v;
}

LevelCategory ReadCategory(const Engine::JsonReader& r) {
    if (!r.json().is_object()) r.FailHere("a level category object");
    for (const auto& [key, value] : r.Members())
        if (key != "Name" && key != "ID" && key != "Mode" && key != "Theme" && key != "Levels")
            r.Fail(key, "one of the fields Name, ID, Mode, Theme, Levels", "\"" + key + "\"");
    LevelCategory c;
    c.Name = r.String("Name");
    if (c.Name.empty()) r.Fail("Name", "a category name", "an empty text");
    c.ID = r.Int("ID");
    const nlohmann::json& mode = r.json().contains("Mode") ? r.json()["Mode"] : nlohmann::json();
    std::optional<GameMode> parsed;
    if (mode.is_string()) parsed = LevelSettings::ParseMode(mode.get<std::string>());
    if (mode.is_number_integer() && mode.get<int>() >= 0 && mode.get<int>() <= 4)
        parsed = static_cast<GameMode>(mode.get<int>());
    if (!parsed)
        r.Fail("Mode", "one of Standard, SlowMotion, HighSpeed, PerfectJumps, Fireball",
               Engine::JsonReader::Describe(mode));
    c.Mode = *parsed;
    if (r.Has("Theme") && !r.json()["Theme"].is_null()) c.Theme = Themes::Theme::Load(r.String("Theme"));

    std::vector<Engine::JsonReader> levels = r.Array("Levels");
    if (levels.empty()) r.Fail("Levels", "at least one level", "an empty list");
    bool flagsIgnored = false;
    for (size_t i = 0; i < levels.size(); ++i) {
        auto level = std::make_shared<LevelData>(LevelData::FromJson(levels[i], c.Name + " " + std::to_string(i + 1)));
        flagsIgnored =
            flagsIgnored || (c.Mode != GameMode::Fireball && level->GetHeight(true) != level->GetHeight(false));
        c.Levels.push_back(std::move(level));
    }
    if (flagsIgnored)
        Engine::Log::Warning(r.file() + ": category \"" + c.Name +
                             "\" marks fireballs, but only Fireball mode builds them: they play as plain blocks");
    return c;
}

}  // namespace

std::string_view LevelSettings::ModeName(GameMode mode) {
    for (const auto& [name, value] : kModes)
        if (value == mode) return name;
    return "Standard";
}

std::optional<Gameplay::GameMode> LevelSettings::ParseMode(std::string_view name) {
    for (const auto& [n, value] : kModes)
        if (n == name) return value;
    return std::nullopt;
}

std::optional<int> LevelSettings::FindCategory(std::string_view name) const {
    for (size_t i = 0; i < LevelCategories.size(); ++i)
        if (SameName(LevelCategories[i].Name, name)) return static_cast<int>(i);
    return std::nullopt;
}

std::shared_ptr<LevelSettings> LevelSettings::FromJson(const Engine::JsonReader& r) {
    if (!r.json().is_object()) r.FailHere("the level settings object");
    for (const auto& [key, value] : r.Members())
        if (key != "LevelCategories" && key != "slowTimeScale" && key != "fastTimeScale" && key != "fireball" &&
            key != "fireParticles" && key != "templates")
            r.Fail(key,
                   "one of the fields LevelCategories, slowTimeScale, fastTimeScale, fireball, fireParticles, "
                   "templates",
                   "\"" + key + "\"");
    auto s = std::make_shared<LevelSettings>();
    s->slowTimeScale = TimeScale(r, "slowTimeScale", s->slowTimeScale);
    s->fastTimeScale = TimeScale(r, "fastTimeScale", s->fastTimeScale);
    s->fireball = r.String("fireball", "");
    s->fireParticles = r.String("fireParticles", "");
    s->templates = r.String("templates", "");
    for (const Engine::JsonReader& entry : r.Array("LevelCategories")) {
        LevelCategory c;
        if (entry.json().is_string()) {
            const std::string file = entry.AsString();
            nlohmann::json j = Engine::Content::Load(file);
            c = ReadCategory(Engine::JsonReader(j, "content/" + file));
        } else {
            c = ReadCategory(entry);
        }
        // The command line and the menus find a category by its name.
        if (s->FindCategory(c.Name)) entry.FailHere("a category name not used before (\"" + c.Name + "\" is)");
        s->LevelCategories.push_back(std::move(c));
    }
    return s;
}

std::shared_ptr<LevelSettings> LevelSettings::Load(const std::string& relative) {
    nlohmann::json j = Engine::Content::Load(relative);
    return FromJson(Engine::JsonReader(j, "content/" + relative));
}

}  // namespace Zentrova::Torvella::Level
