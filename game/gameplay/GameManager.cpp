/*
 * Drives a run through its phases: idle, running, ending, resetting and idle again. GameStart
 * opens an endless run and GameStartLevel a level; both go through GameStartInit, which puts the
 * figure back, has ChunksManager build the tower and then starts the player. A finished tower
 * comes in through runCompleted, which itself calls GameOver. From there unhideButton and doReset
 * either restart a failed level or send OnGameEnd, whose listeners choose the next screen. Scores,
 * the day streak and rewards are stored or sent along the way. Screens, levels, stats and leveling
 * hang on GameplayLinks and may be absent.
 */
#include "game/gameplay/GameManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SafeMath.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"
#include "engine/platform/SoundRequests.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "engine/storage/Transaction.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "game/fx/EffectPlayer.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Player.h"
#include "game/themes/ThemeBuilder.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::Gameplay {

using Level::ChunksManager;
namespace Events = Zentrova::Framework::Events;

namespace {
Events::GameEventManager& Bus() {
    return Events::GameEventManager::Instance();
}

std::tm LocalDate(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm out{};
    // localtime_r fills the caller's struct, so two dates can be held side by side without sharing
    // the static buffer of localtime.
    localtime_r(&t, &out);
    return out;
}

// Box around everything the figure renders, used to aim the camera. Without renderers it falls
// back to a box of (1, 2, 1) at the figure's position, and without a player to a default Bounds.
Engine::Bounds FigureBounds(Player* player) {
    if (!player) return Engine::Bounds();
    auto renderers = player->gameObject().GetComponentsInChildren<Engine::MeshRenderer>();
    if (renderers.empty()) return Engine::Bounds(player->transform().position(), glm::vec3(1.0f, 2.0f, 1.0f));
    // Seeded from a real renderer, so the result covers the renderers only and not whatever a
    // default box spans.
    Engine::Bounds b = renderers.front()->bounds();
    for (auto* r : renderers) b.Encapsulate(r->bounds());
    return b;
}
}  // namespace

void GameManager::Awake() {
    // One cohort name switches challenges and currency together.
    const bool currency = GameplayLinks::CohortName() == "Currency";
    challengesEnabled = currency;
    currencyEnabled = currency;
    time().SetTargetFrameRate(60);
    Engine::Provide<GameManager>(*this, this);
    chunksManager = GetComponent<ChunksManager>();
}

void GameManager::OnDestroy() {}

// Counts days from 1 January of year 1, which is day 0. The local calendar date is taken first and
// only then treated as a plain day count, so midnight falls where the player sees it and a 23 or
// 25 hour day still counts as one.
int GameManager::DayNumber(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const std::tm local = LocalDate(when);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    const year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                              day{static_cast<unsigned>(local.tm_mday)}};
    const sys_days origin{year{1} / January / 1};
    return static_cast<int>((sys_days{date} - origin).count());
}

std::string GameManager::EncodeDate(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    return std::to_string(duration_cast<microseconds>(when.time_since_epoch()).count());
}

// Reads what EncodeDate wrote. On failure it returns false and leaves out as it was.
bool GameManager::DecodeDate(const std::string& text, std::chrono::system_clock::time_point& out) {
    long long micros = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, micros);
    // from_chars stops at the first character it can't use, so the end pointer is checked too:
    // "12x" would otherwise pass as 12.
    if (text.empty() || ec != std::errc() || ptr != end) return false;
    // The clock counts finer than microseconds and so spans fewer years (about 1677 to
    // 2262): a date outside that cannot be a moment the game wrote.
    auto when = Engine::ToClock(Engine::DateTime(std::chrono::microseconds(micros)));
    if (!when) return false;
    out = *when;
    return true;
}

int GameManager::GetCurrentDay() const {
    return DayNumber(time().Now());
}

