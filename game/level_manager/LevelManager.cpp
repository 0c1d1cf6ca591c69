/*
 * Runs the preset levels and remembers which of them are completed. Starting one records the
 * active category and level, gives the mode to the game manager and the blocks to the spawner,
 * applies the theme and then begins the run. The game start event finds those blocks in the
 * spawner and stops a Standard tower from growing; LateUpdate watches for the end of the run and
 * undoes the borrowed state. Completion flags sit in levelsComplete, indexed like the categories
 * in levelSettings, and have to be loaded before they can be read or stored. Starts are refused
 * unless the game is idle between runs.
 */
#include "game/level_manager/LevelManager.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/storage/Storage.h"
#include "engine/storage/Transaction.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/saving/SaveManager.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::LevelManager {

using Gameplay::GameManager;
using Gameplay::GameMode;
using Gameplay::GameplayLinks;
using Level::ChunksManager;
using Saving = Zentrova::Framework::Saving::SaveManager;

namespace {
// Indices count from 0 but log text counts from 1, so index 0 of SlowMotion reads "SlowMotion"
// level 1.
std::string Describe(const Level::LevelCategory& category, int level) {
    return "\"" + category.Name + "\" level " + std::to_string(level + 1);
}
}  // namespace

// The key holds positions, not names: category 1, level 4 gives Torvella_LevelComplete_1_4.
// Reordering categories or levels, or inserting one before others, therefore attaches stored flags
// to different levels.
std::string LevelManager::CompleteKey(int category, int level) {
    return "Torvella_LevelComplete_" + std::to_string(category) + "_" + std::to_string(level);
}

void LevelManager::Awake() {
    Engine::Provide<LevelManager>(*this, this);
    Engine::Provide<ILevels>(*this, this);
    Framework::Events::GameEventManager::Instance().Subscribe(
        EventNames::OnGameStart, Framework::Events::Handler::Of(this, &LevelManager::OnGameStart));
    // Lets OnDestroy skip the unsubscribe when Awake never ran.
    subscribed_ = true;
}

void LevelManager::OnDestroy() {
    // Only this object holds the saved endless number, so it is handed back before the object
    // goes; otherwise the game manager would keep the 0 set for a preset tower.
    RestoreEndlessTower();
    if (subscribed_)
        Framework::Events::GameEventManager::Instance().Unsubscribe(
            EventNames::OnGameStart, Framework::Events::Handler::Of(this, &LevelManager::OnGameStart));
    subscribed_ = false;
}

// Landed indices count from 1: with 10 entries in the spawner's order, index 10 means topped and 9
// does not. The empty check matters because a landed index of 0 would otherwise satisfy 0 >= 0
// with no tower built.
bool LevelManager::TowerTopped() {
    const GameManager* gm = GameManager::instance;
    if (gm && gm->clearedGame) return true;
    // The top is reached by landing on the last block: the spawner keeps both
    // until the next tower is built.
    const ChunksManager* spawner = ChunksManager::instance;
    return spawner && !spawner->order.empty() && spawner->LandedIndex() >= static_cast<int>(spawner->order.size());
}

// A mode other than Standard is enough to mean a preset level. Standard is shared with the endless
// game, so there the answer comes from the flag OnGameStart set for the current run.
bool LevelManager::PlayingPresetLevel() const {
    const GameManager* gm = GameManager::instance;
    return gm && (gm->gameMode != GameMode::Standard || standardPresetRun_);
}

void LevelManager::OnGameStart(const Framework::Events::GameEventArgs&) {
    // Every Standard run starts here, before its tower is built: a preset tower
    // is on its way when the spawner holds level data.
    GameManager* gm = GameManager::instance;
    // The spawner is chosen the same way as in StartGameWithLevelSettings, so the level data is
    // looked for where it was put.
    ChunksManager* spawner = gm && gm->chunksManager ? gm->chunksManager : ChunksManager::instance;
    standardPresetRun_ = spawner && spawner->levelData.has_value();
    // An endless run gives back a number still held from an earlier preset run, so its tower can
    // grow again.
    if (!standardPresetRun_ || !gm) {
        RestoreEndlessTower();
        return;
    }
    // The spawner grows a Standard tower while blocks ahead run short; a preset
    // tower that grew could never be topped.
    if (!endlessAhead_) endlessAhead_ = gm->endlessLevelNumber;
    // The number is saved only when none is held. If 5 was saved and a second preset run starts
    // before it is restored, the 0 written here is not mistaken for the original and 5 is kept.
    gm->endlessLevelNumber = 0;
}

