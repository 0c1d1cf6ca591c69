#include "game/level_manager/LevelAutoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/platform/Input.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "game/level_manager/LevelManager.h"

namespace Zentrova::Torvella::LevelManager {

using Gameplay::GameManager;
using Gameplay::Player;
using Level::ChunksManager;
using Level::Platform;

namespace {
constexpr float kRadius = 8.7f;  // the blocks' distance from the tower axis
// Room kept on every side of a block or a fireball for the contact margins.
constexpr float kMargin = 0.12f;

// Fractions of the jump during which the feet are at or above `height`; false
// when the jump never gets that high.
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

// Scaled seconds before (and after) its arrival during which a body of this
// half width overlaps the figure, measured along the swing.
float Overlap(const Platform& block, float halfWidth, const Player& player) {
    float radius = 0.45f;
    if (auto* capsule = player.GetComponent<Engine::CapsuleCollider>()) radius = capsule->radius();
    const float degrees = glm::degrees((halfWidth + radius + kMargin) / kRadius);
    return degrees * block._platformValues.TimeToTravel() / 90.0f;
}

struct Window {
    float lo, hi;
    Window And(const Window& o) const { return {std::max(lo, o.lo), std::min(hi, o.hi)}; }
    float Middle() const { return 0.5f * (lo + hi); }
};

float HalfWidth(const Platform& block, float fallback) {
    auto* box = block.GetComponent<Engine::BoxCollider>();
    return box ? box->size().x * 0.5f : fallback;
}
}  // namespace

float LevelAutoplay::TimeToArrival(int idx) {
    ChunksManager* spawner = ChunksManager::instance;
    Platform* p = spawner ? spawner->PlatformAt(idx) : nullptr;
    if (!p || p->gameOver || !p->gameObject().activeInHierarchy()) return -1;
    const float travel = p->_platformValues.TimeToTravel();
    if (p->isFireball && p->secondRound) return -1;
    if (!p->isFireball && p->IsDestinationReached()) return 0;
    if (p->animating) return std::max(0.0f, travel - p->swingTime());
    if (p->IsWaiting()) return static_cast<float>(std::max(0.0, p->wakeAt() - spawner->scheduleClock())) + travel;
    return -1;
}

int LevelAutoplay::NextTarget() const {
    ChunksManager* spawner = ChunksManager::instance;
    if (!spawner) return -1;
    for (int idx = spawner->LandedIndex() + 1; idx <= spawner->PlatformCount(); ++idx) {
        Platform* p = spawner->PlatformAt(idx);
        if (!p) return -1;
        if (!p->isFireball) return idx;
    }
    return -1;
}

float LevelAutoplay::LeadFor(int target) const {
    ChunksManager* spawner = ChunksManager::instance;
    const Player& player = *Player::Instance;
    const Platform& block = *spawner->PlatformAt(target);
    const float T = player.jumpTransitionTime;
    float up = 0, down = 0, landUp = 0, land = 0;
    // The feet clear the block's top while its edge reaches the figure and
    // come down on it once it has come to rest (a perfect landing), or, when
    // that cannot be, while it is still under the figure just before it stops.
    JumpWindow(player, 1.0f + kMargin, up, down);
    JumpWindow(player, 1.0f, landUp, land);
    const float edge = Overlap(block, HalfWidth(block, 2.0f), player);
    Window any{edge + T * up, T * land + edge - 2.0f * kMargin};
    Window perfect{any.lo, T * land};
    // Fireballs on their way before it: in the air from before each reaches
    // the figure until it has gone by.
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
    if (perfect.lo + 0.02f < perfect.hi) return perfect.Middle();
    if (any.lo < any.hi) return any.Middle();
    return perfect.Middle();
}

void LevelAutoplay::Tap() {
    Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (!input) return;
    input->FeedPointer(input->screenSize() * 0.5f, true);
    pressed_ = true;
}

void LevelAutoplay::EndAttempt() {
    inAttempt_ = false;
    Player* player = Player::Instance;
    ChunksManager* spawner = ChunksManager::instance;
    Attempt a;
    a.completed = LevelManager::TowerTopped();
    a.score = spawner ? spawner->Score() : 0;
    if (player) {
        a.jumps = player->jumpCount;
        a.perfect = player->perfectJumpCount;
        a.coins = player->currencyCount;
    }
    a.seconds = time().unscaledTime() - attemptStart_;
    attempts_.push_back(a);
    std::string name = std::to_string(category) + ":" + std::to_string(level + 1);
    if (LevelManager* lm = LevelManager::instance)
        if (lm->levelSettings && category < static_cast<int>(lm->levelSettings->LevelCategories.size()))
            name = lm->levelSettings->LevelCategories[static_cast<size_t>(category)].Name + ":" +
                   std::to_string(level + 1);
    char line[320];
    std::snprintf(line, sizeof line,
                  "{\"run\":%d,\"level\":\"%s\",\"completed\":%s,\"score\":%d,\"jumps\":%d,\"perfect\":%d,"
                  "\"coins\":%d,\"seconds\":%.2f}",
                  static_cast<int>(attempts_.size()), name.c_str(), a.completed ? "true" : "false", a.score, a.jumps,
                  a.perfect, a.coins, a.seconds);
    if (printLine) printLine(line);
}

void LevelAutoplay::LateUpdate() {
    Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (pressed_ && input) {
        input->FeedPointer(input->mousePosition(), false);
        pressed_ = false;
        return;  // a release and a press never share a frame
    }
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (!gm->gameStarted) {
        // A failed level restarts by itself; the attempt ends here either way.
        if (inAttempt_) EndAttempt();
        if (static_cast<int>(attempts_.size()) >= runs) {
            if (!quitAsked_ && requestQuit) requestQuit();
            quitAsked_ = true;
            return;
        }
        if (!replay || gm->phase() != GameManager::Phase::Idle) {
            idleFrames_ = 0;
            return;
        }
        // A breath between attempts; a level the level manager is about to
        // start (the command line's) is left to it.
        LevelManager* lm = LevelManager::instance;
        if (!lm || lm->LevelStartPending() || ++idleFrames_ < 30) return;
        // With screens the level starts from the main menu, as from a level
        // tile: an end-of-run screen is continued first, a menu still on its
        // way is waited for (a while).
        auto* screens = Gameplay::GameplayLinks::screens.get();
        if (screens && screens->ContinueFromEndScreen()) {
            idleFrames_ = 0;
            return;
        }
        if (screens && !screens->IsMainMenuOpen() && idleFrames_ < 240) return;
        idleFrames_ = 0;
        lm->StartLevel(category, level);
        return;
    }
    if (!inAttempt_) {
        inAttempt_ = true;
        attemptStart_ = time().unscaledTime();
        tappedIdx_ = -1;
    }
    Player* player = Player::Instance;
    if (!player || !player->canUpdate || !player->iCanJump) return;
    const int idx = NextTarget();
    if (idx < 0 || idx == tappedIdx_) return;
    const float remaining = TimeToArrival(idx);
    if (remaining < 0) return;
    const float lead = LeadFor(idx);
    // The tap is read on the next frame: look one frame ahead.
    const float nextFrame = time().unscaledDeltaTime() * time().timeScale();
    if (remaining - nextFrame <= lead) {
        tappedIdx_ = idx;
        Tap();
    }
}

}  // namespace Zentrova::Torvella::LevelManager