// Keeps the count of days played in a row. With last = 100 and a stored count of 3, a start on day
// 101 gives 4 and a start on day 103 gives 1. A second start on day 100, or a clock set back
// before it, keeps 3 and writes nothing.
void GameManager::CheckDates() {
    auto& settings = Engine::Storage::Current().Settings();
    const int today = GetCurrentDay();
    const int last = settings.GetInt("DayPlayLast", 0);
    const int stored = settings.GetInt("DayPlayCount", 1);
    int count = stored;
    bool write = true;
    if (last < today - 1) {
        count = 1;
    } else if (last == today - 1) {
        // A negative stored count is lifted to 0 first, so the streak goes on from 1.
        count = Engine::SafeMath::Add(std::max(stored, 0), 1);
    } else {
        write = false;
    }
    // The stat is set at every start, even when the stored count stays as it is. The warning
    // covers both a missing stats link and a refused value.
    if (!(GameplayLinks::stats && GameplayLinks::stats->SetStatValue("DaysPlayedInARow", count)))
        Engine::Log::Warning("No stat manager found - stats may not be saved or processed!");
    if (write) {
        // Both keys must land together. A new day without its count would lose that day, since the
        // next start on it takes the branch that writes nothing; a new count without its day would
        // be raised again.
        Engine::Transaction group(Engine::Storage::Current().Db());
        settings.SetInt("DayPlayLast", today);
        settings.SetInt("DayPlayCount", count);
        group.Commit();
    }
}

// Runs at Start and again before each run, because recreateFigure may have replaced the figure in
// between. Without a Player the earlier playerGO stays in use.
void GameManager::TakeFigure() {
    if (Player* player = Player::Instance) playerGO = &player->gameObject();
    if (Engine::GameObject* figure = playerGO.Get()) rb = figure->GetComponent<Engine::RigidBody>();
}

void GameManager::Start() {
    Engine::Log::SetEnabled(false);
    auto& storage = Engine::Storage::Current();
    auto& settings = storage.Settings();
    // A missing key reads as 1, so the starting currency is sent on the first start only; the
    // stored 0 blocks it afterwards.
    if (settings.GetInt("PPFirstTime", 1) == 1) {
        Bus().Notify(EventNames::UpdateCurrency, {StartCurrency, kRewardCode});
        settings.SetInt("PPFirstTime", 0);
        settings.Flush();
        firstOpen = true;
    } else {
        firstOpen = false;
    }
    CheckDates();
    // The level number is settled in order: the authored levelNumber, then endlessLevelNumber if
    // it is above 0, then the stack count when leveling is active. The last one that applies wins.
    if (endlessLevelNumber > 0) {
        levelNumber = endlessLevelNumber;
        endlessMode = true;
    }
    if (GameplayLinks::LevelingActive()) levelNumber = cachedLevelNumber = GameplayLinks::leveling->GetAmountOfStacks();
    if (storage.Saves().Exists("Levels")) levelsRecord = storage.Saves().LoadRecord("Levels");
    if (Engine::PhysicsWorld* world = scene().GetSystem<Engine::PhysicsWorld>())
        world->SetGravity(glm::vec3(0.0f, -35.0f, 0.0f));
    TakeFigure();
    if (Engine::Camera* camera = Engine::Camera::Main(scene())) {
        cameraStartingPosition = camera->transform().position();
        cameraStartingRotation = camera->transform().rotation();
    }
    // This pose is taken before any run has moved the figure. GameStartInit puts the figure back
    // to it every time, so it must not be read again later.
    if (Engine::GameObject* figure = playerGO.Get()) {
        playerStartingPosition = figure->transform().position();
        playerStartingRotation = figure->transform().rotation();
    }
    if (GameplayLinks::stats) GameplayLinks::stats->SaveAllStatsAsyncDelay(0);
    if (GameplayLinks::characters) GameplayLinks::characters->UnlockCharactersBasedOnUnlockRequirements();
}

bool GameManager::TapThisFrame() const {
    const Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (!input) return false;
    return input->TapThisFrame() || input->GetKeyDown(Engine::Key::LeftShift);
}

// Tells whether this frame's press landed on a control. Without a screens link or input it is
// false, so the tap goes to the run.
bool GameManager::IsPointerOverUIObject() const {
    if (!GameplayLinks::screens) return false;
    const Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (!input) return false;
    // A tap of a key or a controller button is never on a control, wherever the mouse rests.
    bool pointed = input->GetMouseButtonDown(0);
    glm::vec2 at = input->mousePosition();
    // A touch that began this frame replaces the mouse position; if several did, the last in the
    // list decides.
    for (const auto& touch : input->touches())
        if (touch.phase == Engine::Input::Touch::Phase::Began) {
            at = touch.position;
            pointed = true;
        }
    return pointed && GameplayLinks::screens->IsPointerOverUI(at.x, at.y);
}

