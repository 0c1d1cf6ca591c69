/*
 * Takes a coin from sitting on its block to being picked up. The coin has no collider until
 * ArmTrigger adds one; from then on the trigger callback filters out everything but the figure and
 * hands over to Pickup. Pickup latches once, sends the particle burst off on its own, reports the
 * coin and destroys the object.
 */
#include "game/gameplay/CurrencyObject.h"

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/SoundRequests.h"
#include "engine/render/ParticleSystem.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Player.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::Level {

using Gameplay::GameManager;
using Gameplay::Player;

void CurrencyObject::Awake() {
    if (!ps) ps = gameObject().GetComponentInChildren<Engine::ParticleSystem>(true);
}

void CurrencyObject::SetVisible(bool value) {
    visible = value;
    // Both flags start true, so a first call with true touches no child, and repeated calls with
    // the same value cost one comparison.
    if (visible == wasVisible) return;
    wasVisible = visible;
    for (Engine::Transform* child : transform().children()) child->gameObject().SetActive(visible);
}

void CurrencyObject::ArmTrigger() {
    if (GetComponent<Engine::Collider>()) return;
    auto* body = gameObject().AddComponent<Engine::RigidBody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    gameObject().AddComponent<Engine::SphereCollider>(0.6f)->SetIsTrigger(true);
}

bool CurrencyObject::Pickup() {
    GameManager* gm = GameManager::instance;
    if (once || !gm || !gm->gameStarted) return false;
    // Set before the side effects, so a second contact with the same coin returns false and cannot
    // count twice.
    once = true;
    if (Engine::ParticleSystem* burst = ps.Get()) {
        Engine::GameObject& burstObject = burst->gameObject();
        // The burst leaves the coin's hierarchy first; as a child it would vanish with the coin
        // destroyed below.
        burstObject.transform().SetParent(nullptr, true);
        burstObject.SetActive(true);
        burst->Play();
        // A particle emitted at the very end can still live its longest lifetime: duration 0.5 and
        // lifetime up to 1 keep the burst for 1.5 seconds.
        float life = burst->duration + burst->startLifetime.max;
        if (ChunksManager* spawner = ChunksManager::instance)
            spawner->DestroyLater(burstObject, life);
        else
            scene().Destroy(&burstObject);
    }
    Engine::SoundRequests::PlaySound("CurrencyPickup");
    if (Player* player = Player::Instance) player->currencyCount += 1;
    Zentrova::Framework::Events::GameEventManager::Instance().Notify(EventNames::OnCurrencyPickup, {1});
    scene().Destroy(&gameObject());
    return true;
}

void CurrencyObject::OnTriggerEnter(Engine::Collider& other) {
    Player* player = Player::Instance;
    if (!player) return;
    Engine::RigidBody* body = other.attachedRigidbody();
    // The touching collider may sit on a child of the figure, so its rigid body's object is
    // compared as well as its own.
    Engine::GameObject* entering = body ? &body->gameObject() : &other.gameObject();
    if (entering != &player->gameObject() && &other.gameObject() != &player->gameObject()) return;
    Pickup();
}

}  // namespace Zentrova::Torvella::Level
