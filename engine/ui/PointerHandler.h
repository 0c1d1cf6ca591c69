#pragma once
#include <glm/glm.hpp>

namespace Engine {

// One pointer event as the event system delivers it.
struct PointerEvent {
    int pointerId = -1;             // -1 for the mouse, else the touch id
    glm::vec2 position{0.0f};       // window pixels, origin top left
    glm::vec2 pressPosition{0.0f};  // where the pointer went down
    glm::vec2 delta{0.0f};          // window pixels since this pointer's last event
    bool dragging = false;
};

// Which events a handler wants; the event system looks for the nearest
// object up from the element under the pointer that wants an event.
enum PointerEvents : unsigned {
    kPointerEnter = 1,
    kPointerExit = 2,
    kPointerDown = 4,
    kPointerUp = 8,
    kPointerClick = 16,
    kPointerBeginDrag = 32,
    kPointerDrag = 64,
    kPointerEndDrag = 128,
    kPointerInitializeDrag = 256,  // the pointer went down over something this handler may drag
};

// Implemented by components that react to the pointer (next to deriving
// from Component): buttons, sliders, scroll views, or a game's own drag strip.
//   class Strip : public Engine::Component, public Engine::PointerHandler {
//       unsigned pointerEvents() const override { return Engine::kPointerBeginDrag | Engine::kPointerDrag; }
//       void OnDrag(const Engine::PointerEvent& e) override { ... }
//   };
// Handlers on a disabled component or an inactive object get nothing.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual unsigned pointerEvents() const = 0;
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnInitializeDrag(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
};

}  // namespace Engine
