/*
 * Holds a body's settings and turns calls on it into Bullet operations. OnEnable registers the
 * body with the scene's PhysicsWorld; while world_ is set, setters store the new value first and
 * then tell the world. Direct Bullet access goes through entry_, and Dynamic() filters it so that
 * forces and velocity writes reach dynamic bodies only. Poses live in the transform: teleports
 * change it and notify the world, while kinematic moves change only the transform and leave the
 * sweep to the next step. Velocity reads come from Bullet while the body is in the world and from
 * the stored fields otherwise.
 */
#include "engine/physics/RigidBody.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace Engine {

namespace {

using Entry = PhysicsWorld::Impl::Entry;
using Kind = PhysicsWorld::Impl::Kind;

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// The length test refuses quaternions too close to zero to define a direction, since SetRotation
// and MoveRotation normalize what passes.
bool Usable(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           glm::length(q) > 1e-6f;
}

// The Bullet body when this one is a dynamic body in a world, else null.
btRigidBody* Dynamic(void* entry) {
    // The header keeps the entry as void*, so the Bullet-side record type stays out of it. A null
    // entry means the body is not registered.
    auto* e = static_cast<Entry*>(entry);
    if (!e || e->kind != Kind::Dynamic) return nullptr;
    return e->rigid();
}

// Zeroes the components whose flag is set in c. With only the y flag set, (3, 4, 5) becomes (3, 0,
// 5). The caller chooses position or rotation flags.
glm::vec3 Mask(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y, RigidbodyConstraints z,
               const glm::vec3& v) {
    return {HasAll(c, x) ? 0.0f : v.x, HasAll(c, y) ? 0.0f : v.y, HasAll(c, z) ? 0.0f : v.z};
}

}  // namespace

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    // The scene disables components before freeing them; this is only a safety net.
    if (world_) world_->impl_->RemoveBody(*this);
}

void RigidBody::OnEnable() {
    PhysicsWorld* world = scene().GetSystem<PhysicsWorld>();
    if (!world) {
        // world_ stays null on this path, so later setters only store their values and OnDisable
        // has nothing to remove.
        Log::Warning("RigidBody on '" + gameObject().name() +
                     "': the scene has no PhysicsWorld, so it will not be simulated");
        return;
    }
    world->impl_->AddBody(*this);
}

void RigidBody::OnDisable() {
    if (world_) world_->impl_->RemoveBody(*this);
}

void RigidBody::SetMass(float mass) {
    // Written as a negated comparison so that NaN fails it too; infinity needs the separate check.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::Warning("RigidBody on '" + gameObject().name() + "': mass must be positive; keeping " +
                     std::to_string(mass_));
        return;
    }
    mass_ = mass;
    if (world_) world_->impl_->BodyPropertiesChanged(*this);
}

void RigidBody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    // Stored before the call because the world is handed only the body and has to read the new
    // value from it.
    isKinematic_ = kinematic;
    if (world_) world_->impl_->BodyKindChanged(*this);
}

void RigidBody::SetUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    if (world_) world_->impl_->BodyPropertiesChanged(*this);
}

void RigidBody::SetConstraints(RigidbodyConstraints constraints) {
    // Drops bits outside the six axis flags, so the equality test below compares only meaningful
    // ones.
    constraints &= RigidbodyConstraints::FreezeAll;
    if (constraints == constraints_) return;
    constraints_ = constraints;
    if (world_) world_->impl_->BodyPropertiesChanged(*this);
    // Frozen axes stop at once, not after the next collision.
    if (btRigidBody* rb = Dynamic(entry_)) {
        using C = RigidbodyConstraints;
        rb->setLinearVelocity(ToBt(Mask(constraints_, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ,
                                        ToGlm(rb->getLinearVelocity()))));
        rb->setAngularVelocity(ToBt(Mask(constraints_, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ,
                                         ToGlm(rb->getAngularVelocity()))));
    }
}

void RigidBody::SetDetectCollisions(bool detect) {
    if (detectCollisions_ == detect) return;
    detectCollisions_ = detect;
    if (world_) world_->impl_->BodyDetectChanged(*this);
}

