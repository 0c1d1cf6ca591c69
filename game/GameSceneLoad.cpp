/*
 * Builds the scene's stages in order, through one of two entry points that share the same counter
 * and progress record. LoadScene runs every stage in a single call. LoadSceneAsync only prepares
 * the record and a start hold, and Update then does the work one stage per frame. Whichever entry
 * point comes first wins, since started_ is never reset.
 */
#include "game/GameSceneLoad.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/SceneService.h"

namespace Zentrova::Torvella {

void GameSceneLoad::Awake() {
    Engine::Provide<ISceneLoader>(*this, this);
}

void GameSceneLoad::LoadScene() {
    if (started_) {
        Engine::Log::Warning("GameSceneLoad: the game scene is loading already");
        return;
    }
    // Set before any stage runs, so a stage that asks for a load again gets the warning instead of
    // a nested load.
    started_ = true;
    op_ = std::make_shared<SceneLoadOperation>();
    while (next_ < stages.size()) RunStage();
    op_->progress = 1;
    op_->isDone = true;
}

std::shared_ptr<SceneLoadOperation> GameSceneLoad::LoadSceneAsync() {
    if (started_) {
        Engine::Log::Warning("GameSceneLoad: the game scene is loading already");
        // A refused caller gets null, not the running operation, so the result must be checked
        // before use.
        return nullptr;
    }
    started_ = true;
    op_ = std::make_shared<SceneLoadOperation>();
    hold_ = std::make_unique<Engine::Scene::StartHold>(scene());
    return op_;
}

void GameSceneLoad::RunStage() {
    // The counter moves on before the build, so a stage that throws is not run again.
    Stage& stage = stages[next_++];
    auto build = [&] {
        try {
            if (stage.build) stage.build();
        } catch (const std::exception& e) {
            Engine::Log::Error("GameSceneLoad: building " + stage.name + " failed: " + e.what());
            op_->failed = true;
        }
    };
    if (hold_)
        hold_->Collect(build);
    else
        build();
}

void GameSceneLoad::Update() {
    if (!op_ || op_->isDone || !hold_) return;
    if (next_ < stages.size()) {
        // With four stages, progress after the second is 0.9 * 2 / 4 = 0.45.
        RunStage();
        // A scene in the background reports at most 0.9 until it is activated.
        op_->progress = 0.9f * static_cast<float>(next_) / static_cast<float>(stages.size());
        return;
    }
    op_->progress = 0.9f;
    if (!op_->allowSceneActivation) return;
    // Release and completion fall in separate updates: the first releases the hold and returns,
    // the next finds it released and sets isDone.
    if (!hold_->released()) {
        // What was built starts at the beginning of the next frame; the load is done then.
        hold_->Release();
        return;
    }
    op_->progress = 1;
    op_->isDone = true;
}

}  // namespace Zentrova::Torvella
