#pragma once
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

// Keeps its object at the world rotation it had when it was made, whatever its parents do.
class LockRotation : public Engine::Component {
public:
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

protected:
    void Awake() override;
    void Update() override;
};