void GameManager::InputUpdate() {
    if (gameStarted) {
        HandleTouch();
        return;
    }
    // Taps while a run is ending or resetting are dropped. Otherwise one could start a new run
    // before the old tower is cleared away.
    if (phase_ != Phase::Idle) return;
    const Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (!input) return;
    // Without a main menu any tap starts the endless run; with one, its start
    // control does, and Left Shift still starts a run and closes the menu.
    const bool shift = input->GetKeyDown(Engine::Key::LeftShift);
    const bool tap = !GameplayLinks::screens && input->TapThisFrame();
    if (!shift && !tap) return;
    // Left Shift takes the menu's own start path.
    if (GameplayLinks::screens) {
        GameplayLinks::screens->StartRun();
        return;
    }
    GameStart();
}

void GameManager::HandleTouch() {
    if (!TapThisFrame() || IsPointerOverUIObject()) return;
    // Paused, or a question is up: the tap is for the screen in front.
    if (GameplayLinks::screens && GameplayLinks::screens->BlocksRunInput()) return;
    Player* player = Player::Instance;
    if (!player) return;
    Engine::Log::Info(std::string("Can Jump ") + (player->iCanJump ? "True" : "False"));
    if (player->iCanJump)
        player->Jump();
    else
        player->runTimer();
}

void GameManager::GameStart() {
    // Set before GameStartInit, which reads the mode to decide on OnGameStart and on the score.
    // UpdateTimeScale below needs it too, to leave the speed of an earlier level behind.
    gameMode = GameMode::Standard;
    GameStartInit();
    if (CameraFollow* camera = CameraFollow::instance) camera->StartAnimationFromCurrentPosition("toGameplay");
    Engine::SoundRequests::ResetSoundPitch("Perfect");
    UpdateTimeScale(false);
}

void GameManager::DelayedGameStart() {
    // Cancelling first leaves one pending start, however often this is called.
    CancelInvoke("GameStart");
    Invoke("GameStart", 0.001f, [this] { GameStart(); });
}

// Unlike GameStart this does not set gameMode, and it sends no OnGameStart unless the mode is
// Standard. restartLevel also comes through here for another try.
void GameManager::GameStartLevel() {
    if (GameplayLinks::levels) GameplayLinks::levels->ActivateCurrentLevel();
    GameStartInit();
    UpdateTimeScale(false);
}

// The part of a start that endless runs and levels share. The order matters: the figure is taken
// and put back before the tower is built, and the player starts only once the tower stands and the
// run is marked as running.
void GameManager::GameStartInit() {
    if (!chunksManager) chunksManager = GetComponent<ChunksManager>();
    if (!chunksManager) chunksManager = ChunksManager::instance;
    clearedGame = false;
    if (gameMode == GameMode::Standard) {
        cachedLevelNumber = levelNumber;
        Bus().Notify(EventNames::OnGameStart);
    }
    // The score survives only with leveling active, and then either in a climb still alive or
    // outside Standard mode. A climb that moves on to its next tower therefore keeps its points,
    // while a Standard run after a death starts from 0.
    if (!(GameplayLinks::LevelingActive() && (GameplayLinks::StillAlive() || gameMode != GameMode::Standard))) {
        if (chunksManager) chunksManager->SetScore(0);
        if (GameplayLinks::leveling) GameplayLinks::leveling->ShowPanel();
    }
    currentPlatformsCount = 0;
    TakeFigure();
    Player* player = Player::Instance;
    if (Engine::GameObject* figure = playerGO.Get()) {
        // With a rigid body the pose is set on the body, which the physics step works from; the
        // transform is set directly only when there is none.
        if (rb) {
            rb->SetPosition(playerStartingPosition);
            rb->SetRotation(playerStartingRotation);
        } else {
            figure->transform().SetPosition(playerStartingPosition);
            figure->transform().SetRotation(playerStartingRotation);
        }
    }
    if (player) player->ResetAnimation();
    if (chunksManager) {
        chunksManager->InitValues(0);
        chunksManager->StartGame();
    }
    if (rb) {
        // Its height too: the jump and the landings place the figure, and nothing the
        // solver does (a block still swinging under it) may lift it off.
        rb->SetConstraints(Engine::RigidbodyConstraints::FreezeAll);
    }
    gameStarted = true;
    phase_ = Phase::Running;
    gameStartedTime = static_cast<float>(time().fixedTime());
    if (player) player->StartGame();
    if (GameplayLinks::splitTests) GameplayLinks::splitTests->OnGameStarted();
    // Comes after the score test above, which has to see how the last run ended. Set earlier, it
    // would carry a dead climb's score into the new one.
    if (GameplayLinks::leveling) GameplayLinks::leveling->SetStillAlive(true);
    firstRun = false;
}

