/*
 * Loads the level settings: time scales, effect and template names, and the categories with their
 * levels and themes. A category can be written in place or as a path to its own file, and both go
 * through the same field table. Errors collect in one shared list, so a single load can report
 * problems from several categories, and a category that adds an error is left out. The mode names
 * used in JSON and in the lookups come from one table.
 */
#include "game/level/LevelSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "game/themes/Theme.h"

namespace Zentrova::Torvella::Level {

namespace {

using GameMode = Gameplay::GameMode;

// Serves JSON reading, ModeName and ParseMode alike, so a new mode needs an entry here to be
// usable by name.
constexpr std::pair<std::string_view, GameMode> kModes[] = {{"Standard", GameMode::Standard},
                                                            {"SlowMotion", GameMode::SlowMotion},
                                                            {"HighSpeed", GameMode::HighSpeed},
                                                            {"PerfectJumps", GameMode::PerfectJumps},
                                                            {"Fireball", GameMode::Fireball}};

// Compares without regard to case, so "fireball" matches "Fireball". The size test comes first
// because std::equal reads as many characters from b as a has. The casts matter too: std::tolower
// is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A scale of 0 would stop the clock (and the physics step with it).
const auto kTimeScale = Engine::Expect{"a time scale above 0", [](float v) { return v > 0.0f; }};

// Only Fireball mode builds fireballs; elsewhere a marked block plays as a plain one.
void WarnAboutIgnoredFireballs(const LevelCategory& c, const std::string& file) {
    if (c.Mode == GameMode::Fireball) return;
    // The two heights differ exactly when a level holds a fireball. One warning per category is
    // enough, hence the return after the first such level.
    for (const auto& level : c.Levels)
        if (level->GetHeight(true) != level->GetHeight(false)) {
            Engine::Log::Warning(file + ": category \"" + c.Name +
                                 "\" marks fireballs, but only Fireball mode builds them: they play as plain blocks");
            return;
        }
}

// The levels of a category, named "<category> <n>" when they have no name of their own.
void ReadLevels(const Engine::JsonReader& v, LevelCategory& c, const Engine::FieldContext& ctx) {
    // Fallback names are built from c.Name, so the category's name must already be set when this
    // runs. Numbers follow the position in the list: if the second level is rejected, the third is
    // still called "<category> 3". The loop goes on after a bad level so that the errors of later
    // ones are reported as well.
    const std::vector<Engine::JsonReader> levels = v.Elements();
    if (levels.empty()) v.FailHere("at least one level");
    for (size_t i = 0; i < levels.size(); ++i)
        if (auto level = LevelData::FromJson(levels[i], c.Name + " " + std::to_string(i + 1), ctx.errors))
            c.Levels.push_back(std::make_shared<const LevelData>(std::move(*level)));
}

}  // namespace

}  // namespace Zentrova::Torvella::Level

namespace Zentrova::Torvella::Gameplay {
// Stands in GameMode's own namespace, where argument-dependent lookup can find it.
Engine::EnumNames<GameMode> FieldEnumNames(GameMode) {
    return {Level::kModes, true};
}
}  // namespace Zentrova::Torvella::Gameplay

