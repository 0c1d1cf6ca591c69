/*
 * Drives the jumping figure through a run: its jumps, its landings on blocks, the streak of
 * perfect jumps, and its death or revive. Jump starts a routine that sets the height before
 * physics steps, and contacts arrive in Land, which sorts them into ground, successful landing or
 * failure. A success feeds the streak and lets the camera and eyes follow; a failure either ends
 * the run or waits for the answer to a revive offer. The steps talk through shared flags:
 * canUpdate lets landings count, iCanJump marks a finished jump, jumpTimer tells how far the jump
 * has run, and the two waiting flags bracket a revive.
 */
#include "game/gameplay/Player.h"
#include "game/accessibility/Accessibility.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SoundRequests.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/TweenAnimation.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "game/fx/PerfectJumpParticles.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Platform.h"
#include "game/themes/ThemeBuilder.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::Gameplay {

using Level::ChunksManager;
using Level::Platform;
namespace Events = Zentrova::Framework::Events;

namespace {
const glm::vec3 kFarAway{99999.0f, 99999.0f, 99999.0f};

// Switches a shared effect instance off after a while; the timer lives on the
// instance, so it outlives the figure that showed it.
class PooledEffect : public Engine::Component {
public:
    // The pending timer is dropped first, so showing the instance again extends its life: shown at
    // 0 s and again at 2 s with 3 s each, it goes off at 5 s and not at 3 s.
    void HideAfter(float seconds) {
        CancelInvoke("Hide");
        Invoke("Hide", seconds, [this] { gameObject().SetActive(false); });
    }
};

Events::GameEventManager& Bus() {
    return Events::GameEventManager::Instance();
}

// Climbs the parents to the topmost object, so Land can recognise scenery by the name of its root.
// Null in gives null out.
Engine::GameObject* RootOf(Engine::GameObject* o) {
    if (!o) return nullptr;
    Engine::Transform* t = &o->transform();
    while (t->parent()) t = t->parent();
    return &t->gameObject();
}
}  // namespace

Engine::Animator* Player::animator() {
    if (!animator_) animator_ = gameObject().GetComponentInChildren<Engine::Animator>(true);
    return animator_;
}

bool Player::RunGoing() const {
    GameManager* gm = GameManager::instance;
    return gm && gm->gameStarted;
}

// Looks up the body and collider and records where the eyes sit. Those x values are the rest
// positions from which handleEyes works out its offsets. A missing eye still gets an entry of 0,
// which keeps the indices of both lists in step.
void Player::OnEnable() {
    Engine::Provide<Player>(*this, this);
    rb = GetComponent<Engine::RigidBody>();
    c = GetComponent<Engine::Collider>();
    eyesPositions.clear();
    for (size_t i = 0; i < eyes.size() && i < 2; ++i)
        eyesPositions.push_back(eyes[i] ? eyes[i]->transform().localPosition().x : 0.0f);
}

void Player::Start() {
    startPosition = transform().position();
    startRotation = transform().rotation();
    // Eyes may have been assigned after the figure was enabled.
    if (eyesPositions.size() < std::min<size_t>(eyes.size(), 2)) OnEnable();
    // The flag keeps a second Start from subscribing twice. OnDestroy removes the same three pairs
    // of event and method, so a new subscription has to be added in both places.
    if (!subscribed_) {
        Bus().Subscribe(EventNames::OnReviveAccepted, Events::Handler::Of(this, &Player::OnReviveAccepted));
        Bus().Subscribe(EventNames::OnReviveUnsuccessful, Events::Handler::Of(this, &Player::OnReviveDeclined));
        Bus().Subscribe(EventNames::OnReviveRefused, Events::Handler::Of(this, &Player::OnReviveDeclined));
        subscribed_ = true;
    }
    CreatePools();
}

void Player::OnDestroy() {
    if (subscribed_) {
        Bus().Unsubscribe(EventNames::OnReviveAccepted, Events::Handler::Of(this, &Player::OnReviveAccepted));
        Bus().Unsubscribe(EventNames::OnReviveUnsuccessful, Events::Handler::Of(this, &Player::OnReviveDeclined));
        Bus().Unsubscribe(EventNames::OnReviveRefused, Events::Handler::Of(this, &Player::OnReviveDeclined));
        subscribed_ = false;
    }
    for (auto& e : activeEffects)
        if (e) scene().Destroy(e.Get());
    if (feverModeObject) scene().Destroy(feverModeObject.Get());
}

