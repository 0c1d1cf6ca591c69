/*
 * Builds a small playable scene in memory that gameplay tests drive by hand. The constructor
 * provides the store and the fixed step, adds the engine systems, registers the templates, then
 * creates the managers, the figure and the event log, and keeps plain pointers to them for direct
 * use. A test can set fields through those pointers, call BuildTower to lay out and start the
 * blocks, and then pass time with Frame or call the gameplay methods itself.
 */
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Input.h"
#include "engine/platform/NullPlatform.h"
#include "engine/platform/SoundRequests.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "framework/events/GameEventManager.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "support/Recorders.h"

namespace GameplayTest {

namespace Events = Zentrova::Framework::Events;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::GameMode;
using Zentrova::Torvella::Gameplay::GameplayLinks;
using Zentrova::Torvella::Gameplay::Player;
using Zentrova::Torvella::Level::ChunksManager;
using Zentrova::Torvella::Level::Platform;
using Zentrova::Torvella::Level::PlatformValues;

using TorvellaTest::EventLog;
using TorvellaTest::SoundLog;

// A scene with the run's managers and a figure, on its own in-memory store,
// without content: a plain "Block" template (a cube at the block radius) and
// a "Coin" template. Frames are 1/60 s with physics steps of 1/60 s.
class World {
public:
    World() : storage_(Engine::Storage::OpenInMemory()) {
        scene = std::make_unique<Engine::Scene>();
        // No cohort: no coins unless a test turns them on.
        platform.Attach(*scene);
        // The scene receives a raw pointer while storage_ keeps ownership, so the store has to
        // outlive the scene.
        scene->services().Provide<Engine::Storage>(storage_.get(), nullptr);
        scene->time().SetFixedDeltaTime(1.0f / 60.0f);
        input = scene->AddSystem<Engine::Input>();
        scene->AddSystem<Engine::PhysicsWorld>();
        scene->AddSystem<Engine::TweenSystem>();
        scene->AddSystem<Engine::RenderSystem>(*scene);
        auto cube = Engine::Mesh::Cube(glm::vec3(4.0f, 1.0f, 4.0f));
        auto material = Engine::Material::Create(Engine::ShaderKind::Lit, "Test Block");
        scene->RegisterTemplate("Block", [cube, material](Engine::Scene& s, Engine::Transform* parent) {
            Engine::GameObject* block = s.CreateObject("Block", parent);
            Engine::GameObject* body = s.CreateObject("Body", &block->transform());
            // The body sits 8.7 out from the block's pivot and the figure stands at z -8.7. A turn
            // of 180 degrees about y therefore carries the body from z 8.7 to z -8.7, right under
            // the figure. A centre at 0.5 with a height of 1 puts the top 1.0 above the pivot.
            body->transform().SetLocalPosition(glm::vec3(0.0f, 0.5f, 8.7f));
            body->AddComponent<Engine::MeshRenderer>(cube, material);
            return block;
        });
        scene->RegisterTemplate("Coin", [](Engine::Scene& s, Engine::Transform* parent) {
            Engine::GameObject* coin = s.CreateObject("Coin", parent);
            s.CreateObject("Visual", &coin->transform());
            return coin;
        });
        Engine::GameObject* managers = scene->CreateObject("GameManager");
        chunks = managers->AddComponent<ChunksManager>();
        chunks->chunksContainer = scene->CreateObject("Chunks");
        gm = managers->AddComponent<GameManager>();
        Engine::GameObject* figure = scene->CreateObject("Player");
        figure->transform().SetPosition(glm::vec3(0.0f, 0.0f, -8.7f));
        player = figure->AddComponent<Player>();
        log = scene->CreateObject("EventLog")->AddComponent<EventLog>();
    }
    // The scene goes first, while the store and the platform it was given still exist. The raw
    // pointers to its objects dangle from here on.
    ~World() { scene.reset(); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Frame(int n = 1) {
        // Time is counted in frames, so n frames are n / 60 s: Frame(18) passes 0.3 s.
        for (int i = 0; i < n; ++i) scene->Frame(1.0 / 60.0);
    }
    Engine::Storage& storage() { return *storage_; }
    Engine::Settings& settings() { return storage_->Settings(); }

    // Builds an endless tower of `count` blocks with one speed and interval.
    void BuildTower(int count, float speed = 90, float interval = 1.5f) {
        // Equal low and high limits fix the timing. A block needs 180 / speed seconds for its
        // quarter turn, so speed 90 gives 2 s at 45 degrees per second.
        chunks->lowSpeed = chunks->highSpeed = speed;
        chunks->lowInterval = chunks->highInterval = interval;
        gm->levelNumber = count;
        chunks->InitValues(0);
        chunks->StartGame();
    }

    // The scene's platform: the content folder in memory, no data folder; its cohort
    // turns coins on.
    Engine::NullPlatform platform;

private:
    std::unique_ptr<Engine::Storage> storage_;

public:
    std::unique_ptr<Engine::Scene> scene;
    Engine::Input* input = nullptr;
    ChunksManager* chunks = nullptr;
    GameManager* gm = nullptr;
    Player* player = nullptr;
    EventLog* log = nullptr;
};

}  // namespace GameplayTest
