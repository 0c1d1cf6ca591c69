#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A capsule along one local axis; `height` is end to end, so it is never less
// than twice the radius in the simulation.
class CapsuleCollider : public Collider {
public:
    enum Direction { X = 0, Y = 1, Z = 2 };

    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height, int direction = Y)
        : radius_(radius), height_(height), direction_(direction) {}

    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    int direction() const { return direction_; }
    void SetDirection(int direction);  // 0 = X, 1 = Y, 2 = Z

    ColliderShape shape() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = Y;
};

}  // namespace Engine