void Player::CreatePools() {
    // The shared instances exist before the first perfect jump, far off screen,
    // so no landing ever pays for creating an effect.
    if (PerfectJumpSequences.empty()) return;
    // The template name of the first sequence creates the burst for all stages: InstantiatePool
    // reuses the instance once it exists, and the stage is then chosen by the number passed to
    // PlayParticles.
    const PerfectJumpSequence& first = PerfectJumpSequences.front();
    if (!first.Animation().empty() && !effectPool->poolInstance) {
        if (Engine::GameObject* burst = InstantiatePool(first.Animation(), kFarAway, glm::quat(1, 0, 0, 0)))
            if (auto* particles = burst->GetComponentInChildren<FX::PerfectJumpParticles>(true))
                particles->PlayParticles(0);
    }
    if (!PerfectJumpBonusText.empty()) {
        if (!effectPool->poolInstance1)
            InstantiatePoolAlternate(PerfectJumpBonusText, kFarAway, glm::quat(1, 0, 0, 0), "+0");
        if (!effectPool->poolInstance2)
            InstantiatePoolAlternate(PerfectJumpBonusText, kFarAway, glm::quat(1, 0, 0, 0), "+0");
    }
}

// Shows the one shared burst at the given place for 3 seconds. The name is used only when no live
// instance exists, either on first use or after the scene destroyed the old one; otherwise the
// existing object is moved and switched on again.
Engine::GameObject* Player::InstantiatePool(const std::string& templateName, const glm::vec3& position,
                                            const glm::quat& rotation) {
    Engine::GameObject* instance = effectPool->poolInstance.Get();
    if (!instance) {
        instance = scene().Instantiate(templateName);
        if (!instance) return nullptr;
        instance->AddComponent<PooledEffect>();
        effectPool->poolInstance = instance;
    }
    instance->transform().SetPosition(position);
    instance->transform().SetRotation(rotation);
    instance->SetActive(true);
    if (auto* pooled = instance->GetComponent<PooledEffect>()) pooled->HideAfter(3.0f);
    return instance;
}

// Shows a bonus text from a pair of instances used in turn, so a new text can appear while the
// previous one is still on screen. An lastID of 0 picks poolInstance1, 1 picks poolInstance2, and
// the toggle happens before the pick.
Engine::GameObject* Player::InstantiatePoolAlternate(const std::string& templateName, const glm::vec3& position,
                                                     const glm::quat& rotation, const std::string& text) {
    effectPool->lastID = effectPool->lastID == 0 ? 1 : 0;
    Engine::Weak<Engine::GameObject>& slot =
        effectPool->lastID == 0 ? effectPool->poolInstance1 : effectPool->poolInstance2;
    Engine::GameObject* instance = slot.Get();
    const bool fresh = !instance;
    if (fresh) {
        instance = scene().Instantiate(templateName);
        if (!instance) return nullptr;
        instance->AddComponent<PooledEffect>();
        slot = instance;
    }
    for (auto* mesh : instance->GetComponentsInChildren<Engine::TextMesh>(true)) mesh->text = text;
    instance->transform().SetPosition(position);
    instance->transform().SetRotation(rotation);
    instance->SetActive(true);
    // A reused instance has already played its tweens, so they are started over; a newly created
    // one is left alone.
    if (!fresh)
        for (auto* tween : Engine::TweenAnimation::On(*instance, {}, true)) tween->Restart(true);
    if (auto* pooled = instance->GetComponent<PooledEffect>()) pooled->HideAfter(1.5f);
    return instance;
}

void Player::ZeroVelocity() {
    if (!rb) return;
    rb->SetVelocity(glm::vec3(0.0f));
    rb->SetAngularVelocity(glm::vec3(0.0f));
}

// Changes only the height and keeps x and z. With a body present the move goes through the body,
// so that physics and the drawn figure do not work from different positions.
void Player::SetHeight(float y) {
    glm::vec3 p = transform().position();
    p.y = y;
    if (rb)
        rb->SetPosition(p);
    else
        transform().SetPosition(p);
}

// Prepares the figure for a new run: counters and pitch go back to the start, landings count
// again, and effects left from the last run are destroyed. The body is made non-kinematic before
// its velocities are cleared.
void Player::StartGame() {
    jumpCount = perfectJumpCount = currencyCount = 0;
    PerfectJumpCounter = PerfectJumpActiveSequence = 0;
    if (GameplayLinks::screens) GameplayLinks::screens->HidePerfectCounter();
    Engine::SoundRequests::ResetSoundPitch("Perfect");
    canUpdate = true;
    if (!rb) rb = GetComponent<Engine::RigidBody>();
    if (rb) {
        rb->SetIsKinematic(false);
        ZeroVelocity();
    }
    cameraFollow = CameraFollow::instance.get();
    // With no block remembered, a jump that meets nothing new ends as a landing on the ground.
    standingOn_.Reset();
    // Cancelling first leaves a single pending eye move even when runs are started in quick
    // succession.
    CancelInvoke("handleEyes");
    Invoke("handleEyes", 0.2f, [this] { handleEyes(0, false); });
    if (GameManager* gm = GameManager::instance) perfectLenience = gm->PerfectJumpPrecision;
    for (auto* trail : gameObject().GetComponentsInChildren<Engine::TrailRenderer>(true)) trail->Clear();
    for (auto& e : activeEffects)
        if (e) scene().Destroy(e.Get());
    activeEffects.clear();
}

