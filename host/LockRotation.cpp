/*
 * Stores the world rotation in Awake and writes it back every Update.
 */
#include "host/LockRotation.h"

#include "engine/core/Transform.h"

void LockRotation::Awake() {
    rotation = transform().rotation();
}

void LockRotation::Update() {
    Engine::Transform& t = transform();
    t.SetEulerAngles(glm::vec3(0.0f));
    t.SetLocalEulerAngles(glm::vec3(0.0f));
    // Must stay last, or the zeroed angles above would remain.
    t.SetRotation(rotation);
}