namespace Zentrova::Torvella::Level {

const Engine::Fields<LevelCategory>& LevelCategory::AuthoredFields() {
    using C = LevelCategory;
    static const Engine::Fields<C> fields =
        Engine::Fields<C>()
            .Add("Name", &C::Name, Engine::Required(), Engine::NonEmpty())
            .Add("ID", &C::ID, Engine::Required())
            .Add("Mode", &C::Mode, Engine::Required())
            .Custom("Theme",
                    [](const Engine::JsonReader& v, C& c, const Engine::FieldContext& ctx) {
                        // An explicit null is accepted and leaves the category's theme as it was.
                        if (!v.json().is_null()) c.Theme = Themes::Theme::Load(v.AsString(), ctx.errors);
                    })
            .Custom("Levels", &ReadLevels, "a list of levels");
    return fields;
}

const Engine::Fields<LevelSettings>& LevelSettings::AuthoredFields() {
    using S = LevelSettings;
    static const Engine::Fields<S> fields =
        Engine::Fields<S>()
            .Add("slowTimeScale", &S::slowTimeScale, kTimeScale)
            .Add("fastTimeScale", &S::fastTimeScale, kTimeScale)
            .Add("fireball", &S::fireball)
            .Add("fireParticles", &S::fireParticles)
            .Add("templates", &S::templates)
            .Custom(
                "LevelCategories",
                [](const Engine::JsonReader& v, S& s, const Engine::FieldContext& ctx) {
                    for (const Engine::JsonReader& entry : v.Elements()) {
                        LevelCategory c;
                        // The error count is compared after reading: if it was 2 and is now 3,
                        // this category caused the new error and is skipped, while the loop moves
                        // on to the next.
                        const size_t before = ctx.errors.size();
                        // A category file's path, or the category itself.
                        if (entry.json().is_string()) {
                            const std::string file = entry.AsString();
                            // The reader is given the category file's name, so messages point
                            // there and not at the settings file that lists it.
                            if (std::optional<nlohmann::json> j = Engine::Content::LoadChecked(file, ctx.errors))
                                LevelCategory::AuthoredFields().Apply(
                                    Engine::JsonReader(*j, Engine::Content::Name(file)), c, ctx);
                        } else {
                            LevelCategory::AuthoredFields().Apply(entry, c, ctx);
                        }
                        if (ctx.errors.size() != before) continue;
                        // The command line and the menus find a category by its name.
                        if (s.FindCategory(c.Name)) {
                            ctx.errors.Add(entry.ErrorHere("a category name not used before (\"" + c.Name + "\" is)"));
                            continue;
                        }
                        // Has to come before the move below, which empties c.
                        WarnAboutIgnoredFireballs(c, entry.file());
                        s.LevelCategories.push_back(std::move(c));
                    }
                },
                "a list of level categories");
    return fields;
}

// A value outside the table reads as "Standard". The returned view points at a string literal, so
// it stays valid.
std::string_view LevelSettings::ModeName(GameMode mode) {
    for (const auto& [name, value] : kModes)
        if (value == mode) return name;
    return "Standard";
}

// Unlike category names, mode names must match in case: "standard" gives nothing.
std::optional<Gameplay::GameMode> LevelSettings::ParseMode(std::string_view name) {
    for (const auto& [n, value] : kModes)
        if (n == name) return value;
    return std::nullopt;
}

// Returns the first match. Index 0 is a valid result, so test whether the optional holds a value,
// not whether the number is zero.
std::optional<int> LevelSettings::FindCategory(std::string_view name) const {
    for (size_t i = 0; i < LevelCategories.size(); ++i)
        if (SameName(LevelCategories[i].Name, name)) return static_cast<int>(i);
    return std::nullopt;
}

// Null means the fields could not be applied; the reasons are in `errors`.
std::shared_ptr<LevelSettings> LevelSettings::FromJson(const Engine::JsonReader& r, Engine::ContentErrors& errors) {
    auto s = std::make_shared<LevelSettings>();
    if (!AuthoredFields().Apply(r, *s, errors)) return nullptr;
    return s;
}

// The parsed JSON lives in this function until FromJson has returned, so the reader can refer to
// it throughout. A file that cannot be loaded gives null.
std::shared_ptr<LevelSettings> LevelSettings::Load(const std::string& relative, Engine::ContentErrors& errors) {
    std::optional<nlohmann::json> j = Engine::Content::LoadChecked(relative, errors);
    return j ? FromJson(Engine::JsonReader(*j, Engine::Content::Name(relative)), errors) : nullptr;
}

}  // namespace Zentrova::Torvella::Level