// Starts one jump, replacing a jump routine still in progress. Call it when the figure stands:
// JumpMotion takes the current height as the height to come back to. While a revive offer is open
// the call does nothing, so the fallen figure cannot jump.
void Player::Jump() {
    if (waitingBeforeRevive) return;
    iCanJump = false;
    if (Engine::Animator* a = animator()) {
        a->SetSpeed(1);
        a->Play("Jump", 0.0f);
    }
    StopRoutine(jumpCoor);
    jumpCoor = StartRoutine(JumpMotion(1.0f));
    Engine::SoundRequests::PlaySound("CharacterJump");
    Engine::SoundRequests::PlaySound("Jump");
    jumpCount += 1;
    Bus().Notify(EventNames::OnJump, {1});
}

// Moves the figure along the jump curve from its current height and back. With a start of 2, a
// jumpDelta of 3 and a curve value of 0.5 the figure is put at 3.5. A landing on a block normally
// stops this routine early; the part after the loop handles a jump that came down without one.
Engine::Routine Player::JumpMotion(float speed) {
    // A small positive value rather than 0, because 0 means no jump is running: Land would not see
    // the figure as rising, and FeverSpin would end before its first turn.
    jumpTimer = 0.01f;
    if (enableFeverMode && !Accessibility::ReducedMotion()) {
        StopRoutine(feverSpin_);
        feverSpin_ = StartRoutine(FeverSpin());
    }
    const float start = transform().position().y;
    const float target = start + jumpDelta;
    const float duration = std::max(jumpTransitionTime, 1e-3f);
    float t = 0;
    for (;;) {
        // Each move is made before the world steps, so the step right after the tap
        // already sees the figure rise (and a block meets it where it is drawn).
        co_await Engine::BeforePhysicsStep{};
        t += time().fixedDeltaTime() * speed;
        jumpTimer = t;
        if (t >= duration) break;
        SetHeight(start + (target - start) * jumpAnimationCurve.Evaluate(t / duration));
    }
    SetHeight(start);
    // Back where it stood: a step sees it there, and a contact lands it as usual.
    co_await Engine::NextPhysicsStep{};
    // An iCanJump that is still false means no contact has ended the jump. With canUpdate off the
    // fallback is skipped, since the figure is then dead or disabled and must not score a landing.
    // The return matters because Land has already dealt with a queued jump.
    if (!iCanJump && canUpdate) {
        // Put back exactly where it stood, the figure may touch nothing new; it
        // still lands on what it stands on, or it could never jump again.
        LandWhereItStands();
        co_return;
    }
    co_await Engine::WaitUntil{[this] { return iCanJump; }};
    ZeroVelocity();
    if (immediateJump) {
        immediateJump = false;
        Jump();
    }
}

// Builds the contact that physics did not report and passes it to Land, so this landing follows
// the same rules as a real one. With a remembered block the contact names that block, its collider
// and one point with an upward normal; without one it stays empty.
void Player::LandWhereItStands() {
    Engine::Collision contact;
    if (Platform* block = standingOn_.Get()) {
        contact.gameObject = &block->gameObject();
        contact.collider = block->GetComponent<Engine::Collider>();
        Engine::ContactPoint point;
        point.point = transform().position();
        point.normal = glm::vec3(0.0f, 1.0f, 0.0f);
        point.otherCollider = contact.collider;
        point.thisCollider = c;
        contact.contacts.push_back(point);
    }
    // No block under it: the ground, or whatever it stood on like the ground.
    Land(contact);
}

// Turns the figure once around the vertical axis during a fever jump. It takes 90 % of the jump
// time, so the turn is over before the figure is down: a jump of 0.5 s gives 0.45 s at 800 degrees
// per second. A landing sets jumpTimer to 0 and ends it early.
Engine::Routine Player::FeverSpin() {
    const float duration = 0.9f * std::max(jumpTransitionTime, 1e-3f);
    const float rate = 360.0f / duration;
    const glm::quat rest = transform().localRotation();
    float t = 0;
    while (t < duration && jumpTimer > 0) {
        float dt = time().deltaTime();
        transform().SetLocalRotation(glm::angleAxis(glm::radians(rate * dt), glm::vec3(0, 1, 0)) *
                                     transform().localRotation());
        t += dt;
        co_await Engine::NextFrame{};
    }
    // Frame times rarely add up to exactly one turn, so the saved rotation is restored instead of
    // keeping the remainder.
    transform().SetLocalRotation(rest);
}