float GameManager::GetTimeScaleMode() const {
    if (!GameplayLinks::levels) return 1.0f;
    if (gameMode == GameMode::SlowMotion) return GameplayLinks::levels->SlowTimeScale();
    if (gameMode == GameMode::HighSpeed) return GameplayLinks::levels->FastTimeScale();
    return 1.0f;
}

// Sets the mode's speed and a physics step to suit it. At x = 0.5 the step becomes 1/120 of game
// time, so there are still 60 steps per real second and slow motion stays smooth. At x = 2 the
// step stays 1/60, giving 120 steps per real second instead of coarser ones. With menu set, time
// runs at 1 but the step remains the mode's.
void GameManager::UpdateTimeScale(bool menu) {
    float x = 1.0f;
    float step = 1.0f / 60.0f;
    if (gameMode == GameMode::SlowMotion || gameMode == GameMode::HighSpeed) {
        x = GetTimeScaleMode();
        // The negated test also catches NaN, for which x > 0 is false.
        if (!(x > 0.0f)) x = 1.0f;  // a broken level setting must not stop time
        if (x < 1.0f) step = x / 60.0f;
    }
    time().SetFixedDeltaTime(step);
    time().SetTimeScale(menu ? 1.0f : x);
}

// Factor that turns game time back into real time: 2 at half speed. A stopped clock gives 1
// instead of a division by zero.
float GameManager::GetTimeMod() const {
    const float scale = time().timeScale();
    return scale > 0 ? 1.0f / scale : 1.0f;
}

// Stores an endless run's score, best, today's best and running average, and copies them to
// ChunksManager for display. The average is rebuilt from its count: after 4 runs averaging 10, a
// score of 20 gives (20 + 4 * 10) / 5 = 12.
void GameManager::RecordEndlessRun(int score) {
    auto& storage = Engine::Storage::Current();
    auto& settings = storage.Settings();
    const int high = std::max(score, settings.GetInt("PPHighScore", 0));
    int n = settings.GetInt("PPAverageCount", 0);
    float avg = settings.GetFloat("PPAverageScore", 0.0f);
    // A negative count could make the divisor zero, and a NaN or infinite average would spoil
    // every later one, so both start over.
    if (n < 0 || !std::isfinite(avg)) {
        Engine::Log::Warning("Stored average score is unreadable (count " + std::to_string(n) + "); starting it again");
        n = 0;
        avg = 0;
    }
    const auto now = time().Now();
    const std::string storedTime = settings.GetString("PPTodayTime", "");
    const int storedToday = settings.GetInt("PPTodayScore", 0);
    auto when = now;
    // An empty text leaves when at now. A first run thus counts as the same day and is stored only
    // if it beats the default of 0.
    if (!storedTime.empty() && !DecodeDate(storedTime, when)) {
        Engine::Log::Warning("Stored \"PPTodayTime\" is not a date the clock can hold (\"" + storedTime +
                             "\"); taking it as today");
        when = now;
    }
    const std::tm a = LocalDate(when), b = LocalDate(now);
    // Today's best belongs to one calendar day: a run on any other day replaces it.
    const bool sameDay = a.tm_yday == b.tm_yday && a.tm_year == b.tm_year;

    // A count at its largest stays there (the average barely moves by then anyway).
    const float average = (static_cast<float>(score) + static_cast<float>(n) * avg) / (static_cast<float>(n) + 1.0f);
    // Count and average only make sense as a pair, so they are written in one transaction with the
    // scores.
    Engine::Transaction group(storage.Db());
    if (score > storedToday || !sameDay) {
        settings.SetString("PPTodayTime", EncodeDate(now));
        settings.SetInt("PPTodayScore", score);
        if (chunksManager) chunksManager->todayScore = score;
    }
    if (chunksManager) {
        chunksManager->previousScore = score;
        chunksManager->highScore = high;
        chunksManager->averageScore = average;
    }
    settings.SetInt("PPScore", score);
    settings.SetInt("PPHighScore", high);
    settings.SetInt("PPAverageCount", Engine::SafeMath::Add(n, 1));
    settings.SetFloat("PPAverageScore", average);
    group.Commit();
}

