/*
 * Fills in and replays the reward: SetCurrency turns the content on, writes the amount behind a
 * plus sign (25 gives "+25"), then restarts the tweens and plays the particle systems found from
 * this object.
 */
#include "game/ui/CurrencyRewardText.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Text.h"

void CurrencyRewardText::Awake() {
    Engine::Provide<CurrencyRewardText>(*this, this);
}

void CurrencyRewardText::SetCurrency(int amount) {
    if (Engine::GameObject* c = content.Get()) c->SetActive(true);
    if (Engine::Text* t = currencyReward.Get()) t->SetText("+" + std::to_string(amount));
    for (Engine::TweenAnimation* a : Engine::TweenAnimation::On(gameObject(), {}, true)) a->Restart();
    for (Engine::ParticleSystem* p : gameObject().GetComponentsInChildren<Engine::ParticleSystem>()) p->Play();
}