// Remembers a jump asked for in mid-air. The next landing that leaves the run going plays it,
// unless jumpQueueTimeout passes first and ignoreImmediateJump drops it. A further request
// restarts that time.
void Player::runTimer() {
    immediateJump = true;
    Engine::Log::Info("jump while in air");
    CancelInvoke("ignoreImmediateJump");
    Invoke("ignoreImmediateJump", jumpQueueTimeout, [this] { ignoreImmediateJump(); });
}

void Player::ignoreImmediateJump() {
    immediateJump = false;
    Engine::Log::Info("cancel jump immediate");
}

// Once canUpdate is off, Land no longer judges contacts, so a disabled figure can neither score
// nor die from a block.
void Player::DisablePlayer() {
    canUpdate = false;
    Platforms.clear();
}

void Player::RunFinished() {
    if (Engine::Animator* a = animator()) a->Play("Celebration");
}

void Player::ResetAnimation() {
    if (Engine::Animator* a = animator()) a->Play("Idle", 0.0f);
}

// An effect still attached from before is destroyed first, so at most one hangs on the figure. The
// mode is switched on even when no effect template is set or creating it fails, because the spin
// and the streak logic depend on the flag alone.
void Player::EnableFeverMode() {
    if (feverModeObject) scene().Destroy(feverModeObject.Get());
    feverModeObject.Reset();
    if (!FeverModeEffect.empty())
        if (Engine::GameObject* effect = scene().Instantiate(FeverModeEffect, &transform())) {
            effect->transform().SetLocalPosition(glm::vec3(0.0f));
            feverModeObject = effect;
        }
    enableFeverMode = true;
}

void Player::DisableFeverMode() {
    enableFeverMode = false;
    if (feverModeObject) scene().Destroy(feverModeObject.Get());
    feverModeObject.Reset();
}

void Player::OnCollisionEnter(const Engine::Collision& collision) {
    Land(collision);
}

// Judges one contact, real or built by LandWhereItStands. Ground and objects without a Platform
// end the jump; a block leads to success or failure. A queued jump is played last, once the
// landing has fully settled.
void Player::Land(const Engine::Collision& contact) {
    // Contacts of a dead or disabled figure change nothing in the run, but iCanJump must still be
    // set: JumpMotion may be waiting for it.
    if (!canUpdate) {
        iCanJump = true;
        return;
    }
    // The first half of the jump counts as rising. With a jumpTransitionTime of 0.4, a block met
    // at 0.15 was hit from below or the side and fails, while one met at 0.25 can be a landing. A
    // standing figure has jumpTimer 0 and is not rising.
    const bool rising = jumpTimer > 0 && jumpTimer <= 0.5f * jumpTransitionTime;
    Engine::Log::Info("Landed with jumpTimer at " + std::to_string(jumpTimer) + " / " +
                      std::to_string(jumpTransitionTime));
    Platform* block = contact.gameObject ? contact.gameObject->GetComponent<Platform>() : nullptr;
    const bool fireball = block && block->isFireball;
    Engine::GameObject* root = RootOf(contact.gameObject);
    // This test makes a difference only for a block placed under such a root: it is then stood on
    // like the ground and is not judged as a block.
    const bool ground = root && root->name().find("Environment") != std::string::npos;

    // Anything that is neither a block nor the ground is stood on like the ground.
    if (ground || !block) {
        standingOn_.Reset();
        Engine::SoundRequests::PlaySound("CharacterLand");
        jumpTimer = 0;
        iCanJump = true;
        Engine::Log::Info(std::string("immediateJump ") + (immediateJump ? "True" : "False"));
        ZeroVelocity();
    } else {
        // The landing takes over the height from here. A jump routine left running would move the
        // figure back towards its starting height and undo the placement on the block's top.
        StopRoutine(jumpCoor);
        // The figure has to be near the top of the block, not beside it. For a block at height 3,
        // a figure at 3.85 or lower fails and one at 3.9 lands. A fireball fails at any height.
        const bool failure = rising || fireball || transform().position().y <= block->transform().position().y + 0.85f;
        if (failure)
            onCollisionFailure(contact, false);
        else
            onCollisionSuccess(*block, contact);
        // A success can still turn into a death in PerfectJumps mode, which shows only in
        // canUpdate. Without this second test a queued jump would start on a dead figure.
        const bool ended = failure || !canUpdate;
        if (fireball && GameplayLinks::levels) {
            std::string fire = GameplayLinks::levels->FireParticlesTemplate();
            if (!fire.empty())
                if (Engine::GameObject* effect = scene().Instantiate(fire, &transform())) {
                    effect->transform().SetLocalPosition(glm::vec3(0.0f));
                    // Kept so that the next StartGame or OnDestroy can destroy the flames, which
                    // hang on the figure.
                    activeEffects.emplace_back(effect);
                }
        }
        iCanJump = true;
        if (ended) return;
    }
    if (immediateJump) {
        immediateJump = false;
        Jump();
    }
}

