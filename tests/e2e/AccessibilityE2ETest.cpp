/*
 * Plays the game through GameHarness to check that the accessibility settings are stored, take
 * effect and survive a relaunch. One test flips the switches on the settings screen as a finger
 * would, while the others write the setting straight into the store and call Reload before they
 * play. The game's objects are reached through globals such as Accessibility::instance,
 * Player::Instance and GameplayLinks::screens, so they are read only after a harness has been
 * built. The cue and fever tests each play twice, with the setting on and off, so that one run
 * shows the other's result means something.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/Random.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "framework/menu/MenuSettings.h"
#include "game/accessibility/Accessibility.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Player.h"
#include "game/ui/GameScreens.h"
#include "game/ui/MainMenu.h"
#include "support/GameHarness.h"
#include "support/Recorders.h"

namespace TorvellaTest {
namespace {

namespace fs = std::filesystem;
using Zentrova::Torvella::Accessibility;
using Zentrova::Torvella::Gameplay::GameplayLinks;
using Zentrova::Torvella::Gameplay::Player;

// Needs GameplayLinks::screens to be set and to be a GameScreens, because the result of the cast
// is dereferenced at once. OpenSettingsAndFlip waits for the main menu before its first call.
Zentrova::Torvella::UI::GameScreens& Links() {
    return *dynamic_cast<Zentrova::Torvella::UI::GameScreens*>(GameplayLinks::screens.get());
}

// The element at a slash-separated path below a screen's root.
Engine::GameObject* Under(Engine::Component* screen, const std::string& path) {
    // A null screen gives a null object, which TapObject turns into false, so the two can be
    // chained without a check between them.
    Engine::Transform* t = screen ? &screen->transform() : nullptr;
    // Each turn takes one name of the path. For "Content/Settings" the first turn has start 0 and
    // end 7, the second start 8 and end 16, and start 17 then ends the loop. The min stands in for
    // the slash that the last name lacks, and a name that isn't found makes t null and stops the
    // walk.
    for (size_t start = 0; t && start <= path.size();) {
        size_t end = std::min(path.find('/', start), path.size());
        t = t->Find(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    return t ? &t->gameObject() : nullptr;
}

// Taps the middle of an interface element once it takes a press, as a finger would.
bool TapObject(GameHarness& game, Engine::GameObject* object) {
    if (!object) return false;
    glm::vec2 at{0.0f};
    // The centre is worked out again on each try, because a screen may still be sliding. When the
    // check passes, the captured point is the one it passed with, and that is where the tap goes.
    auto pressable = [&] {
        auto* rect = object->GetComponent<Engine::RectTransform>();
        if (!rect || !object->activeInHierarchy()) return false;
        at = rect->LocalToScreen(rect->rect().center());
        return Engine::EventSystem::Of(game.scene()).IsPointerOverUI(at);
    };
    if (!game.RunUntil(pressable, 60 * 3)) return false;
    game.TapAt(at);
    game.Frame();
    return true;
}

// Named in the order of the stored keys ReducedMotion, ColourBlindCue and TextSize; each name is a
// step in the path to its switch.
const char* const kRows[] = {"MotionRow", "CueRow", "TextRow"};

// From the main menu into the settings screen and over the three switches, as a player.
void OpenSettingsAndFlip(GameHarness& game, const std::vector<std::string>& rows) {
    // ASSERT_TRUE returns from the function it stands in, which is why this helper returns void.
    ASSERT_TRUE(
        game.RunUntil([] { return GameplayLinks::screens && GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 5));
    ASSERT_TRUE(TapObject(game, Under(Links().mainMenu.Get(), "Content/Settings")));
    Zentrova::Framework::Menu::MenuSettings* settings = Links().settings.Get();
    ASSERT_NE(settings, nullptr);
    // Once it has slid in: a finger aims at where a switch is when it lands.
    ASSERT_TRUE(game.RunUntil([&] { return settings->IsOpen() && !settings->IsOpening(); }, 60 * 3));
    game.Frame(45);
    for (const std::string& row : rows)
        ASSERT_TRUE(TapObject(game, Under(settings, "Content/Panel/" + row + "/Switch"))) << row;
}

// The process id in the name keeps test processes running side by side apart. The folder is
// cleared first, in case an earlier process with the same id left one behind.
struct TempFolder {
    TempFolder() : path(fs::temp_directory_path() / ("torvella-access-" + std::to_string(getpid()))) {
        fs::remove_all(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// The folder is declared before both games, so it is removed only after the second has been
// destroyed. The first game lives in a block of its own: it must be gone before the next launch
// opens the same data folder.
TEST(AccessibilityE2E, SettingsSwitchesAreStoredTakeEffectAtOnceAndAfterARelaunch) {
    TempFolder folder;
    GameHarness::Setup setup;
    setup.dataFolder = folder.path;
    {
        GameHarness game(setup);
        Engine::Scene::CurrentScope scope(game.scene());
        Accessibility* access = Accessibility::instance.get();
        ASSERT_NE(access, nullptr);
        // As the game has always played.
        EXPECT_FALSE(access->reducedMotion());
        EXPECT_FLOAT_EQ(Engine::RenderSystem::Of(game.scene())->particleDensity(), 1.0f);
        EXPECT_FLOAT_EQ(Engine::UiSystem::Of(game.scene()).textScale(), 1.0f);

        OpenSettingsAndFlip(game, {kRows[0], kRows[1], kRows[2]});
        // A reference to the live store, so the later check after flipping motion back sees the
        // new value without fetching it again.
        const Engine::Settings& store = game.storage().Settings();
        for (const char* key : {"ReducedMotion", "ColourBlindCue", "TextSize"}) EXPECT_EQ(store.GetInt(key), 1) << key;
        EXPECT_TRUE(access->reducedMotion());
        EXPECT_TRUE(access->colourBlindCue());
        EXPECT_FLOAT_EQ(Engine::RenderSystem::Of(game.scene())->particleDensity(), access->reducedParticleDensity);
        EXPECT_FLOAT_EQ(Engine::UiSystem::Of(game.scene()).textScale(), access->largeTextScale);
        // The screen's own title is drawn larger at once.
        auto* title = Under(Links().settings.Get(), "Content/Panel/Title")->GetComponent<Engine::Text>();
        // Gives the title a frame at the new scale before its size is read. The expected size is
        // 84 times the scale: a scale of 1.25, say, would give 105.
        game.Frame();
        EXPECT_NEAR(title->resolvedFontSize(), 84 * access->largeTextScale, 1.0f);
        // The sound and music switches are still there and untouched.
        for (const char* row : {"SoundRow", "MusicRow"})
            EXPECT_TRUE(Under(Links().settings.Get(), std::string("Content/Panel/") + row + "/Switch")
                            ->GetComponent<Engine::Toggle>()
                            ->isOn());

        // Flipped back, motion is full again; the others stay.
        ASSERT_TRUE(TapObject(game, Under(Links().settings.Get(), "Content/Panel/MotionRow/Switch")));
        EXPECT_EQ(store.GetInt("ReducedMotion"), 0);
        EXPECT_FALSE(access->reducedMotion());
        EXPECT_FLOAT_EQ(Engine::RenderSystem::Of(game.scene())->particleDensity(), 1.0f);
        EXPECT_FLOAT_EQ(Engine::UiSystem::Of(game.scene()).textScale(), access->largeTextScale);
    }
    // The next launch starts with them, and the switches show them.
    GameHarness again(setup);
    Engine::Scene::CurrentScope scope(again.scene());
    // Fetched anew, since the instance seen before the relaunch belonged to the game that has been
    // destroyed.
    Accessibility* access = Accessibility::instance.get();
    EXPECT_FALSE(access->reducedMotion());
    EXPECT_TRUE(access->colourBlindCue());
    EXPECT_TRUE(access->largeText());
    EXPECT_FLOAT_EQ(Engine::UiSystem::Of(again.scene()).textScale(), access->largeTextScale);
    again.Frame(2);
    auto row = [&](const char* name) {
        return Under(Links().settings.Get(), std::string("Content/Panel/") + name + "/Switch")
            ->GetComponent<Engine::Toggle>()
            ->isOn();
    };
    EXPECT_FALSE(row("MotionRow"));
    EXPECT_TRUE(row("CueRow"));
    EXPECT_TRUE(row("TextRow"));
}

// Three separate witnesses of the cue: the count Accessibility keeps, the chimes found in the
// sound log, and the ring seen active during play.
struct CueRun {
    int perfects = 0;
    int cues = 0;
    int chimes = 0;
    bool ringSeen = false;
};

// The bot plays until a few perfect landings, with the colour-blind cue on or off.
CueRun PlayForPerfects(bool cue) {
    // Seeded before the game is built, so that the runs with and without the cue start from the
    // same random sequence.
    Engine::Random::Global().Seed(42);
    GameHarness::Setup setup;
    setup.autoplayRuns = 1;
    GameHarness game(setup);
    Engine::Scene::CurrentScope scope(game.scene());
    game.storage().Settings().SetInt("ColourBlindCue", cue ? 1 : 0);
    Accessibility* access = Accessibility::instance.get();
    // The setting was written past the settings screen, so Accessibility has to be told to read
    // the store again.
    access->Reload();
    SoundLog sounds;
    CueRun r;
    game.RunUntil(
        [&] {
            Player* p = Player::Instance.get();
            Engine::GameObject* ring = access->cueObject();
            // Once seen, the ring stays noted. It has to be looked for on every turn because it
            // hides again after cueSeconds.
            r.ringSeen |= ring && ring->activeInHierarchy();
            return p && p->perfectJumpCount >= 3;
        },
        60 * 60 * 3);
    // May be more than 3, so the test compares cues and chimes with this count and not with a
    // fixed number. All three are taken before the extra frames below, so a later landing cannot
    // upset them.
    r.perfects = Player::Instance->perfectJumpCount;
    r.cues = access->cuesShown();
    r.chimes = static_cast<int>(std::count(sounds.played.begin(), sounds.played.end(), "PerfectCue"));
    // It goes again once it has played.
    game.Frame(static_cast<int>(access->cueSeconds * 60) + 2);
    EXPECT_FALSE(access->cueObject()->activeInHierarchy());
    return r;
}

// The second run must also reach three perfect landings; otherwise its zero cues and chimes would
// prove nothing.
TEST(AccessibilityE2E, APerfectLandingShowsTheRingAndPlaysItsChimeOnlyWhenAsked) {
    const CueRun on = PlayForPerfects(true);
    ASSERT_GE(on.perfects, 3);
    EXPECT_EQ(on.cues, on.perfects);
    EXPECT_EQ(on.chimes, on.perfects);
    EXPECT_TRUE(on.ringSeen);

    const CueRun off = PlayForPerfects(false);
    ASSERT_GE(off.perfects, 3);
    EXPECT_EQ(off.cues, 0);
    EXPECT_EQ(off.chimes, 0);
    EXPECT_FALSE(off.ringSeen);
}

// How far the figure turns about its upright axis during a jump in fever mode.
float TurnDuringAFeverJump(bool reducedMotion) {
    GameHarness game;
    Engine::Scene::CurrentScope scope(game.scene());
    game.storage().Settings().SetInt("ReducedMotion", reducedMotion ? 1 : 0);
    Accessibility::instance->Reload();
    EXPECT_TRUE(game.StartRunFromMenu());
    game.Frame(30);
    Player& figure = *Player::Instance.get();
    figure.EnableFeverMode();
    // Taken after fever mode is on and before the tap, so that only the turn made during the jump
    // is measured.
    const glm::quat rest = figure.transform().localRotation();
    game.Tap();
    float most = 0;
    for (int i = 0; i < 40; ++i) {
        // The angle between two orientations is twice the arc cosine of their dot product: a
        // quarter turn gives 0.707, hence 90 degrees. The absolute value is needed because a
        // quaternion and its negative are the same rotation, so the result never exceeds 180. The
        // min keeps a dot product rounded to just above 1 from turning acos into NaN.
        const float d = std::abs(glm::dot(rest, figure.transform().localRotation()));
        most = std::max(most, glm::degrees(2.0f * std::acos(std::min(d, 1.0f))));
        game.Frame();
    }
    return most;
}

// The first run shows that this jump does spin the figure when motion is full; the limit of one
// degree in the second leaves room for rounding.
TEST(AccessibilityE2E, ReducedMotionKeepsTheFigureFromSpinningInFever) {
    EXPECT_GT(TurnDuringAFeverJump(false), 90.0f);
    EXPECT_LT(TurnDuringAFeverJump(true), 1.0f);
}

}  // namespace
}  // namespace TorvellaTest
