#include "game/gameplay/AutoplayBot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/TextMesh.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::Gameplay {

using Level::ChunksManager;
using Level::Platform;
namespace Events = Zentrova::Framework::Events;

namespace {
constexpr float kRadius = 8.7f;  // the blocks' distance from the tower axis
// Room kept on every side of a block or a fireball for the contact margins.
constexpr float kMargin = 0.12f;

// Fractions of the jump during which the feet are at or above `height`; false when
// the jump never gets that high.
bool JumpWindow(const Player& p, float height, float& up, float& down) {
    const int samples = 400;
    up = down = -1;
    for (int i = 0; i <= samples; ++i) {
        const float u = static_cast<float>(i) / samples;
        if (p.jumpDelta * p.jumpAnimationCurve.Evaluate(u) >= height) {
            if (up < 0) up = u;
            down = u;
        }
    }
    return up >= 0;
}

// Scaled seconds before (and after) its arrival during which a body of this half
// width overlaps the figure, measured along the swing.
float Overlap(const Platform& block, float halfWidth, const Player& player) {
    float radius = 0.45f;
    if (auto* capsule = player.GetComponent<Engine::CapsuleCollider>()) radius = capsule->radius();
    const float degrees = glm::degrees((halfWidth + radius + kMargin) / kRadius);
    return degrees * block._platformValues.TimeToTravel() / 90.0f;
}

float HalfWidth(const Platform& block, float fallback) {
    auto* box = block.GetComponent<Engine::BoxCollider>();
    return box ? box->size().x * 0.5f : fallback;
}

bool PlayingPreset() {
    const GameManager* gm = GameManager::instance;
    if (gm && gm->gameMode != GameMode::Standard) return true;
    const ILevels* levels = GameplayLinks::levels;
    return levels && levels->PlayingPresetLevel();
}

// The number on the run's score counter, which is what the player saw; the run's
// score where there is no counter.
int ShownScore() {
    const ChunksManager* spawner = ChunksManager::instance;
    if (!spawner) return 0;
    if (const Engine::TextMesh* counter = spawner->scoreCounter.Get()) {
        int shown = 0;
        const std::string& t = counter->text;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), shown);
        if (ec == std::errc() && end == t.data() + t.size()) return shown;
    }
    return spawner->Score();
}
}  // namespace

AutoplayBot::Window AutoplayBot::Window::And(const Window& o) const {
    return {std::max(lo, o.lo), std::min(hi, o.hi)};
}

void AutoplayBot::Start() {
    Events::GameEventManager::Instance().Subscribe(EventNames::OnDeath,
                                                   Events::Handler::Of(this, &AutoplayBot::OnDeath));
    subscribed_ = true;
}

void AutoplayBot::OnDestroy() {
    if (subscribed_)
        Events::GameEventManager::Instance().Unsubscribe(EventNames::OnDeath,
                                                         Events::Handler::Of(this, &AutoplayBot::OnDeath));
    subscribed_ = false;
}

float AutoplayBot::TimeToArrival(int idx) {
    ChunksManager* spawner = ChunksManager::instance;
    Platform* p = spawner ? spawner->PlatformAt(idx) : nullptr;
    if (!p || p->gameOver || !p->gameObject().activeInHierarchy()) return -1;
    if (p->isFireball && p->secondRound) return -1;
    const float travel = p->_platformValues.TimeToTravel();
    if (!p->isFireball && p->IsDestinationReached()) return 0;
    if (p->animating) return std::max(0.0f, travel - p->swingTime());
    if (p->IsWaiting()) return static_cast<float>(std::max(0.0, p->wakeAt() - spawner->scheduleClock())) + travel;
    return -1;
}

int AutoplayBot::NextTarget() const {
    ChunksManager* spawner = ChunksManager::instance;
    if (!spawner) return -1;
    for (int idx = spawner->LandedIndex() + 1; idx <= spawner->PlatformCount(); ++idx) {
        Platform* p = spawner->PlatformAt(idx);
        if (!p) return -1;
        if (!p->isFireball) return idx;
    }
    return -1;
}