// Does nothing when no number is held, so the several places that end a preset run can call it
// without checking. Clearing the saved value lets the next preset run capture whatever number is
// current then.
void LevelManager::RestoreEndlessTower() {
    if (!endlessAhead_) return;
    if (GameManager* gm = GameManager::instance) gm->endlessLevelNumber = *endlessAhead_;
    endlessAhead_.reset();
}

void LevelManager::Start() {
    if (!levelSettings) {
        Engine::Log::Warning("LevelManager has no level settings: there are no preset levels");
        levelSettings = std::make_shared<Level::LevelSettings>();
    }
    // Has to follow the fallback above, because the flag lists take their sizes from the settings.
    LoadLevelsCompleted();
    StartRoutine(StartWhenRunning());
}

Engine::Routine LevelManager::StartWhenRunning() {
    // One frame on, every manager has had its first frame (the game manager
    // has read the saved levels, the theme builder has placed the figure).
    co_await Engine::NextFrame{};
    LoadSavedLevels();
    // The request is looked at once, a frame after Start; without one the routine ends here.
    if (!pending_) co_return;
    // With menus the level starts from the menu that is up, as the menu's own start
    // does: once it is up, not under it.
    auto [category, level] = *pending_;
    // Offers the level to the menus once a frame until they accept it, for about 3 seconds of
    // unscaled time, so a changed time scale does not stretch the wait. With no menus the loop is
    // skipped, and if they never accept, the level is started directly below.
    for (float waited = 0; GameplayLinks::screens && waited < 3.0f; waited += time().unscaledDeltaTime()) {
        if (GameplayLinks::screens->StartLevel(category, level)) {
            pending_.reset();
            co_return;
        }
        co_await Engine::NextFrame{};
    }
    pending_.reset();
    StartLevel(category, level);
}

// Clearing first means a missing game manager or record leaves an empty list instead of the
// previous one.
void LevelManager::LoadSavedLevels() {
    GameManager* gm = GameManager::instance;
    levels.clear();
    if (gm && gm->levelsRecord) levels = Level::Level::ReadList(*gm->levelsRecord);
}

// Checks against the flag lists, not the settings, because those are what the callers index. Until
// LoadLevelsCompleted has filled them, no level is valid.
bool LevelManager::ValidLevel(int category, int level) const {
    return category >= 0 && category < static_cast<int>(levelsComplete.size()) && level >= 0 &&
           level < static_cast<int>(levelsComplete[static_cast<size_t>(category)].size());
}

void LevelManager::LoadLevelsCompleted() {
    // Sized to the levels as they are now, also when flags were read before
    // from another set of levels: a flag is never looked up past its list.
    const auto& categories = levelSettings ? levelSettings->LevelCategories : std::vector<Level::LevelCategory>{};
    // The conditional above mixes an existing vector with a temporary, so it yields a copy, which
    // the const reference keeps alive to the end of the function.
    levelsComplete.resize(categories.size());
    for (size_t c = 0; c < categories.size(); ++c) {
        // Resizing keeps the old inner lists, so each is reset to false at its new length before
        // the stored flags are read.
        levelsComplete[c].assign(categories[c].Levels.size(), false);
        for (size_t l = 0; l < categories[c].Levels.size(); ++l)
            levelsComplete[c][l] = Saving::Load<bool>(CompleteKey(static_cast<int>(c), static_cast<int>(l)));
    }
}

void LevelManager::SaveLevelsCompleted() {
    // The flags are written inside one transaction, committed after the last of them.
    Engine::Transaction group(Engine::Storage::Current().Db());
    for (size_t c = 0; c < levelsComplete.size(); ++c)
        for (size_t l = 0; l < levelsComplete[c].size(); ++l)
            Saving::Save(static_cast<bool>(levelsComplete[c][l]),
                         CompleteKey(static_cast<int>(c), static_cast<int>(l)));
    group.Commit();
}

// Updates the flag in memory and in storage together. The range check comes first, so a wrong
// index leaves no stray key behind; passing false stores an uncompleted flag.
void LevelManager::SaveLevelCompleted(int category, int level, bool status) {
    if (!ValidLevel(category, level)) {
        Engine::Log::Error("SaveLevelCompleted: there is no level " + std::to_string(level) + " in category " +
                           std::to_string(category) + "; nothing is stored");
        return;
    }
    levelsComplete[static_cast<size_t>(category)][static_cast<size_t>(level)] = status;
    Saving::Save(status, CompleteKey(category, level));
}

