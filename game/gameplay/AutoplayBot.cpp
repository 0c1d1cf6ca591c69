#include "game/gameplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/platform/Input.h"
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

// Fractions of the jump at which the figure's feet pass `height` going up and
// coming down; false when the jump never gets that high.
bool JumpWindow(const Player& p, float height, float& up, float& down) {
    const int samples = 400;
    up = -1;
    down = -1;
    for (int i = 0; i <= samples; ++i) {
        const float u = static_cast<float>(i) / samples;
        if (p.jumpDelta * p.jumpAnimationCurve.Evaluate(u) >= height) {
            if (up < 0) up = u;
            down = u;
        }
    }
    return up >= 0;
}
}  // namespace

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

float AutoplayBot::TimeToRest(int idx) {
    ChunksManager* spawner = ChunksManager::instance;
    Platform* p = spawner ? spawner->PlatformAt(idx) : nullptr;
    if (!p || p->gameOver) return -1;
    const float travel = p->_platformValues.TimeToTravel();
    if (p->IsDestinationReached()) return 0;
    if (p->IsSwinging()) return std::max(0.0f, travel - p->swingTime());
    if (p->IsWaiting()) return static_cast<float>(std::max(0.0, p->wakeAt() - spawner->scheduleClock())) + travel;
    return -1;
}

void AutoplayBot::ChooseAim(int idx) {
    targetIdx_ = idx;
    auto& rng = Engine::Random::Global();
    const float roll = rng.Value();
    const float miss = missChancePerBlock * static_cast<float>(std::max(0, idx - safeBlocks));
    aim_ = roll < miss ? Aim::Miss : roll < miss + earlyChance ? Aim::Early : Aim::Perfect;

    Player* player = Player::Instance;
    ChunksManager* spawner = ChunksManager::instance;
    Platform* block = spawner ? spawner->PlatformAt(idx) : nullptr;
    if (!player || !block) return;
    const float T = player->jumpTransitionTime;
    float up = 0, down = 0;
    // The feet must clear the new block's top (one block above where the figure stands).
    if (!JumpWindow(*player, 1.08f, up, down)) {
        aim_ = Aim::Miss;
        return;
    }
    float landUp = 0, land = 0;
    JumpWindow(*player, 1.0f, landUp, land);
    float halfWidth = 2.0f, radius = 0.45f;
    if (auto* box = block->GetComponent<Engine::BoxCollider>()) halfWidth = box->size().x * 0.5f;
    if (auto* capsule = player->GetComponent<Engine::CapsuleCollider>()) radius = capsule->radius();
    const float leadDegrees = glm::degrees((halfWidth + radius) / kRadius);
    const float lead = leadDegrees * block->_platformValues.TimeToTravel() / 90.0f;
    const float perfectLo = lead + T * up;
    const float perfectHi = T * land;
    if (aim_ == Aim::Perfect && perfectHi - perfectLo < 0.02f) aim_ = Aim::Early;
    if (aim_ == Aim::Perfect) tau_ = perfectLo + (perfectHi - perfectLo) * rng.Range(0.3f, 0.7f);
    if (aim_ == Aim::Early) tau_ = T * land + lead * rng.Range(0.2f, 0.45f);
}

void AutoplayBot::Tap() {
    Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (!input) return;
    const glm::vec2 centre = input->screenSize() * 0.5f;
    input->FeedPointer(centre, true);
    pressed_ = true;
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
        targetIdx_ = tappedIdx_ = -1;
        if (gm->phase() != GameManager::Phase::Idle) {
            idleFrames_ = 0;
            return;
        }
        // A start that did not take (a menu still opening swallowed the tap) is tried again.
        if (started_ != finished_) {
            if (++idleFrames_ < 60) return;
            idleFrames_ = 0;
            --started_;
        }
        if (finished_ >= runs) {
            if (!quitAsked_ && requestQuit) requestQuit();
            quitAsked_ = true;
            return;
        }
        // A short breath between runs, as a player would take.
        if (++idleFrames_ < 20) return;
        idleFrames_ = 0;
        // An end-of-run screen waiting for the player is continued first.
        if (GameplayLinks::screens && GameplayLinks::screens->ContinueFromEndScreen()) return;
        ++started_;
        // The menu's start control, when a menu is up; otherwise a tap starts the run.
        if (GameplayLinks::screens && GameplayLinks::screens->IsMainMenuOpen()) {
            GameplayLinks::screens->CloseMainMenu();
            gm->GameStart();
        } else {
            Tap();
        }
        return;
    }

    Player* player = Player::Instance;
    ChunksManager* spawner = ChunksManager::instance;
    if (!player || !spawner || !player->canUpdate) return;
    const int idx = spawner->LandedIndex() + 1;
    if (idx > spawner->PlatformCount()) return;
    if (idx != targetIdx_) ChooseAim(idx);
    if (aim_ == Aim::Miss || tappedIdx_ == idx || !player->iCanJump) return;
    const float remaining = TimeToRest(idx);
    if (remaining < 0) return;
    // The tap is read on the next frame: look one frame ahead.
    const float nextFrame = time().unscaledDeltaTime() * time().timeScale();
    if (remaining - nextFrame <= tau_) {
        tappedIdx_ = idx;
        Tap();
    }
}

void AutoplayBot::OnDeath(const Events::GameEventArgs&) {
    GameManager* gm = GameManager::instance;
    Player* player = Player::Instance;
    ChunksManager* spawner = ChunksManager::instance;
    ++finished_;
    const double seconds = gm ? time().time() - gm->gameStartedTime : 0.0;
    char line[256];
    std::snprintf(line, sizeof line,
                  "{\"run\":%d,\"score\":%d,\"jumps\":%d,\"perfect\":%d,\"coins\":%d,\"seconds\":%.2f}", finished_,
                  spawner ? spawner->Score() : 0, player ? player->jumpCount : 0, player ? player->perfectJumpCount : 0,
                  player ? player->currencyCount : 0, seconds);
    if (printLine) printLine(line);
}

}  // namespace Zentrova::Torvella::Gameplay