void AutoplayBot::Windows(int target, Window& any, Window& perfect) const {
    ChunksManager* spawner = ChunksManager::instance;
    const Player& player = *Player::Instance;
    const Platform& block = *spawner->PlatformAt(target);
    const float T = player.jumpTransitionTime;
    float up = 0, down = 0, landUp = 0, land = 0;
    // The feet clear the block's top while its edge reaches the figure and come down
    // on it once it has come to rest (a perfect landing), or, when that cannot be,
    // while it is still under the figure just before it stops.
    JumpWindow(player, 1.0f + kMargin, up, down);
    JumpWindow(player, 1.0f, landUp, land);
    const float edge = Overlap(block, HalfWidth(block, 2.0f), player);
    any = {edge + T * up, T * land + edge - 2.0f * kMargin};
    perfect = {any.lo, T * land};
    // Fireballs on their way before it: in the air from before each reaches the
    // figure until it has gone by.
    const float arrival = TimeToArrival(target);
    for (int idx = spawner->LandedIndex() + 1; idx < target; ++idx) {
        const Platform* fireball = spawner->PlatformAt(idx);
        const float at = TimeToArrival(idx);
        if (!fireball || !fireball->isFireball || at < 0) continue;
        float top = 1.0f;
        if (auto* box = fireball->GetComponent<Engine::BoxCollider>()) top = box->center().y + 0.5f * box->size().y;
        float fUp = 0, fDown = 0;
        if (!JumpWindow(player, top + kMargin, fUp, fDown)) continue;  // cannot be cleared: jump for the block
        const float pass = Overlap(*fireball, HalfWidth(*fireball, 0.5f), player);
        const float before = arrival - at;
        const Window clear{before + pass + T * fUp, before + T * fDown - pass};
        any = any.And(clear);
        perfect = perfect.And(clear);
    }
}

void AutoplayBot::ChooseAim(int target) {
    targetIdx_ = target;
    aim_ = Aim::Perfect;
    if (presetRun_) return;  // a preset level: always the perfect landing, worked out each frame
    auto& rng = Engine::Random::Global();
    const float roll = rng.Value();
    const float miss = missChancePerBlock * static_cast<float>(std::max(0, target - safeBlocks));
    aim_ = roll < miss ? Aim::Miss : roll < miss + earlyChance ? Aim::Early : Aim::Perfect;

    Player* player = Player::Instance;
    ChunksManager* spawner = ChunksManager::instance;
    if (!player || !spawner || !spawner->PlatformAt(target)) return;
    float up = 0, down = 0;
    // The feet must clear the new block's top (one block above where the figure stands).
    if (!JumpWindow(*player, 1.0f + kMargin, up, down)) {
        aim_ = Aim::Miss;
        return;
    }
    Window any{0, 0}, perfect{0, 0};
    Windows(target, any, perfect);
    if (aim_ == Aim::Perfect && perfect.hi - perfect.lo < 0.02f) aim_ = Aim::Early;
    if (aim_ == Aim::Perfect) tau_ = perfect.lo + (perfect.hi - perfect.lo) * rng.Range(0.3f, 0.7f);
    // A little early: down on the block while the last stretch of its swing, a part of
    // the time its edge takes to cross the figure, is still to go.
    float radius = 0.45f;
    if (auto* capsule = player->GetComponent<Engine::CapsuleCollider>()) radius = capsule->radius();
    const Platform& block = *spawner->PlatformAt(target);
    const float crossing =
        glm::degrees((HalfWidth(block, 2.0f) + radius) / kRadius) * block._platformValues.TimeToTravel() / 90.0f;
    if (aim_ == Aim::Early) tau_ = perfect.hi + crossing * rng.Range(0.2f, 0.45f);
}

void AutoplayBot::Tap() {
    Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (!input) return;
    input->FeedPointer(input->screenSize() * 0.5f, true);
    pressed_ = true;
}

void AutoplayBot::Print(const Run& run) {
    char line[320];
    const int n = static_cast<int>(played_.size());
    if (run.preset)
        std::snprintf(line, sizeof line,
                      "{\"run\":%d,\"level\":\"%s\",\"completed\":%s,\"score\":%d,\"jumps\":%d,\"perfect\":%d,"
                      "\"coins\":%d,\"seconds\":%.2f}",
                      n, run.level.c_str(), run.completed ? "true" : "false", run.score, run.jumps, run.perfect,
                      run.coins, run.seconds);
    else
        std::snprintf(line, sizeof line,
                      "{\"run\":%d,\"score\":%d,\"jumps\":%d,\"perfect\":%d,\"coins\":%d,\"seconds\":%.2f}", n,
                      run.score, run.jumps, run.perfect, run.coins, run.seconds);
    if (printLine) printLine(line);
}

void AutoplayBot::EndPresetRun() {
    Player* player = Player::Instance;
    const ChunksManager* spawner = ChunksManager::instance;
    const GameManager* gm = GameManager::instance;
    Run run;
    run.preset = true;
    // The top is reached by landing on the last block; the spawner keeps both until the
    // next tower is built.
    run.completed = (gm && gm->clearedGame) || (spawner && !spawner->order.empty() &&
                                                spawner->LandedIndex() >= static_cast<int>(spawner->order.size()));
    run.score = ShownScore();
    if (player) {
        run.jumps = player->jumpCount;
        run.perfect = player->perfectJumpCount;
        run.coins = player->currencyCount;
    }
    run.seconds = time().unscaledTime() - runStart_;
    const ILevels* levels = GameplayLinks::levels;
    run.level = levels ? levels->LevelName(category, level) : std::to_string(category) + ":" + std::to_string(level);
    played_.push_back(run);
    Print(run);
}

