#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

// The "+N" coins a completed level pays, shown over the coin balance with its tweens and
// effects.
class CurrencyRewardText : public Engine::Component {
public:
    static inline Engine::SceneService<CurrencyRewardText> Instance;

    Engine::Weak<Engine::Text> currencyReward;
    Engine::Weak<Engine::GameObject> content;

    void SetCurrency(int amount);

protected:
    void Awake() override;
};
