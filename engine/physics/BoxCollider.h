/*
 * A box-shaped collider whose full edge lengths, before the object's scale, default to a unit
 * cube.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(const glm::vec3& size) : size_(size) {}

    const glm::vec3& size() const { return size_; }
    void SetSize(const glm::vec3& size);

    ColliderShape shape() const override;

private:
    glm::vec3 size_{1.0f};
};

}  // namespace Engine