void RigidBody::SetDrag(float drag) {
    // Zero is accepted here, unlike for mass. NaN fails the comparison and is refused.
    if (!(drag >= 0.0f) || !std::isfinite(drag)) {
        Log::Warning("RigidBody on '" + gameObject().name() + "': drag must be zero or more; keeping the old value");
        return;
    }
    drag_ = drag;
}

void RigidBody::SetAngularDrag(float drag) {
    if (!(drag >= 0.0f) || !std::isfinite(drag)) {
        Log::Warning("RigidBody on '" + gameObject().name() +
                     "': angular drag must be zero or more; keeping the old value");
        return;
    }
    angularDrag_ = drag;
}

glm::vec3 RigidBody::velocity() const {
    auto* e = static_cast<Entry*>(entry_);
    // The simulation changes the velocity at each step, so the stored field is read only while the
    // body is out of the world.
    if (e && e->inWorld) return ToGlm(e->rigid()->getLinearVelocity());
    return velocity_;
}

void RigidBody::SetVelocity(const glm::vec3& v) {
    if (!Finite(v)) {
        Log::Warning("RigidBody on '" + gameObject().name() + "': ignoring a non-finite velocity");
        return;
    }
    using C = RigidbodyConstraints;
    // Masked before storing, so a frozen axis has no speed either now or when the stored value is
    // handed over on joining a world.
    velocity_ = Mask(constraints_, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ, v);
    if (btRigidBody* rb = Dynamic(entry_)) {
        rb->setLinearVelocity(ToBt(velocity_));
        // A sleeping body would not move with its new velocity until woken. Setting zero leaves a
        // sleeping body asleep.
        if (velocity_ != glm::vec3(0.0f)) rb->activate(true);
    }
}

glm::vec3 RigidBody::angularVelocity() const {
    auto* e = static_cast<Entry*>(entry_);
    if (e && e->inWorld) return ToGlm(e->rigid()->getAngularVelocity());
    return angularVelocity_;
}

void RigidBody::SetAngularVelocity(const glm::vec3& w) {
    if (!Finite(w)) {
        Log::Warning("RigidBody on '" + gameObject().name() + "': ignoring a non-finite angular velocity");
        return;
    }
    using C = RigidbodyConstraints;
    angularVelocity_ = Mask(constraints_, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ, w);
    if (btRigidBody* rb = Dynamic(entry_)) {
        rb->setAngularVelocity(ToBt(angularVelocity_));
        if (angularVelocity_ != glm::vec3(0.0f)) rb->activate(true);
    }
}

glm::vec3 RigidBody::worldCenterOfMass() const {
    auto* e = static_cast<Entry*>(entry_);
    // The entry's centre is relative to the body, so it is rotated and then offset. A centre of
    // (0, 1, 0) on a body at (5, 0, 0) turned 90 degrees about z gives (4, 0, 0). Without an entry
    // the result is the object's position.
    const glm::vec3 com = e ? e->com : glm::vec3(0.0f);
    return transform().position() + transform().rotation() * com;
}

