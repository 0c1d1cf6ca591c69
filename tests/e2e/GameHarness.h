/*
 * Runs a complete game inside the test process and lets a test step it, feed it pointer input and
 * inspect the result. The constructor makes an in-memory store current, creates the scene and its
 * systems, then builds the content; the destructor takes these down again. Tap and RunUntil
 * advance time through Frame, so a test decides how much simulated time passes.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "framework/utility/SceneContext.h"
#include "game/GameScene.h"
#include "game/gameplay/GameplayLinks.h"

namespace TorvellaTest {

// The whole game headless in this process: its own in-memory store, the
// engine systems the app adds, the scene from content, and frames of 1/60 s.
class GameHarness {
public:
    explicit GameHarness(Zentrova::Torvella::GameSetup setup = {}, std::function<void(Engine::Scene&)> beforeBuild = {})
        : storage_(Engine::Storage::OpenInMemory()) {
        // Set before the scene exists, so beforeBuild and the scene build already find this store
        // through Storage::Current.
        Engine::Storage::SetCurrent(storage_.get());
        scene_ = std::make_unique<Engine::Scene>();
        context_ = std::make_unique<Zentrova::Framework::Utility::SceneContext::Scope>(*scene_);
        input = scene_->AddSystem<Engine::Input>();
        scene_->AddSystem<Engine::PhysicsWorld>();
        scene_->AddSystem<Engine::TweenSystem>();
        scene_->AddSystem<Engine::RenderSystem>(*scene_);
        if (beforeBuild) beforeBuild(*scene_);
        // A callback supplied by the caller is kept, and the harness then leaves lines or
        // quitRequested untouched.
        if (!setup.printLine) setup.printLine = [this](const std::string& l) { lines.push_back(l); };
        if (!setup.requestQuit) setup.requestQuit = [this] { quitRequested = true; };
        Zentrova::Torvella::BuildGameScene(*scene_, setup);
    }
    ~GameHarness() {
        // The context was built on *scene_, so it goes first; the store stops being current only
        // after the scene is destroyed.
        context_.reset();
        scene_.reset();
        Zentrova::Torvella::Gameplay::GameplayLinks::ClearAll();
        Engine::Storage::SetCurrent(nullptr);
    }
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    Engine::Scene& scene() { return *scene_; }
    Engine::Storage& storage() { return *storage_; }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) scene_->Frame(1.0 / 60.0);
    }
    // A press this frame and the release the next.
    void Tap() {
        input->FeedPointer({270, 480}, true);
        Frame();
        input->FeedPointer({270, 480}, false);
    }
    // Frames until the condition holds; false when it did not within the limit.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames) {
        // Checked before each frame, so a condition that already holds costs no time; the check
        // after the loop sees the result of the last frame.
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }

    Engine::Input* input = nullptr;
    std::vector<std::string> lines;
    bool quitRequested = false;

private:
    std::unique_ptr<Engine::Storage> storage_;
    std::unique_ptr<Engine::Scene> scene_;
    std::unique_ptr<Zentrova::Framework::Utility::SceneContext::Scope> context_;
};

}  // namespace TorvellaTest
