#include "game/gameplay/ScoreIndicatorOffset.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Zentrova::Torvella::Gameplay {

void ScoreIndicatorOffset::Awake() {
    startHeight = transform().localPosition().y;
}

void ScoreIndicatorOffset::OnEnable() {
    // The lowest free place: a popup that closed early leaves a gap that the next one
    // fills, instead of the next one landing on a popup still shown.
    std::erase_if(stack->shown, [](const Engine::Weak<ScoreIndicatorOffset>& w) { return !w.Get(); });
    int slot = 0;
    for (;; ++slot) {
        bool taken = false;
        for (const auto& w : stack->shown) taken = taken || w.Get()->slot_ == slot;
        if (!taken) break;
    }
    slot_ = slot;
    stack->shown.emplace_back(this);
    Place();
    added_ = staticHeight;
    stack->staticOffset += added_;
}

void ScoreIndicatorOffset::OnDisable() {
    Release();
    if (!gameObject().IsDestroyRequested() && gameObject().activeSelf()) gameObject().SetActive(false);
}

void ScoreIndicatorOffset::OnDestroy() {
    Release();
}

void ScoreIndicatorOffset::Release() {
    if (slot_ < 0) return;
    slot_ = -1;
    // What was added, even if staticHeight changed while it was shown.
    stack->staticOffset -= added_;
    added_ = 0;
    std::erase_if(stack->shown,
                  [this](const Engine::Weak<ScoreIndicatorOffset>& w) { return !w.Get() || w.Get() == this; });
}

void ScoreIndicatorOffset::SetOffset(float value) {
    offset = value;
    if (slot_ >= 0) Place();
}

void ScoreIndicatorOffset::Place() {
    glm::vec3 p = transform().localPosition();
    p.y = startHeight + offset + static_cast<float>(slot_) * staticHeight;
    transform().SetLocalPosition(p);
}

}  // namespace Zentrova::Torvella::Gameplay
