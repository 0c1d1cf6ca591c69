#pragma once
#include <memory>
#include <string>

#include "engine/core/Curve.h"
#include "engine/core/Scene.h"
#include "framework/animation/ZentrovaAnimationHandler.h"
#include "framework/animation/ZentrovaAnimationWrapper.h"
#include "framework/animation/ZentrovaAnimator.h"

namespace AnimationTest {

// A scene with the animation handler, stepped by hand in frames of 0.02 s, which is
// also the physics step: every frame resumes every routine once. One frame has run, so
// a routine started between frames takes its first step with a frame time of 0.02 s.
struct World {
    static constexpr double kFrame = 0.02;

    Engine::Scene scene;
    Engine::Scene::CurrentScope context{scene};
    Zentrova::Framework::ZentrovaAnimationHandler* handler =
        scene.CreateObject("AnimationHandler")->AddComponent<Zentrova::Framework::ZentrovaAnimationHandler>();

    World() {
        scene.time().SetFixedDeltaTime(static_cast<float>(kFrame));
        scene.Frame(kFrame);
    }

    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) scene.Frame(dt);
    }
};

// An entry on `object`, linear 0..1 over `duration`.
inline std::shared_ptr<Zentrova::Framework::ZentrovaAnimationWrapper> Entry(Engine::GameObject* object,
                                                                            Zentrova::Framework::AnimationType type,
                                                                            float duration) {
    auto w = std::make_shared<Zentrova::Framework::ZentrovaAnimationWrapper>();
    w->objectToLerp = object;
    w->animationType = type;
    w->duration = duration;
    w->curve = Engine::Curve::Linear(0, 0, 1, 1);
    return w;
}

}  // namespace AnimationTest