// Settles the figure on a block it came down on: the streak is judged first, then the figure is
// placed and the block stopped, then the eyes and camera move on. During the wait after a revive
// the contact is ignored.
void Player::onCollisionSuccess(Platform& block, const Engine::Collision& contact) {
    if (waitingAfterRevive) return;
    block.targetX = block.transform().localPosition().x;
    GameManager* gm = GameManager::instance;
    const GameMode mode = gm ? gm->gameMode : GameMode::Standard;
    if (mode == GameMode::Standard || (mode == GameMode::PerfectJumps && RunGoing())) {
        perfectJump = HandlePerfectJump(block);
        // In this mode a landing out of line ends the run. It is passed on as a failure without
        // the sideways push, and the return keeps the rest of the landing from happening.
        if (mode == GameMode::PerfectJumps && !perfectJump) {
            onCollisionFailure(contact, true);
            return;
        }
    }
    Engine::Log::Info("<color=green> NO CONTACT</color>");
    ZeroVelocity();
    jumpTimer = 0;
    standingOn_ = &block;
    // On its top, however far into it the step that met it went: nothing lifts the
    // figure afterwards.
    Engine::Collider* top = contact.collider ? contact.collider : block.GetComponent<Engine::Collider>();
    if (top) SetHeight(top->bounds().max().y);
    if (!gm || gm->stopOnCollision) {
        block.onPlayerJumped();
        LandingVibration();
    }
    ChunksManager* spawner = ChunksManager::instance;
    int next = block.idx;
    // The last block has no successor to look at; -1 makes handleEyes centre the eyes.
    if (spawner && next == spawner->PlatformCount()) next = -1;
    handleEyes(next, false);
    if (CameraFollow* camera = cameraFollow.Get())
        camera->goUp();
    else if (CameraFollow::instance)
        CameraFollow::instance->goUp();
    Engine::SoundRequests::PlaySound("CharacterLand");
}

void Player::LandingVibration() {
    if (!RunGoing()) return;
    if (perfectJump) {
        // The first block of a streak only sets the line, so it is not counted. With
        // perfectJumpStreakToVibrate at 4, the first landing is light, the second to fourth are
        // medium, and the fifth onwards are heavy.
        const int n = PerfectJumpTotal - 1;
        if (n <= 0)
            Engine::Haptics::Vibrate("Light");
        else if (n < perfectJumpStreakToVibrate)
            Engine::Haptics::Vibrate("Medium");
        else
            Engine::Haptics::Vibrate("Heavy");
    } else {
        Engine::Haptics::Vibrate("Light");
    }
}

