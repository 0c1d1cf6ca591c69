#pragma once
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Routine.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"  // callers nearly always place the element too
#include "engine/ui/UiBehaviour.h"

namespace Engine {

class Graphic;

// Base of the controls: an interactable switch, and a tint on its target
// graphic (by default the graphic on the same object) that eases between
// normal, hovered, pressed and disabled. The tint runs on real time so menus
// answer while the game is paused.
class Selectable : public UiBehaviour, public PointerHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };
    struct Colors {
        glm::vec4 normal{1.0f};
        glm::vec4 highlighted{0.94f, 0.94f, 0.94f, 1.0f};
        glm::vec4 pressed{0.80f, 0.80f, 0.80f, 1.0f};
        glm::vec4 disabled{0.80f, 0.80f, 0.80f, 0.5f};
        float fadeDuration = 0.1f;
    };

    bool interactable() const { return interactable_; }
    Selectable& SetInteractable(bool on);
    // Own switch, every CanvasGroup above, and active and enabled.
    bool IsInteractable() const;

    Graphic* targetGraphic() const;
    Selectable& SetTargetGraphic(Graphic* graphic);
    const Colors& colors() const { return colors_; }
    Selectable& SetColors(const Colors& colors);

    State state() const;
    bool isPointerInside() const { return inside_; }
    bool isPointerDown() const { return down_; }

    unsigned pointerEvents() const override { return kPointerEnter | kPointerExit | kPointerDown | kPointerUp; }
    void OnPointerEnter(const PointerEvent& e) final;
    void OnPointerExit(const PointerEvent& e) final;
    void OnPointerDown(const PointerEvent& e) final;
    void OnPointerUp(const PointerEvent& e) final;

    // The canvas calls this when a group above changed its interactable switch.
    void OnCanvasGroupChanged() { Refresh(false); }

protected:
    void OnUiEnable() override;
    void OnUiDisable() override;
    // For controls that act on press (a slider jumps to the pointer).
    virtual void OnPressed(const PointerEvent&) {}
    void Refresh(bool instant);

private:
    Routine Fade(glm::vec4 from, glm::vec4 to, float duration);
    glm::vec4 StateColor(State s) const;

    bool interactable_ = true;
    bool inside_ = false;
    bool down_ = false;
    bool targetSet_ = false;
    mutable Weak<Graphic> target_;
    Colors colors_;
    RoutineHandle fade_;
    glm::vec4 fadingTo_{-1.0f};
    uint64_t enabledFrame_ = 0;
};

}  // namespace Engine
