#pragma once
#include "engine/ui/UiBehaviour.h"

namespace Engine {

// Fades and switches input for a whole subtree. Nested groups multiply their
// alpha and combine their switches, up to a group that ignores its parents.
//
// Pointer rules: under blocksRaycasts false nothing is hit; under
// interactable false buttons and the like ignore the pointer; and for the
// game's tap test (EventSystem::IsPointerOverUI) an element under a group that
// is not interactable, does not block or has faded to alpha 0 does not count
// as being under the pointer.
class CanvasGroup : public UiBehaviour {
public:
    float alpha() const { return alpha_; }
    CanvasGroup& SetAlpha(float alpha);  // clamped to 0..1
    bool interactable() const { return interactable_; }
    CanvasGroup& SetInteractable(bool on);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    CanvasGroup& SetBlocksRaycasts(bool on);
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    CanvasGroup& SetIgnoreParentGroups(bool on);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace Engine
