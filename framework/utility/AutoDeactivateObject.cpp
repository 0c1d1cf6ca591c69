#include "framework/utility/AutoDeactivateObject.h"

#include "engine/core/GameObject.h"

namespace Zentrova::Framework {

void AutoDeactivateObject::OnEnable() {
    CancelInvoke("Disable");
    Invoke("Disable", activateAfterSeconds, [this] { Disable(); });
}

void AutoDeactivateObject::OnDisable() {
    CancelInvoke("Disable");
    // Not while the object is on its way out: it is going anyway.
    if (!gameObject().IsDestroyRequested()) gameObject().SetActive(false);
}

void AutoDeactivateObject::Disable() {
    gameObject().SetActive(false);
}

}  // namespace Zentrova::Framework
