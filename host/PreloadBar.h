#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"

namespace Engine {
class Slider;
}
struct SceneLoadOperation;

// The loading bar: follows the load, but never runs ahead of the minimum display time,
// easing half-way to its target each frame.
class PreloadBar : public Engine::Component {
public:
    static inline Engine::SceneService<PreloadBar> instance;

    std::shared_ptr<const SceneLoadOperation> loadOp;
    float minimumLoadTime = 3;  // set by the boot
    float wait = 0;
    float loadState = 0;
    float loadBarState = 0;
    Engine::Weak<Engine::Slider> slider;

    // Where the bar heads now: the load's share of 0.9 (a background load reports at
    // most 0.9 until it is activated), held back to the share of the minimum time waited.
    float Target() const;

protected:
    void Awake() override;
    void Update() override;
};