// Ends a run after a death or, called from runCompleted, after a finished tower; clearedGame tells
// the two apart. With instant set, an endless run skips the camera pull-out and vibration and goes
// straight to its reset.
void GameManager::GameOver(bool instant) {
    Player* player = Player::Instance;
    if (player) player->DisablePlayer();
    if (chunksManager) chunksManager->GameOver();
    // A climb that is still alive stops here: no score is recorded, no events go out and the
    // progress bar stays. The score is kept for the next tower.
    if (GameplayLinks::LevelingActive() && GameplayLinks::StillAlive()) {
        gameStarted = false;
        phase_ = Phase::Ending;
        return;
    }
    gameStarted = false;
    phase_ = Phase::Ending;
    const int score = chunksManager ? chunksManager->Score() : 0;
    if (GameplayLinks::splitTests) GameplayLinks::splitTests->OnGameFinished(clearedGame, static_cast<float>(score));
    CameraFollow* camera = CameraFollow::instance;
    if (gameMode == GameMode::Standard) {
        // The result is stored before the events go out, so a listener that reads the stored
        // scores finds this run in them.
        RecordEndlessRun(score);
        const int jumps = player ? player->jumpCount : 0;
        const int perfect = player ? player->perfectJumpCount : 0;
        const int coins = player ? player->currencyCount : 0;
        Bus().Notify(EventNames::UpdateJumps, {jumps});
        Bus().Notify(EventNames::UpdatePerfectJumps, {perfect});
        Bus().Notify(EventNames::UpdateScore, {score});
        Bus().Notify(EventNames::UpdateCurrency, {coins});
        Bus().Notify(EventNames::UpdateRuns, {1});
        Bus().Notify(EventNames::OnDeath);
        if (GameplayLinks::stats) GameplayLinks::stats->SaveAllStatsAsyncDelay(0.5f);
        if (GameplayLinks::characters) GameplayLinks::characters->UnlockCharactersBasedOnUnlockRequirements();
        // With no pull-out to wait for, the reset is scheduled right here.
        if (instant || !camera) {
            unhideButton();
        } else {
            Engine::Haptics::Vibrate("Heavy");
            camera->moveOut(chunksManager ? chunksManager->calculateContainerBoundsEndless() : Engine::Bounds(), 0);
        }
    } else if (clearedGame) {
        Engine::SoundRequests::PlaySound(Themes::ThemeBuilder::ThemeString("theme{X}Cheer"));
        if (!instant) Engine::Haptics::Vibrate("Success");
        // No moveOut here: runCompleted has already started one, with levelCompleteTime, before it
        // called GameOver.
        if (!camera) unhideButton();
    } else {
        Engine::Bounds b = FigureBounds(player);
        // Widens the box by 4 on each extent, so the camera frames the failed figure with room
        // around it.
        b.extents += glm::vec3(4.0f);
        if (camera)
            camera->moveOut(b, 0);
        else
            unhideButton();
        if (GameplayLinks::levels) GameplayLinks::levels->ReportLevelFailed();
        if (!instant) Engine::Haptics::Vibrate("Heavy");
    }
    if (GameplayLinks::leveling) GameplayLinks::leveling->ResetProgressBar();
    UpdateTimeScale(false);
    if (GameplayLinks::screens) GameplayLinks::screens->HidePerfectCounter();
}

