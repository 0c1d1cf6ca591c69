#pragma once
#include <glm/glm.hpp>

#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

// Common anchor settings. Point presets also move the pivot to that point;
// stretch presets centre it on the stretched axis.
enum class AnchorPreset {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    Center,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
    TopStretch,     // full width along the top
    MiddleStretch,  // full width through the middle
    BottomStretch,  // full width along the bottom
    StretchLeft,    // full height on the left
    StretchCenter,  // full height through the centre
    StretchRight,   // full height on the right
    StretchAll,
};

// Where an interface element sits inside its parent's rectangle, in canvas
// units with y up. The anchors are fractions of the parent rectangle; the
// pivot is a fraction of this one. With both anchors at one point the element
// has size `sizeDelta` and its pivot sits `anchoredPosition` from that point;
// stretched anchors add the parent's extent between them to the size.
//
// The object's Transform still applies on top of the layout: its scale and
// rotation turn the element about its pivot and its local position nudges it
// (shakes, pops) without disturbing layout.
//
// Setters return the component so a screen can be laid out in one statement:
//   rt->SetAnchorPreset(AnchorPreset::TopCenter).SetAnchoredPosition({0, -80}).SetSizeDelta({600, 120});
class RectTransform : public UiBehaviour {
public:
    const glm::vec2& anchorMin() const { return anchorMin_; }
    const glm::vec2& anchorMax() const { return anchorMax_; }
    const glm::vec2& pivot() const { return pivot_; }
    const glm::vec2& anchoredPosition() const { return anchoredPosition_; }
    const glm::vec2& sizeDelta() const { return sizeDelta_; }
    // Lower-left and upper-right corners relative to the anchors.
    glm::vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    glm::vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

    RectTransform& SetAnchorMin(glm::vec2 v);
    RectTransform& SetAnchorMax(glm::vec2 v);
    RectTransform& SetAnchors(glm::vec2 min, glm::vec2 max);
    RectTransform& SetPivot(glm::vec2 v);
    RectTransform& SetAnchoredPosition(glm::vec2 v);
    RectTransform& SetSizeDelta(glm::vec2 v);
    RectTransform& SetOffsetMin(glm::vec2 v);
    RectTransform& SetOffsetMax(glm::vec2 v);
    RectTransform& SetAnchorPreset(AnchorPreset preset);
    // Anchors at the parent's corners with these insets (all zero: fill the parent).
    RectTransform& Stretch(const Padding& insets = {});
    // Makes the rect this size along axis 0 (x) or 1 (y), whatever the anchors.
    RectTransform& SetSizeWithCurrentAnchors(int axis, float size);

    // The laid-out rectangle in this element's own space (origin at the pivot).
    // Brings the canvas layout up to date first when something changed.
    UiRect rect() const;
    glm::vec2 size() const { return rect().size(); }
    // From this element's space to canvas units (scale and rotation included).
    glm::mat3 localToCanvas() const;
    glm::vec2 LocalToCanvas(glm::vec2 local) const;
    glm::vec2 CanvasToLocal(glm::vec2 canvasPoint) const;
    // Bounding box of the four corners in canvas units.
    UiRect canvasRect() const;

    // Window pixels (origin top left, as Engine::Input reports them) to this
    // element's space; false when the element is on no canvas.
    bool ScreenToLocal(glm::vec2 windowPixels, glm::vec2& local) const;
    bool ContainsScreenPoint(glm::vec2 windowPixels) const;
    glm::vec2 LocalToScreen(glm::vec2 local) const;

    // The RectTransform of the parent object, or null.
    RectTransform* parentRect() const;

private:
    friend class Canvas;
    friend class CanvasLayoutContext;
    void Changed();
    UiRect StandaloneRect(glm::mat3* toParentSpace) const;

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f};

    // Written by the canvas layout.
    UiRect rect_;
    glm::mat3 toCanvas_{1.0f};
    const Canvas* laidOutBy_ = nullptr;
    unsigned layoutStamp_ = 0;
};

}  // namespace Engine