glm::vec3 RigidBody::GetPointVelocity(const glm::vec3& worldPoint) const {
    // Turning adds the cross product of angular velocity and the arm from the centre of mass.
    // Spinning at (0, 0, 2), a point one metre along x gains (0, 2, 0).
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

glm::vec3 RigidBody::position() const {
    return transform().position();
}

void RigidBody::SetPosition(const glm::vec3& p) {
    if (!Finite(p)) {
        Log::Warning("RigidBody on '" + gameObject().name() + "': ignoring a non-finite position");
        return;
    }
    // Leave an unchanged transform alone: its kept Euler angles stay as set.
    if (transform().position() != p) transform().SetPosition(p);
    // Runs even when the transform already held p, so the world is told of each accepted request.
    if (world_) world_->impl_->Teleport(*this);
}

glm::quat RigidBody::rotation() const {
    return transform().rotation();
}

void RigidBody::SetRotation(const glm::quat& q) {
    if (!Usable(q)) {
        Log::Warning("RigidBody on '" + gameObject().name() + "': ignoring a non-finite or zero rotation");
        return;
    }
    // Normalized before comparing, so a scaled copy of the current rotation does not count as a
    // change.
    const glm::quat n = glm::normalize(q);
    if (transform().rotation() != n) transform().SetRotation(n);
    if (world_) world_->impl_->Teleport(*this);
}

void RigidBody::MovePosition(const glm::vec3& p) {
    // Non-kinematic bodies teleport, and SetPosition does its own finite check.
    if (!isKinematic_) return SetPosition(p);
    if (!Finite(p)) {
        Log::Warning("RigidBody on '" + gameObject().name() + "': ignoring a non-finite position");
        return;
    }
    transform().SetPosition(p);  // the world sweeps to it at the next step
}

void RigidBody::MoveRotation(const glm::quat& q) {
    // An unusable rotation is passed on as well, because SetRotation logs the warning and leaves
    // the pose alone. No Teleport follows for a kinematic body, which is what lets the world sweep
    // it.
    if (!isKinematic_ || !Usable(q)) return SetRotation(q);
    transform().SetRotation(glm::normalize(q));
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    btRigidBody* rb = Dynamic(entry_);
    if (!rb || !Finite(force)) return;
    // Woken first, because Bullet does not integrate forces on a sleeping body.
    rb->activate(true);
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            rb->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass, so multiplying first cancels it: 3 m/s^2 on a 2 kg body is
            // applied as 6 N and yields 3 again.
            rb->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            rb->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // Writing the velocity directly bypasses Bullet's own axis scaling, so the linear
            // factor is applied by hand; an axis with factor 0 gains nothing.
            rb->setLinearVelocity(rb->getLinearVelocity() + f * rb->getLinearFactor());
            break;
    }
}

void RigidBody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPosition, ForceMode mode) {
    btRigidBody* rb = Dynamic(entry_);
    if (!rb || !Finite(force) || !Finite(worldPosition)) return;
    rb->activate(true);
    const btVector3 f = ToBt(force);
    // Bullet expects the offset from the centre of mass in world axes, not a world point. An
    // off-centre push also turns the body.
    const btVector3 rel = ToBt(worldPosition) - rb->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            rb->applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            rb->applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            rb->applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            // An impulse of mass times the change gives the centre that velocity change, while
            // Bullet works out the spin from the same impulse.
            rb->applyImpulse(f * mass_, rel);
            break;
    }
}

void RigidBody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    btRigidBody* rb = Dynamic(entry_);
    if (!rb || !Finite(torque)) return;
    rb->activate(true);
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            rb->applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            // Bullet takes a torque, so the wanted angular acceleration is multiplied by the world
            // inertia, recovered here by inverting the inverse tensor.
            const btMatrix3x3& inv = rb->getInvInertiaTensorWorld();
            if (std::abs(inv.determinant()) > 1e-12f) rb->applyTorque(inv.inverse() * t);
            break;
        }
        case ForceMode::Impulse:
            rb->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            rb->setAngularVelocity(rb->getAngularVelocity() + t * rb->getAngularFactor());
            break;
    }
}

void RigidBody::Sleep() {
    btRigidBody* rb = Dynamic(entry_);
    if (!rb || !static_cast<Entry*>(entry_)->inWorld) return;
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    // Forced, because the plain setter ignores the request when deactivation is disabled for the
    // body. The velocities are cleared first so that no old motion resumes on waking.
    rb->forceActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    if (btRigidBody* rb = Dynamic(entry_)) rb->activate(true);
}

bool RigidBody::IsSleeping() const {
    auto* e = static_cast<Entry*>(entry_);
    if (!e || !e->inWorld) return false;
    // Kinematic bodies are judged by movement instead of Bullet's activation state; a negative
    // slot means not moving.
    if (e->kind == Kind::Kinematic) return e->movingSlot < 0;
    return e->object->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace Engine