// A level that does not exist counts as not completed, and the short circuit keeps the lookup
// inside the lists.
bool LevelManager::GetLevelCompleted(int category, int level) const {
    return ValidLevel(category, level) && levelsComplete[static_cast<size_t>(category)][static_cast<size_t>(level)];
}

bool LevelManager::ActiveLevelCompletedBefore() const {
    return GetLevelCompleted(ActiveCategoryID, ActiveLevelID);
}

void LevelManager::ActiveLevelCompleted() {
    if (!ValidLevel(ActiveCategoryID, ActiveLevelID)) {
        Engine::Log::Error("A preset level was completed, but the active level (category " +
                           std::to_string(ActiveCategoryID) + ", level " + std::to_string(ActiveLevelID) +
                           ") does not exist; nothing is stored");
        return;
    }
    // The event goes out only for a first completion, which is why the flag is stored last in this
    // method. Storing it earlier would make this test fail every time, and
    // ActiveLevelCompletedBefore answers for the time before this run only until then.
    if (!GetLevelCompleted(ActiveCategoryID, ActiveLevelID))
        Framework::Events::GameEventManager::Instance().Notify(EventNames::OnLevelCompleted, {1});
    SendLevelCompletedAnalytics();
    if (GameManager* gm = GameManager::instance) gm->UpdateTimeScale(true);
    SaveLevelCompleted(ActiveCategoryID, ActiveLevelID, true);
}

int LevelManager::CategoryGetLevelCount(int category) const {
    if (!levelSettings || category < 0 || category >= static_cast<int>(levelSettings->LevelCategories.size())) return 0;
    return static_cast<int>(levelSettings->LevelCategories[static_cast<size_t>(category)].Levels.size());
}

// Counts from the loaded flags, while CategoryGetLevelCount counts from the settings; the two
// agree in size once LoadLevelsCompleted has run on the current settings.
int LevelManager::CategoryGetLevelCompletedCount(int category) const {
    if (category < 0 || category >= static_cast<int>(levelsComplete.size())) return 0;
    int n = 0;
    for (bool done : levelsComplete[static_cast<size_t>(category)]) n += done;
    return n;
}

bool LevelManager::CategoryGetComplete(int category) const {
    // A category that is not there is not complete.
    if (!levelSettings || category < 0 || category >= static_cast<int>(levelSettings->LevelCategories.size()))
        return false;
    // With 3 levels, 3 flags are needed. A category that exists but holds no levels counts as
    // complete, since 0 >= 0.
    return CategoryGetLevelCompletedCount(category) >= CategoryGetLevelCount(category);
}

int LevelManager::TotalGetLevelCount() const {
    int n = 0;
    if (levelSettings)
        for (size_t c = 0; c < levelSettings->LevelCategories.size(); ++c)
            n += CategoryGetLevelCount(static_cast<int>(c));
    return n;
}

int LevelManager::TotalGetLevelCompletedCount() const {
    int n = 0;
    for (size_t c = 0; c < levelsComplete.size(); ++c) n += CategoryGetLevelCompletedCount(static_cast<int>(c));
    return n;
}

// Finds the level by comparing pointers, not contents, so data that is not in the active
// category's own list logs nothing. The result is a log line.
void LevelManager::SendLevelCompletedAnalytics() {
    const auto& list = ActiveCategory.Levels;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == ActiveLevelData)
            Engine::Log::Info("Level completed: " + Describe(ActiveCategory, static_cast<int>(i)));
}

void LevelManager::SendLevelFailedAnalytics() {
    const auto& list = ActiveCategory.Levels;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == ActiveLevelData)
            Engine::Log::Info("Level failed: " + Describe(ActiveCategory, static_cast<int>(i)));
}