void AutoplayBot::OnDeath(const Events::GameEventArgs&) {
    // A level of a Standard category ends as an endless run does; it is counted when its
    // run stops, with the level's line.
    if (PlayingPreset()) return;
    const GameManager* gm = GameManager::instance;
    const Player* player = Player::Instance;
    const ChunksManager* spawner = ChunksManager::instance;
    Run run;
    run.score = spawner ? spawner->Score() : 0;
    if (player) {
        run.jumps = player->jumpCount;
        run.perfect = player->perfectJumpCount;
        run.coins = player->currencyCount;
    }
    run.seconds = gm ? time().time() - gm->gameStartedTime : 0.0;
    played_.push_back(run);
    Print(run);
}

void AutoplayBot::BetweenRuns() {
    GameManager* gm = GameManager::instance;
    targetIdx_ = tappedIdx_ = -1;
    if (inRun_ && presetRun_) EndPresetRun();
    inRun_ = false;
    if (runsFinished() >= runs) {
        if (!quitAsked_ && requestQuit) requestQuit();
        quitAsked_ = true;
        return;
    }
    if (!startsRuns || gm->phase() != GameManager::Phase::Idle) {
        idleFrames_ = 0;
        return;
    }
    IScreens* screens = GameplayLinks::screens;
    if (category >= 0) {
        // A breath between attempts; a level about to start (the command line's) is
        // left to start by itself.
        ILevels* levels = GameplayLinks::levels;
        if (!levels || levels->LevelStartPending() || ++idleFrames_ < 30) return;
        // The level starts from the menu that is up, as from a level tile: an end-of-run
        // screen is continued first, a menu still on its way is waited for (a while).
        if (screens && screens->ContinueFromEndScreen()) {
            idleFrames_ = 0;
            return;
        }
        if (screens && screens->StartLevel(category, level)) {
            // From the level select the level starts once the menu has moved away.
            idleFrames_ = -150;
            ++started_;
            return;
        }
        if (screens && idleFrames_ < 240) return;
        idleFrames_ = 0;
        if (levels->StartLevel(category, level)) ++started_;
        return;
    }
    // A start that did not take (a menu still opening swallowed the tap) is tried again.
    if (started_ != runsFinished()) {
        if (++idleFrames_ < 60) return;
        idleFrames_ = 0;
        --started_;
    }
    // A short breath between runs, as a player would take.
    if (++idleFrames_ < 20) return;
    idleFrames_ = 0;
    // An end-of-run screen waiting for the player is continued first.
    if (screens && screens->ContinueFromEndScreen()) return;
    ++started_;
    // The menu's start control, when a menu is up; otherwise a tap starts the run.
    if (screens && screens->IsMainMenuOpen())
        screens->StartRun();
    else
        Tap();
}

void AutoplayBot::LateUpdate() {
    Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (pressed_ && input) {
        input->FeedPointer(input->mousePosition(), false);
        pressed_ = false;
        return;  // a release and a press never share a frame
    }
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (!gm->gameStarted) {
        BetweenRuns();
        return;
    }
    if (!inRun_) {
        inRun_ = true;
        presetRun_ = PlayingPreset();
        runStart_ = time().unscaledTime();
        targetIdx_ = tappedIdx_ = -1;
    }

    if (IRevive* revive = GameplayLinks::revive; revive && revive->IsOfferOpen()) {
        if (!watchRevive)
            revive->RefuseOffer();
        else if (revive->CanWatchVideo())
            revive->WatchVideo();
        return;
    }
    Player* player = Player::Instance;
    ChunksManager* spawner = ChunksManager::instance;
    if (!player || !spawner || !player->canUpdate) return;
    // After a revive the blocks wait; a tap now would be spent on a jump that lands nowhere.
    if (player->IsWaitingAfterRevive()) {
        targetIdx_ = tappedIdx_ = -1;
        return;
    }
    const int idx = NextTarget();
    if (idx < 0) return;
    if (idx != targetIdx_) ChooseAim(idx);
    if (aim_ == Aim::Miss || tappedIdx_ == idx || !player->iCanJump) return;
    const float remaining = TimeToArrival(idx);
    if (remaining < 0) return;
    if (presetRun_) {
        Window any{0, 0}, perfect{0, 0};
        Windows(idx, any, perfect);
        if (perfect.lo + 0.02f < perfect.hi)
            tau_ = perfect.Middle();
        else if (any.lo < any.hi)
            tau_ = any.Middle();
        else
            tau_ = perfect.Middle();
    }
    // The tap is read at the next frame's input: look one frame ahead.
    const float nextFrame = time().unscaledDeltaTime() * time().timeScale();
    if (remaining - nextFrame <= tau_) {
        tappedIdx_ = idx;
        Tap();
    }
}

}  // namespace Zentrova::Torvella::Gameplay
