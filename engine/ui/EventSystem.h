#pragma once
#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/SceneSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {

class GameObject;
class Graphic;
class Scene;

// Delivers the pointer (the mouse, and each touch) to the interface: down,
// up, click, hover enter and exit, and drags that begin once the pointer has
// moved dragThreshold pixels. Each event goes to the nearest object, from the
// topmost element hit upwards, that has an enabled handler wanting it.
//
// A press that turns into a drag of something else (a button inside a
// scroll view) is released without a click.
//
// Add it after Engine::Input so it reads the frame's input (EventSystem::Of
// does that for a scene that has an Input).
class EventSystem : public SceneSystem {
public:
    explicit EventSystem(Scene& scene);

    // The scene's event system; adds one when the scene has none yet.
    static EventSystem& Of(Scene& scene);

    // The game's tap test: is an interface element under this point (window
    // pixels)? Elements under a group that does not block, is not
    // interactable or has faded out, disabled elements and elements that are
    // not raycast targets do not count.
    bool IsPointerOverUI(glm::vec2 windowPixels);
    // Under the current mouse position or any touch of this frame.
    bool IsPointerOverUI();
    // The topmost graphic under a point (window pixels), or null.
    Graphic* Raycast(glm::vec2 windowPixels, RaycastRule rule = RaycastRule::Events);

    // Pixels the pointer must travel before a press becomes a drag.
    float dragThreshold = 10.0f;

    void OnInput() override;
    void OnSceneTeardown() override;

private:
    struct Pointer {
        int id = -2;  // -2: unused slot
        bool down = false;
        bool dragging = false;
        glm::vec2 position{0.0f};
        glm::vec2 pressPosition{0.0f};
        Weak<GameObject> pressObject;  // got the down event
        Weak<GameObject> clickObject;  // may get the click
        Weak<GameObject> dragObject;   // may be dragged
        Weak<GameObject> hover;        // got the enter event (mouse)
    };

    Pointer* Slot(int id);
    void Press(Pointer& p, glm::vec2 position);
    void Move(Pointer& p, glm::vec2 position);
    void Release(Pointer& p, glm::vec2 position, bool canceled);
    void Hover(Pointer& p);
    PointerEvent Event(const Pointer& p, glm::vec2 delta = glm::vec2(0.0f)) const;

    Scene& scene_;
    Pointer pointers_[9];  // the mouse and up to eight touches
};

}  // namespace Engine