// Prepares a level but does not begin the run: StartLevel calls GameStartLevel afterwards. A game
// still idle at the next LateUpdate is taken as finished and goes through BackToIdle.
void LevelManager::StartGameWithLevelSettings(const Level::LevelCategory& category,
                                              std::shared_ptr<const Level::LevelData> data) {
    // Refused before anything is changed, so the previous active level stays as it was.
    if (!data || data->platforms.empty()) {
        Engine::Log::Error("Preset level of \"" + category.Name + "\" has no blocks; it is not started");
        return;
    }
    activeDataSet = true;
    // Back to the endless game's look once it is over, however soon that is.
    presetRunSeen_ = true;
    // The argument may be ActiveCategory itself, when the overload without arguments repeats a
    // level; the assignment then changes nothing.
    ActiveCategory = category;
    ActiveLevelData = data;
    // The completion flag is stored by the indices: keep them on the level
    // that is really played, wherever the caller found it.
    if (levelSettings)
        for (size_t c = 0; c < levelSettings->LevelCategories.size(); ++c) {
            const auto& list = levelSettings->LevelCategories[c].Levels;
            // Matches by pointer with no early exit: data listed in two places takes the last one,
            // and data listed nowhere leaves the indices as they were.
            for (size_t l = 0; l < list.size(); ++l)
                if (list[l] == data) {
                    ActiveCategoryID = static_cast<int>(c);
                    ActiveLevelID = static_cast<int>(l);
                }
        }
    GameManager* gm = GameManager::instance;
    if (gm) gm->gameMode = category.Mode;
    ChunksManager* spawner = gm && gm->chunksManager ? gm->chunksManager : ChunksManager::instance;
    // Has to be in place before the game start event, where OnGameStart reads it to tell a preset
    // Standard run from an endless one.
    if (spawner) spawner->levelData = data->ToPresetPlatforms();
    ApplyTheme(category.Theme);
}

// Repeats the level set up last; when there has been none, takes the first level of the first
// category.
void LevelManager::StartGameWithLevelSettings() {
    if (activeDataSet && ActiveLevelData) {
        StartGameWithLevelSettings(ActiveCategory, ActiveLevelData);
        return;
    }
    if (!levelSettings || levelSettings->LevelCategories.empty() || levelSettings->LevelCategories[0].Levels.empty()) {
        Engine::Log::Error("No preset level to start: the level settings hold no levels");
        return;
    }
    ActiveCategoryID = 0;
    ActiveLevelID = 0;
    const Level::LevelCategory& first = levelSettings->LevelCategories[0];
    StartGameWithLevelSettings(first, first.Levels[0]);
}

bool LevelManager::StartLevel(int category, int level) {
    if (!levelSettings || category < 0 || category >= static_cast<int>(levelSettings->LevelCategories.size()) ||
        level < 0 || level >= CategoryGetLevelCount(category)) {
        Engine::Log::Error("There is no preset level " + std::to_string(level) + " in category " +
                           std::to_string(category) + "; nothing is started");
        return false;
    }
    GameManager* gm = GameManager::instance;
    if (!gm) {
        Engine::Log::Error("A preset level needs the game manager; nothing is started");
        return false;
    }
    // Mode and spawner data are replaced below, which would mix two levels if a run were still
    // using them.
    if (gm->gameStarted || gm->phase() != GameManager::Phase::Idle) {
        Engine::Log::Warning("A preset level starts only between runs; nothing is started");
        return false;
    }
    // The menu the level was picked from gives way to the run.
    if (GameplayLinks::screens) GameplayLinks::screens->CloseMainMenu();
    const Level::LevelCategory& c = levelSettings->LevelCategories[static_cast<size_t>(category)];
    ActiveCategoryID = category;
    ActiveLevelID = level;
    StartGameWithLevelSettings(c, c.Levels[static_cast<size_t>(level)]);
    Engine::Log::Info("Starting preset level " + Describe(c, level));
    if (Gameplay::CameraFollow* camera = Gameplay::CameraFollow::instance)
        camera->StartAnimationFromCurrentPosition("toGameplay");
    // Comes last, as the run depends on the mode, blocks and theme set above.
    gm->GameStartLevel();
    return true;
}

bool LevelManager::ParseLevelOption(std::string_view option, int& category, int& level, std::string& error) const {
    return ParseLevelOption(levelSettings.get(), option, category, level, error);
}

// Takes the settings as an argument, so an option can be checked without a manager; null settings
// act as having no categories. The outputs category and level are written only on success, error
// only on failure.
bool LevelManager::ParseLevelOption(const Level::LevelSettings* settings, std::string_view option, int& category,
                                    int& level, std::string& error) {
    // Splitting at the last colon lets a category name contain colons: "A:B:3" gives the name
    // "A:B" and the number "3".
    const size_t colon = option.rfind(':');
    if (colon == std::string_view::npos) {
        error = "\"" + std::string(option) + "\" is not CATEGORY:LEVEL";
        return false;
    }
    const std::string_view name = option.substr(0, colon), number = option.substr(colon + 1);
    std::optional<int> found = settings ? settings->FindCategory(name) : std::nullopt;
    if (!found) {
        std::string known;
        if (settings)
            for (const auto& c : settings->LevelCategories) known += (known.empty() ? "" : ", ") + c.Name;
        error = "no level category \"" + std::string(name) + "\" (there are: " + (known.empty() ? "none" : known) + ")";
        return false;
    }
    const Level::LevelCategory& c = settings->LevelCategories[static_cast<size_t>(*found)];
    int n = 0;
    // from_chars stops at the first character that is not part of the number, so the end check
    // turns away "3x", and a number too large for int sets ec. Levels are typed from 1:
    // "SlowMotion:3" gives level index 2, while 0 and negative numbers are refused.
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    const int count = static_cast<int>(c.Levels.size());
    if (number.empty() || ec != std::errc() || end != number.data() + number.size() || n < 1 || n > count) {
        error = "\"" + std::string(number) + "\" is not a level of " + c.Name + " (its levels are 1 to " +
                std::to_string(count) + ")";
        return false;
    }
    category = *found;
    level = n - 1;
    return true;
}