// Handles a finished tower, then ends the run through GameOver. clearedGame has to be set first
// because GameOver and doReset branch on it. A Standard climb with leveling only levels up; any
// other run advances levelNumber and saves it, and may pay a reward.
void GameManager::runCompleted() {
    clearedGame = true;
    Player* player = Player::Instance;
    if (GameplayLinks::LevelingActive() && gameMode == GameMode::Standard) {
        // LevelUp comes before GetAmountOfStacks is read, so levelNumber takes the size of the
        // next tower and not of the one just finished.
        GameplayLinks::leveling->LevelUp();
        if (player) player->DisableFeverMode();
        levelNumber = GameplayLinks::leveling->GetAmountOfStacks();
    } else {
        levelNumber += 1;
        // With the climb marked as over, GameOver below does not take its early return and goes
        // through the full ending.
        if (GameplayLinks::leveling) GameplayLinks::leveling->SetStillAlive(false);
        if (!fireworks.empty())
            if (Engine::Camera* main = Engine::Camera::Main(scene()))
                if (Engine::GameObject* fx = scene().Instantiate(fireworks, &main->transform())) {
                    // A local position of exactly zero means the effect brings no offset of its
                    // own, so fireworksPosition is used; any other offset is kept.
                    if (fx->transform().localPosition() == glm::vec3(0.0f))
                        fx->transform().SetLocalPosition(fireworksPosition);
                    // One per completed tower: it goes once it has burnt out.
                    auto* show = fx->GetComponent<FX::EffectPlayer>();
                    if (!show) show = fx->AddComponent<FX::EffectPlayer>();
                    show->destroyWhenDone = true;
                }
        Engine::Storage::Current().Saves().SaveInt("CurrentLevel", levelNumber);
        // A level of a Standard category is a preset level too: it pays its first
        // completion and is stored as completed.
        const bool preset =
            gameMode != GameMode::Standard || (GameplayLinks::levels && GameplayLinks::levels->PlayingPresetLevel());
        // Asked before ActiveLevelCompleted marks the level further down. The other way round,
        // even a first completion would look like a repeat and pay nothing.
        if (preset && GameplayLinks::levels && !GameplayLinks::levels->ActiveLevelCompletedBefore() &&
            CurrencyEnabled()) {
            const int coins = player ? player->currencyCount : 0;
            Bus().Notify(EventNames::UpdateCurrency, {Engine::SafeMath::Add(coins, levelCompleteReward), kRewardCode});
            if (GameplayLinks::screens) GameplayLinks::screens->ShowCurrencyReward(levelCompleteReward);
            if (GameplayLinks::stats) GameplayLinks::stats->SaveAllStatsAsyncDelay(0);
        }
        if (GameplayLinks::screens) GameplayLinks::screens->ShowCurrencyPanel();
        if (preset && GameplayLinks::levels) GameplayLinks::levels->ActiveLevelCompleted();
    }
    Engine::SoundRequests::PlaySound("ScoreIndicatorHighscore");
    if (CameraFollow* camera = CameraFollow::instance) camera->moveOut(FigureBounds(player), levelCompleteTime);
    if (player) player->RunFinished();
    GameOver(false);
    if (GameplayLinks::stats) GameplayLinks::stats->SaveAllStatsAsyncDelay(0.5f);
    if (GameplayLinks::characters) GameplayLinks::characters->UnlockCharactersBasedOnUnlockRequirements();
}

// Leaves a run at once. It calls only the ChunksManager's GameOver, so no score is recorded and no
// death is sent.
void GameManager::exitRun() {
    if (CameraFollow* camera = CameraFollow::instance) camera->StopAll();
    // Makes doReset take the path to OnGameEnd; without it, leaving an uncleared level would just
    // restart that level.
    forceQuit = true;
    if (Player* player = Player::Instance) player->DisablePlayer();
    // Leaving ends a climb as a death does.
    if (GameplayLinks::leveling) GameplayLinks::leveling->SetStillAlive(false);
    gameStarted = false;
    time().SetTimeScale(1.0f);
    if (chunksManager) chunksManager->GameOver();
    doReset();
}

void GameManager::unhideButton() {
    // One reset per run, however many pull-outs ended.
    CancelInvoke("doReset");
    // With resetTime at 0 the reset runs inside this call. An endless run's OnGameEnd then goes
    // out before the closing lines of GameOver have run.
    if (resetTime <= 0)
        doReset();
    else
        Invoke("doReset", resetTime, [this] { doReset(); });
}

// Chooses what follows the ending. Endless runs, cleared levels and forced exits go to
// delayedReset and its OnGameEnd; a failed level is cleared away and tried again 0.01 seconds
// later, with no screen in between.
void GameManager::doReset() {
    phase_ = Phase::Resetting;
    if (clearedGame || gameMode == GameMode::Standard || forceQuit) {
        delayedReset();
        return;
    }
    if (chunksManager) chunksManager->removeOldRun();
    CancelInvoke("restartLevel");
    Invoke("restartLevel", 0.01f, [this] { restartLevel(); });
}