// Decides whether the block lines up with the previous one and keeps the streak. The first landing
// is accepted without reward, since there is nothing to compare it with; later ones must be within
// perfectLenience degrees of the last angle. A miss resets the streak but still counts as the
// first block of the next one, so the following landing is compared with it and can earn a reward.
bool Player::HandlePerfectJump(Platform& block) {
    // Coming down on the same block again is no perfect jump, yet the streak stays as it was.
    if (!Platforms.empty() && Platforms.back().Get() == &block) return false;
    const float a = block.CurrentAngle();
    bool result = false;
    bool award = false;
    if (PerfectJumpActiveSequence == 0 && PerfectJumpCounter == 0) {
        result = true;
    } else if (std::fabs(a - PerfectLastJumpX) < perfectLenience) {
        result = true;
        award = true;
    } else {
        if (GameplayLinks::screens) GameplayLinks::screens->HidePerfectCounter();
        PerfectJumpCounter = PerfectJumpActiveSequence = PerfectJumpTotal = 0;
        Platforms.clear();
        Engine::SoundRequests::ResetSoundPitch("Perfect");
    }
    PerfectJumpTotal += 1;
    PerfectJumpCounter += 1;
    PerfectLastJumpX = a;

    if (!PerfectJumpSequences.empty()) {
        const int s = std::clamp(PerfectJumpActiveSequence, 0, static_cast<int>(PerfectJumpSequences.size()) - 1);
        // Taken before the stage may advance below, so this landing is still paid with the score
        // and burst of the stage it was made in.
        const PerfectJumpSequence stage = PerfectJumpSequences[static_cast<size_t>(s)];
        // The opening stage needs one landing more than its JumpCount because its first landing
        // earns nothing. With a JumpCount of 3 it lasts four landings, while a later stage with
        // the same count lasts three. The last stage has no successor and is kept.
        if (PerfectJumpCounter > stage.JumpCount ||
            (PerfectJumpCounter == stage.JumpCount && PerfectJumpActiveSequence >= 1)) {
            if (PerfectJumpActiveSequence < static_cast<int>(PerfectJumpSequences.size()) - 1)
                PerfectJumpActiveSequence += 1;
            PerfectJumpCounter = 0;
        }
        // Compared by score, not by index, so an earlier stage with the same score as the last one
        // also starts fever mode.
        if (stage.Score == PerfectJumpSequences.back().Score && !enableFeverMode) EnableFeverMode();
        Platforms.emplace_back(&block);

        if (award) {
            GameManager* gm = GameManager::instance;
            const GameMode mode = gm ? gm->gameMode : GameMode::Standard;
            ChunksManager* spawner = ChunksManager::instance;
            if (PerfectJumpTotal == 6)
                Engine::SoundRequests::PlaySound(Themes::ThemeBuilder::ThemeString("theme{X}Cheer"));
            // The unrewarded first block is left out: the second aligned landing has a total of 2
            // and shows 1.
            if (mode == GameMode::Standard && GameplayLinks::screens)
                GameplayLinks::screens->ShowPerfectCounter(PerfectJumpTotal - 1);
            if (mode == GameMode::Standard) Bus().Notify(EventNames::OnScoreIncrease, {stage.Score});
            if (spawner) spawner->SetScore(spawner->Score() + stage.Score);
            if (!stage.Animation().empty()) {
                const glm::vec3 at(0.0f, block.transform().position().y + 0.5f, transform().position().z - 0.65f);
                if (Engine::GameObject* burst = InstantiatePool(stage.Animation(), at, glm::quat(1, 0, 0, 0)))
                    if (auto* particles = burst->GetComponentInChildren<FX::PerfectJumpParticles>(true))
                        particles->PlayParticles(s);
                if (mode != GameMode::PerfectJumps && !PerfectJumpBonusText.empty()) {
                    int extra = GameplayLinks::leveling ? GameplayLinks::leveling->PerfectJumpScore() : 0;
                    InstantiatePoolAlternate(PerfectJumpBonusText, at, glm::quat(1, 0, 0, 0),
                                             "+" + std::to_string(stage.Score + extra));
                }
            }
            perfectJumpCount += 1;
            Bus().Notify(EventNames::OnPerfectJump, {1});
            Engine::SoundRequests::PlaySound("Perfect");
            // The whole streak lights up again with each reward. Blocks destroyed in the meantime
            // yield null and are skipped.
            for (auto& p : Platforms)
                if (Platform* streakBlock = p.Get()) streakBlock->Flash();
        }
    } else {
        Platforms.emplace_back(&block);
    }
    if (!result && enableFeverMode) DisableFeverMode();
    return result;
}

// Records the contact and chooses between the end of the run and a revive offer. The offer needs
// standard mode, no revive used so far and a revive service that agrees. The contact is stored
// because both Death and a later ReviveSuccesful read it. noPush selects the push away from the
// tower's blocks by a fixed force instead of the block's direction.
void Player::onCollisionFailure(const Engine::Collision& contact, bool noPush) {
    if (waitingAfterRevive) return;
    disableForce = noPush;
    deathContact = DeathContact{};
    deathContact.object = contact.gameObject;
    deathContact.collider = contact.collider;
    // A contact without points falls back to the figure's own position, so the force in Death has
    // a place to act.
    deathContact.point = contact.contacts.empty() ? transform().position() : contact.contacts.front().point;
    deathContact.valid = true;
    GameManager* gm = GameManager::instance;
    const bool standard = !gm || gm->gameMode == GameMode::Standard;
    const bool offer = GameplayLinks::revive && GameplayLinks::revive->CanOfferRevive();
    if (reviveUsed || !standard || !offer) {
        Death(true);
        return;
    }
    // Set before Death, which may send the revive request: answers are ignored while this flag is
    // off.
    waitingBeforeRevive = true;
    canUpdate = false;
    if (ChunksManager* spawner = ChunksManager::instance) spawner->SetFrozen(true);
    Death(false);
}

