#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

namespace Zentrova::Framework {

// Runs handlers for chosen pointer events on its object (the pointer going down on a
// card, a click on a tile) without a control of its own.
class PointerEventTrigger : public Engine::Component, public Engine::PointerHandler {
public:
    struct Entry {
        Engine::PointerEvents kind;
        std::function<void(const Engine::PointerEvent&)> callback;
    };
    std::vector<Entry> triggers;

    void Add(Engine::PointerEvents kind, std::function<void(const Engine::PointerEvent&)> callback);
    // Runs the handlers of one kind, as the event system would.
    void Fire(Engine::PointerEvents kind, const Engine::PointerEvent& e = {});

    unsigned pointerEvents() const override;
    void OnPointerEnter(const Engine::PointerEvent& e) override { Fire(Engine::kPointerEnter, e); }
    void OnPointerExit(const Engine::PointerEvent& e) override { Fire(Engine::kPointerExit, e); }
    void OnPointerDown(const Engine::PointerEvent& e) override { Fire(Engine::kPointerDown, e); }
    void OnPointerUp(const Engine::PointerEvent& e) override { Fire(Engine::kPointerUp, e); }
    void OnPointerClick(const Engine::PointerEvent& e) override { Fire(Engine::kPointerClick, e); }
    void OnBeginDrag(const Engine::PointerEvent& e) override { Fire(Engine::kPointerBeginDrag, e); }
    void OnDrag(const Engine::PointerEvent& e) override { Fire(Engine::kPointerDrag, e); }
    void OnEndDrag(const Engine::PointerEvent& e) override { Fire(Engine::kPointerEndDrag, e); }
};

}  // namespace Zentrova::Framework
