#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/platform/NullPlatform.h"
#include "engine/storage/Storage.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/Game.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"

namespace TorvellaTest {

// The whole game headless in this process, built as the program builds it (menus,
// markers, statistics and sound included), on the null platform: content from memory, an
// in-memory store, a fixed language. Frames are 1/60 s.
class GameHarness {
public:
    struct Setup : Zentrova::Torvella::GameOptions {
        std::string cohort;  // what the platform's publisher answers
        // Where the store lives (none: in memory); the same folder is a relaunch.
        std::optional<std::filesystem::path> dataFolder;
        // Split-test groups the publisher has stored for the player (test name -> group).
        std::map<std::string, std::string> splitTests;
        // Edits the content (a copy of content/ in memory) before the game is built.
        std::function<void(Engine::MemoryContentSource&)> content;
        // The native host the game talks to; none: the platform's recording host, which
        // never answers unless the test answers through it.
        std::shared_ptr<Engine::HostBridge> host;
    };

    explicit GameHarness(Setup setup = {}, std::function<void(Engine::Scene&)> beforeBuild = {})
        : platform_(std::make_unique<Engine::NullPlatform>()) {
        platform_->cohort = setup.cohort;
        platform_->dataFolder = setup.dataFolder;
        if (setup.host) platform_->SetHost(setup.host);
        platform_->splitTestGroups = setup.splitTests;
        if (setup.content) setup.content(platform_->memoryContent());
        if (!setup.printLine) setup.printLine = [this](const std::string& l) { lines.push_back(l); };
        if (!setup.requestQuit) setup.requestQuit = [this] { quitRequested = true; };
        if (beforeBuild) setup.beforeBuild = std::move(beforeBuild);
        // Sound stays off in tests: the null platform says there is no output.
        setup.mute = true;
        game_ = std::make_unique<Zentrova::Torvella::Game>(*platform_, setup);
        input = &game_->input();
    }
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    Engine::Scene& scene() { return game_->scene(); }
    Engine::Storage& storage() { return game_->storage(); }
    Engine::NullPlatform& platform() { return *platform_; }
    Zentrova::Torvella::Game& game() { return *game_; }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) game_->Frame(1.0 / 60.0);
    }
    // A press this frame and the release the next, in the middle of the window or at a
    // window position.
    void Tap() { TapAt({270, 480}); }
    void TapAt(glm::vec2 windowPixels) {
        input->FeedPointer(windowPixels, true);
        Frame();
        input->FeedPointer(windowPixels, false);
        input->FeedPointerMove(windowPixels);
    }
    // Taps the middle of the named interface element, as a finger would, once it takes a
    // press (a screen still moving in does not); false (and no tap) when it did not within
    // the limit.
    bool TapElement(std::string_view name, int maxFrames = 60 * 3) {
        glm::vec2 at{0.0f};
        auto pressable = [&] {
            Engine::GameObject* object = scene().Find(name);
            auto* rect = object ? object->GetComponent<Engine::RectTransform>() : nullptr;
            if (!rect || !object->activeInHierarchy()) return false;
            at = rect->LocalToScreen(rect->rect().center());
            return Engine::EventSystem::Of(scene()).IsPointerOverUI(at);
        };
        if (!RunUntil(pressable, maxFrames)) return false;
        TapAt(at);
        return true;
    }
    // A key pressed this frame and released the next.
    void PressKey(Engine::Key key) {
        input->FeedKey(key, true);
        Frame();
        input->FeedKey(key, false);
    }
    // Starts an endless run from the main menu as a player does: waits for the menu to
    // be open and presses its start control. False when that did not start a run.
    bool StartRunFromMenu(int maxFrames = 60 * 5) {
        auto* gm = Zentrova::Torvella::Gameplay::GameManager::instance.get();
        if (!RunUntil(
                [&] {
                    auto* screens = Zentrova::Torvella::Gameplay::GameplayLinks::screens.get();
                    return screens && screens->IsMainMenuOpen();
                },
                maxFrames))
            return false;
        if (!TapElement("Play")) return false;
        return RunUntil([&] { return gm && gm->gameStarted; }, 120);
    }
    // Frames until the condition holds; false when it did not within the limit.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames) {
        Engine::Scene::CurrentScope current(scene());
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
    std::unique_ptr<Engine::NullPlatform> platform_;
    std::unique_ptr<Zentrova::Torvella::Game> game_;
};

}  // namespace TorvellaTest