// Lets the figure fall and clears the streak. With reset the run is over; without it the game
// waits for the revive answer, and the block list is kept until that answer comes.
void Player::Death(bool reset) {
    Engine::Log::Info("<color=red> CONTACT</color>");
    canUpdate = false;
    StopRoutine(jumpCoor);
    if (reset) {
        if (GameplayLinks::leveling) GameplayLinks::leveling->SetStillAlive(false);
        if (GameManager* gm = GameManager::instance) gm->GameOver(false);
    } else {
        Engine::Haptics::Vibrate("Heavy");
        CameraFollow* camera = cameraFollow ? cameraFollow.Get() : CameraFollow::instance;
        ChunksManager* spawner = ChunksManager::instance;
        // The request is sent directly only when there is no camera or spawner to start the camera
        // move with.
        if (camera && spawner)
            camera->moveOutRevive(spawner->calculateContainerBoundsEndless(), 0);
        else
            Bus().Notify(EventNames::OnReviveRequestEvent);
    }
    if (rb) {
        // The constraints are lifted and gravity switched on before the push, or the body could
        // not tumble away freely.
        rb->SetConstraints(Engine::RigidbodyConstraints::None);
        rb->SetUseGravity(true);
        Platform* block = deathContact.object ? deathContact.object->GetComponent<Platform>() : nullptr;
        if (block && !disableForce) {
            // The block knocks the figure along x according to its direction: 1 pushes towards
            // negative x, -1 towards positive x, and a second-round block, whose direction is 0,
            // adds no force.
            rb->AddForceAtPosition(collisionForce * block->GetDirection() * glm::vec3(-1.0f, 0.0f, 0.0f),
                                   deathContact.point);
        } else {
            rb->AddForceAtPosition(glm::vec3(0.0f, 0.0f, 300.0f), deathContact.point);
        }
    }
    if (GameplayLinks::screens) GameplayLinks::screens->HidePerfectCounter();
    PerfectJumpCounter = PerfectJumpActiveSequence = PerfectJumpTotal = 0;
    DisableFeverMode();
    Engine::SoundRequests::ResetSoundPitch("Perfect");
    if (reset) Platforms.clear();
    Engine::SoundRequests::PlaySound("CharacterDeath");
    Engine::SoundRequests::PlaySound(Themes::ThemeBuilder::ThemeString("theme{X}Death"));
}

void Player::OnReviveAccepted(const Events::GameEventArgs&) {
    ReviveSuccesful();
}

void Player::OnReviveDeclined(const Events::GameEventArgs&) {
    ReviveUnsuccesful();
}

// Puts the fallen figure back upright on the block that hit it and resumes the run after a pause.
// Motion is frozen and cleared before the figure is moved, so no speed from the fall carries over.
// With reviveUsed set, the next failure ends the run without an offer.
void Player::ReviveSuccesful() {
    if (!waitingBeforeRevive) return;  // only the figure that offered a revive answers it
    canUpdate = true;
    reviveUsed = true;
    PerfectJumpCounter = PerfectJumpActiveSequence = PerfectJumpTotal = 0;
    DisableFeverMode();
    Engine::SoundRequests::ResetSoundPitch("Perfect");
    if (CameraFollow* camera = cameraFollow ? cameraFollow.Get() : CameraFollow::instance) camera->ResetCameraRevive();
    if (rb) {
        using C = Engine::RigidbodyConstraints;
        // Height included: only the jump and the landings move the figure in a run.
        rb->SetConstraints(C::FreezeAll);
        rb->SetUseGravity(false);
        ZeroVelocity();
    }
    if (rb) {
        rb->SetPosition(startPosition);
        rb->SetRotation(startRotation);
    } else {
        transform().SetPosition(startPosition);
        transform().SetRotation(startRotation);
    }
    Engine::GameObject* hit = deathContact.object.Get();
    Platform* block = hit ? hit->GetComponent<Platform>() : nullptr;
    if (Engine::Collider* collider = deathContact.collider.Get()) {
        glm::vec3 p = transform().position();
        // The height of the collider is added to the block's position: at height 4 with a vertical
        // extent of 0.5, the figure is placed at 5.
        p.y = hit->transform().position().y + 2.0f * collider->bounds().extents.y;
        if (rb)
            rb->SetPosition(p);
        else
            transform().SetPosition(p);
    }
    int blockIdx = block ? block->idx : 0;
    // The block may have been caught in mid-swing, so it is brought to its resting place to carry
    // the figure.
    if (block) block->MoveToFinalPosition();
    standingOn_ = block;
    // Until the timer below ends, block contacts neither score nor kill, which covers the moment
    // when figure and block are put together. The spawner stays frozen for the same time and is
    // released last.
    waitingAfterRevive = true;
    waitingBeforeRevive = false;
    iCanJump = true;
    jumpTimer = 0;
    Invoke("reviveEyes", 0.01f, [this, blockIdx] { handleEyes(blockIdx, false); });
    const float wait = GameManager::instance ? GameManager::instance->reviveResetTime : 3.0f;
    Invoke("reviveDone", wait, [this, blockIdx] {
        waitingAfterRevive = false;
        handleEyes(blockIdx, false);
        Platforms.clear();
        if (ChunksManager* spawner = ChunksManager::instance) spawner->SetFrozen(false);
    });
}

