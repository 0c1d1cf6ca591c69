#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "host/SceneLoading.h"

namespace Zentrova::Torvella {

// Builds the game scene for the boot, one stage at a time: all at once and active at
// once (no loading screen), or one stage per frame behind the loading screen, where what
// is built wakes but does not start until the boot allows it. A stage that throws is
// logged and marks the load failed; the other stages still run.
class GameSceneLoad : public Engine::Component, public ISceneLoader {
public:
    struct Stage {
        std::string name;
        std::function<void()> build;
    };
    std::vector<Stage> stages;

    void LoadScene() override;
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync() override;

    // Stages built so far.
    size_t built() const { return next_; }

protected:
    void Awake() override;
    void Update() override;

private:
    void RunStage();
    std::shared_ptr<SceneLoadOperation> op_;
    std::unique_ptr<Engine::Scene::StartHold> hold_;
    size_t next_ = 0;
    bool started_ = false;
};

}  // namespace Zentrova::Torvella