void GameManager::restartLevel() {
    if (GameplayLinks::characters && GameplayLinks::characters->IsRandomCharacterSelected())
        GameplayLinks::characters->PickRandomCharacter();
    if (CameraFollow* camera = CameraFollow::instance) camera->resetDistance();
    GameStartLevel();
}

// Clears the run away and announces its end. The flags are dropped only now, after doReset has
// branched on them.
void GameManager::delayedReset() {
    clearedGame = false;
    forceQuit = false;
    if (chunksManager) chunksManager->removeOldRun();
    if (CameraFollow* camera = CameraFollow::instance) camera->resetDistance();
    // Idle is set before the event: a listener may start a run, and setting it afterwards would
    // overwrite that run's phase.
    phase_ = Phase::Idle;
    Bus().NotifyWithPriority(EventNames::OnGameEnd, {1}, true);
    if (GameplayLinks::leveling) GameplayLinks::leveling->UpdateIndicators();
    if (GameplayLinks::scoreMarkers) GameplayLinks::scoreMarkers->OnEnd();
}

void GameManager::ShowMainMenu() {
    if (GameplayLinks::screens) {
        if (!GameplayLinks::screens->IsMainMenuOpen()) GameplayLinks::screens->OpenMainMenu();
        return;
    }
    // With no menu to carry it on, the climb goes on to its next tower here.
    if (GameplayLinks::StillAlive()) {
        GameplayLinks::leveling->UpdateProgressBar();
        // The start is put off briefly, so the rest of delayedReset, which this is called from
        // through OnGameEnd, finishes before the next tower is built.
        DelayedGameStart();
        return;
    }
    // Opening the menu gives the player a fresh figure; with no menu the run
    // still needs one (the old figure may carry a used revive or a fall).
    if (recreateFigure) recreateFigure();
}

// Without screens there is no level list to open, so only a fresh figure is made for the next run.
void GameManager::ShowLevelSelect() {
    if (GameplayLinks::screens)
        GameplayLinks::screens->OpenLevelSelect();
    else if (recreateFigure)
        recreateFigure();
}

void GameManager::SetFrozen(bool frozen) {
    if (chunksManager) chunksManager->SetFrozen(frozen);
}

const Engine::Fields<GameManager>& GameManager::AuthoredFields() {
    using Engine::AtLeast;
    using Engine::Range;
    using G = GameManager;
    // Built on the first call and shared from then on. The ranges check each field by itself; the
    // rule at the end compares two of them.
    static const Engine::Fields<G> fields =
        Engine::Fields<G>()
            .Add("platformsShouldFall", &G::platformsShouldFall)
            .Add("stopOnCollision", &G::stopOnCollision)
            .Add("endlessLevelNumber", &G::endlessLevelNumber, AtLeast(0))
            .Add("PerfectJumpPrecision", &G::PerfectJumpPrecision, AtLeast(0))
            .Add("levelNumber", &G::levelNumber, Range(1, 100000))
            .Add("resetTime", &G::resetTime, AtLeast(0))
            .Add("reviveResetTime", &G::reviveResetTime, AtLeast(0))
            // A coin every min..max blocks.
            .Add("currencyRangeMin", &G::currencyRangeMin, Range(1, 10000))
            .Add("currencyRangeMax", &G::currencyRangeMax, Range(1, 10000))
            .Add("currencyObject", &G::currencyObject)
            .Add("currencyVerticalOffset", &G::currencyVerticalOffset)
            .Add("StartCurrency", &G::StartCurrency, Range(0, 1000000))
            .Add("fireworks", &G::fireworks)
            .Add("levelCompleteTime", &G::levelCompleteTime, AtLeast(0))
            .Add("levelCompleteReward", &G::levelCompleteReward, Range(0, 1000000))
            .Add("enableSafeArea", &G::enableSafeArea)
            .Rule("currencyRangeMax", [](const G& g) -> std::optional<std::string> {
                // No value means the pair is accepted. With a minimum of 5 and a maximum of 3 the
                // rule answers "at least currencyRangeMin (5)"; equal values pass and give a fixed
                // spacing.
                if (g.currencyRangeMax >= g.currencyRangeMin) return std::nullopt;
                return "at least currencyRangeMin (" + std::to_string(g.currencyRangeMin) + ")";
            });
    return fields;
}

}  // namespace Zentrova::Torvella::Gameplay