// Only stores the request, and a later call replaces an earlier one. StartWhenRunning reads it one
// frame after Start, so it has to be set by then; the indices are checked when the level is
// started.
void LevelManager::StartLevelWhenRunning(int category, int level) {
    pending_ = std::make_pair(category, level);
}

// Without settings the scale is 1, which leaves time unchanged.
float LevelManager::SlowTimeScale() const {
    return levelSettings ? levelSettings->slowTimeScale : 1.0f;
}

float LevelManager::FastTimeScale() const {
    return levelSettings ? levelSettings->fastTimeScale : 1.0f;
}

std::string LevelManager::FireParticlesTemplate() const {
    return levelSettings ? levelSettings->fireParticles : std::string();
}

// Height of the level set up last, also after its run is over, as nothing here clears
// activeDataSet; 0 before the first one.
int LevelManager::ActiveLevelHeight() const {
    return activeDataSet && ActiveLevelData ? ActiveLevelData->GetHeight(true) : 0;
}

// Category index 1 named SlowMotion with level index 0 gives "SlowMotion:1". A category out of
// range shows its number instead, as in "7:1"; the level is not checked.
std::string LevelManager::LevelName(int category, int level) const {
    std::string name = std::to_string(category);
    if (levelSettings && category >= 0 && category < static_cast<int>(levelSettings->LevelCategories.size()))
        name = levelSettings->LevelCategories[static_cast<size_t>(category)].Name;
    return name + ":" + std::to_string(level + 1);
}

std::string LevelManager::FireballTemplate() const {
    return levelSettings ? levelSettings->fireball : std::string();
}

void LevelManager::ApplyTheme(const std::shared_ptr<Themes::Theme>& theme) {
    Themes::ThemeBuilder* builder = Themes::ThemeBuilder::instance.Get();
    // A category without a theme keeps the current look, and a theme already showing is not set
    // again.
    if (!theme || !builder || builder->currentTheme == theme) return;
    // Saved only at the first change: going from the player's theme A to B and then to C still
    // remembers A.
    if (!themeBeforeLevels_) themeBeforeLevels_ = builder->currentTheme;
    builder->setTheme(theme);
}

void LevelManager::LateUpdate() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (gm->gameStarted) {
        runSeen_ = true;
        // Latched while the run is on, so the answer no longer depends on the mode or the preset
        // flag once the run has ended.
        presetRunSeen_ = presetRunSeen_ || PlayingPresetLevel();
        return;
    }
    if (runSeen_) {
        // The run has just ended.
        runSeen_ = false;
        RestoreEndlessTower();
    }
    // The endless number returns as soon as the run stops, but time and theme wait until the game
    // is idle again, so the end-of-run phases keep the level's look.
    if (presetRunSeen_ && gm->phase() == GameManager::Phase::Idle) {
        presetRunSeen_ = false;
        BackToIdle();
    }
}

void LevelManager::BackToIdle() {
    // A finished or left level is back in normal time. The level select it returns to
    // (the end-of-run chain opens it) shows its page's theme, the main menu the player's
    // own; with no menus at all the player's theme comes back here.
    if (GameManager* gm = GameManager::instance) gm->UpdateTimeScale(true);
    Themes::ThemeBuilder* builder = Themes::ThemeBuilder::instance.Get();
    if (!GameplayLinks::screens && builder && themeBeforeLevels_) builder->setTheme(themeBeforeLevels_);
    // Cleared even when menus are present and the theme was not put back here, so the next preset
    // level remembers the theme showing at that time.
    themeBeforeLevels_.reset();
}

}  // namespace Zentrova::Torvella::LevelManager
