#pragma once

namespace Engine {
class Scene;
}

namespace Zentrova::Framework::Utility {

// The game scene that on-demand managers are created in. The app sets it once the
// game scene exists and clears it before that scene is destroyed; tests use Scope.
class SceneContext {
public:
    static void Set(Engine::Scene* scene);
    static void Clear() { Set(nullptr); }
    static Engine::Scene* Current();

    // Makes a scene current for its lifetime, then restores the previous one.
    class Scope {
    public:
        explicit Scope(Engine::Scene& scene);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Engine::Scene* previous_;
    };
};

}  // namespace Zentrova::Framework::Utility