// The fall and the streak reset already happened in Death(false); only the end of the run that was
// held back is carried out here.
void Player::ReviveUnsuccesful() {
    if (!waitingBeforeRevive) return;
    if (GameplayLinks::leveling) GameplayLinks::leveling->SetStillAlive(false);
    Platforms.clear();
    if (GameManager* gm = GameManager::instance) gm->GameOver(true);
}

// Shifts both eyes sideways by 0.06 per unit of direction. An eye resting at 0.10 goes to 0.04 for
// direction 1 and to 0.16 for -1; an index of -1 or a missing spawner gives 0 and brings them back
// to rest.
void Player::handleEyes(int idx, bool reverse) {
    ChunksManager* spawner = ChunksManager::instance;
    lookDirection = idx == -1 || !spawner ? 0 : spawner->recursiveGetPlatformDirection(idx);
    if (reverse) lookDirection = -lookDirection;
    float t0 = eyesPositions.size() > 0 ? eyesPositions[0] - 0.06f * lookDirection : 0.0f;
    float t1 = eyesPositions.size() > 1 ? eyesPositions[1] - 0.06f * lookDirection : 0.0f;
    StopRoutine(changeEyeDirCoor);
    changeEyeDirCoor = StartRoutine(EyeMove(t0, t1));
}

// Starts from where the eyes are now, so a move that replaces an unfinished one does not jump. It
// uses unscaled time and therefore keeps its pace when the game is slowed or paused.
Engine::Routine Player::EyeMove(float target0, float target1) {
    const float targets[2] = {target0, target1};
    float from[2] = {0, 0};
    for (size_t i = 0; i < 2 && i < eyes.size(); ++i)
        if (eyes[i]) from[i] = eyes[i]->transform().localPosition().x;
    const float duration = std::max(eyeTransitionTime, 1e-3f);
    float t = 0;
    for (;;) {
        t += time().unscaledDeltaTime();
        // The ratio is capped at 1, so the last pass lands on the end of the curve even after a
        // long frame.
        const float k = eyeAnimationCurve.Evaluate(std::min(t / duration, 1.0f));
        for (size_t i = 0; i < 2 && i < eyes.size(); ++i) {
            if (!eyes[i]) continue;
            glm::vec3 p = eyes[i]->transform().localPosition();
            p.x = from[i] + (targets[i] - from[i]) * k;
            eyes[i]->transform().SetLocalPosition(p);
        }
        if (t >= duration) break;
        co_await Engine::NextFrame{};
    }
}

const Engine::Fields<PerfectJumpSequence>& PerfectJumpSequence::AuthoredFields() {
    using S = PerfectJumpSequence;
    static const Engine::Fields<S> fields =
        Engine::Fields<S>()
            .Add("JumpCount", &S::JumpCount, Engine::Required(), Engine::Range(1, 100000))
            .Add("Score", &S::Score, Engine::Required(), Engine::Range(0, 100000))
            .Add("newAnimation", &S::newAnimation)
            .Add("oldAnimation", &S::oldAnimation);
    return fields;
}

// Names the tunable values with their allowed ranges; the table is built once, on the first call.
// The jump time must be above 0 because the movement and spin divide by it, and a vibration streak
// of 1 makes the first rewarded landing heavy already.
const Engine::Fields<Player>& Player::AuthoredFields() {
    using Engine::AtLeast;
    using P = Player;
    static const Engine::Fields<P> fields =
        Engine::Fields<P>()
            .Add("collisionForce", &P::collisionForce, AtLeast(0))
            .Add("eyeTransitionTime", &P::eyeTransitionTime, AtLeast(0))
            .Add("eyeAnimationCurve", &P::eyeAnimationCurve)
            .Add("jumpTransitionTime", &P::jumpTransitionTime, Engine::Above(0))
            .Add("jumpAnimationCurve", &P::jumpAnimationCurve)
            .Add("jumpQueueTimeout", &P::jumpQueueTimeout, AtLeast(0))
            .Add("jumpDelta", &P::jumpDelta)
            .Add("perfectJumpStreakToVibrate", &P::perfectJumpStreakToVibrate, AtLeast(1));
    return fields;
}

}  // namespace Zentrova::Torvella::Gameplay
