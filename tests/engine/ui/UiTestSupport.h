/*
 * Builds a scene with input, events, an interface and one canvas, so that UI tests can act like a
 * user. A test places images with Box, turns a canvas point into window pixels with Screen or
 * Centre, and hands that point to Press, MoveTo, Release or Tap. The pointer helpers feed the
 * input first and then run a frame, so a test can check the outcome as soon as they return.
 */
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

namespace UiTest {

// A scene with input, an interface and one canvas, on a headless "window".
struct World {
    Engine::Scene scene;
    // Members initialise in declaration order, so scene must stay above the systems that are
    // fetched from it.
    Engine::Input* input = scene.AddSystem<Engine::Input>();
    Engine::EventSystem& events = Engine::EventSystem::Of(scene);
    Engine::UiSystem& ui = Engine::UiSystem::Of(scene);
    Engine::Canvas* canvas = nullptr;

    explicit World(glm::vec2 window = {540, 960}, glm::vec2 drawable = {0, 0}) {
        // Only x decides: a drawable with x 0 takes the window size, which makes both sizes equal.
        input->SetScreenSize(window, drawable.x > 0 ? drawable : window);
        canvas = Engine::UiBuilder::CreateCanvas(scene, "Canvas");
    }
    Engine::Transform& root() { return canvas->transform(); }

    // An image of `size` whose pivot sits `pos` from the canvas centre.
    Engine::Image* Box(Engine::Transform& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        Engine::Image* img = Engine::UiBuilder::CreateImage(parent, name, {1, 1, 1, 1});
        img->rectTransform()->SetAnchoredPosition(pos).SetSizeDelta(size);
        return img;
    }
    Engine::Image* Box(const std::string& name, glm::vec2 pos, glm::vec2 size) { return Box(root(), name, pos, size); }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) scene.Frame(1.0 / 60.0);
    }
    // Window pixels of a canvas point.
    glm::vec2 Screen(glm::vec2 canvasPoint) {
        ui.Refresh(false);
        return canvas->CanvasToScreen(canvasPoint);
    }
    glm::vec2 Centre(Engine::RectTransform& rt) { return Screen(rt.canvasRect().center()); }

    void Press(glm::vec2 window) {
        input->FeedPointer(window, true);
        Frame();
    }
    void MoveTo(glm::vec2 window) {
        input->FeedPointerMove(window);
        Frame();
    }
    void Release(glm::vec2 window) {
        input->FeedPointer(window, false);
        Frame();
    }
    void Tap(glm::vec2 window) {
        // Two frames pass, so the press and the release are never fed within the same frame.
        Press(window);
        Release(window);
    }
};

}  // namespace UiTest
