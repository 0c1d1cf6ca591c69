#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {

class Canvas;
class RectTransform;

// Base of every interface component. It tells its canvas when it appears,
// goes away or changes, so a canvas at rest does no work. Subclasses get
// OnUiEnable/OnUiDisable in place of OnEnable/OnDisable.
class UiBehaviour : public Component {
public:
    // The root canvas this element belongs to (searched up the hierarchy), or null.
    Canvas* canvas() const;
    // The RectTransform on this object, or null.
    RectTransform* rectTransform() const;

protected:
    virtual void OnUiEnable() {}
    virtual void OnUiDisable() {}

    void MarkStructureDirty() const;  // components or children came or went
    void MarkLayoutDirty() const;     // a size or position may have changed
    void MarkGroupsDirty() const;     // alpha, interactable or blocking of a group
    void MarkGeometryDirty() const;   // a graphic must be rebuilt or re-emitted

private:
    friend class Canvas;
    void OnEnable() final;
    void OnDisable() final;

    mutable Weak<Canvas> canvas_;
    mutable Weak<RectTransform> rect_;
    // Changes before the first enable need no telling: enabling rebuilds the canvas's view anyway.
    bool enabledOnce_ = false;
};

}  // namespace Engine
