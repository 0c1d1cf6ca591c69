#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"

namespace Zentrova::Torvella::Gameplay {

// Places a popup so that popups shown at the same time stack downward, one
// `staticHeight` apart, and lifts it by `offset` while the climb's panel is shown.
class ScoreIndicatorOffset : public Engine::Component {
public:
    float offset = 0;
    float startHeight = 0;
    // Shared by every popup of a scene: the sum of the heights of the popups shown now,
    // and the popups shown.
    struct Stack {
        float staticOffset = 0;
        std::vector<Engine::Weak<ScoreIndicatorOffset>> shown;
    };
    static inline Engine::SceneLocal<Stack> stack;
    // How far the next popup goes down (canvas units by default; a popup in the
    // scene sets its own world distance).
    float staticHeight = -160;

    void SetOffset(float value);
    // Which place in the stack it has while shown; -1 while hidden.
    int Slot() const { return slot_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Place();
    void Release();

    int slot_ = -1;
    float added_ = 0;
};

}  // namespace Zentrova::Torvella::Gameplay
