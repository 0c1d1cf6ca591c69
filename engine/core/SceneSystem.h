#pragma once

namespace Engine {

class Scene;

// An engine service attached to a scene (physics world, tweens, renderer,
// input). The scene calls these at their place in the frame order.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void OnInput() {}
    virtual void OnPhysicsStep(float /*dt*/) {}
    virtual void OnTweens(float /*scaledDt*/, float /*unscaledDt*/) {}
    virtual void OnRender() {}
    // Before objects destroyed this frame are freed: drop references to them.
    virtual void OnSceneTeardown() {}
};

}  // namespace Engine
