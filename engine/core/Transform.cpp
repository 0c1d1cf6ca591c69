/*
 * Stores position, rotation and scale relative to a parent and derives world values by walking up
 * the parent chain on request. World setters convert their argument into the parent's space and
 * store local values, so moving a parent carries its children along. Changes call Touch, and
 * hierarchyVersion combines the stamps of the chain for callers that cache results. Euler angles
 * given by a caller are kept beside the quaternion until the rotation is set another way.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace Engine {

namespace {
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle plus 360 rounds to 360 in float; this keeps the result below 360.
    if (d >= 359.9999f) d = 0.0f;
    return d;
}
}  // namespace

glm::quat Transform::EulerToQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;  // Z first, then X, then Y
}

glm::vec3 Transform::QuatToEuler(const glm::quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; decomposition of Ry * Rx * Rz.
    float m12 = m[2][1];  // row 1, column 2
    // Rounding can push the entry slightly past 1, where asin would give NaN. The result lies
    // between -90 and 90, so an x of 100 comes back as 80 with y and z turned by 180.
    float x = std::asin(-std::clamp(m12, -1.0f, 1.0f));
    float y, z;
    if (std::abs(m12) < 0.9999999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x at 90 or -90 degrees, y and z turn about the same axis. Only their combination is
        // known, so z is set to 0 and y takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    return {Wrap360(d.x), Wrap360(d.y), Wrap360(d.z)};
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Looks at direct children only and returns the first match in sibling order.
Transform* Transform::Find(std::string_view name) const {
    for (Transform* c : children_)
        if (c->gameObject().name() == name) return c;
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    // A root also answers 0, the same as a first child.
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    // Clamped after the removal, so the index is the final place: among four siblings the highest
    // is 3, which appends.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    Touch();  // drawing order of interface elements follows sibling order
}

// A transform counts as its own child here, which also makes SetParent refuse to attach it to
// itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    // World values are read while the old parent is still linked; the setters below then convert
    // them using the new one.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // A world scale of 4 under a parent scale of 2 becomes a local 2. Where the parent's scale
        // is 0 no quotient exists, and the world value is stored as it is.
        localScale_ =
            glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    Touch();
    owner_.PropagateActive();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    Touch();
}

void Transform::SetLocalRotation(const glm::quat& q) {
    localRotation_ = q;
    keptEuler_.reset();
    Touch();
}

glm::vec3 Transform::localEulerAngles() const {
    return keptEuler_ ? *keptEuler_ : QuatToEuler(localRotation_);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    localRotation_ = EulerToQuat(degrees);
    // Kept because the quaternion cannot give back angles such as 450 or 100 as they were entered.
    keptEuler_ = degrees;
    Touch();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    Touch();
}

glm::mat4 Transform::LocalMatrix() const {
    // Kept as these three products: a replay plays the same game only with the same
    // numbers, signs of zero included.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::LocalToWorld() const {
    // Root first, the same products a recursion would take, without one.
    const Transform* chain[16];
    int n = 0;
    const Transform* t = this;
    for (; t && n < 16; t = t->parent_) chain[n++] = t;
    // chain[0] is this transform and chain[n - 1] the highest one collected. If ancestors remain
    // beyond 16 levels, t points at the next one and its own call supplies the matrix above.
    glm::mat4 m = t ? t->LocalToWorld() * chain[n - 1]->LocalMatrix() : chain[n - 1]->LocalMatrix();
    for (int i = n - 2; i >= 0; --i) m = m * chain[i]->LocalMatrix();
    return m;
}

glm::mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

glm::vec3 Transform::position() const {
    // A transform's own rotation and scale do not move its origin, so the parent's matrix is
    // enough.
    return parent_ ? glm::vec3(parent_->LocalToWorld() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& p) {
    localPosition_ = parent_ ? glm::vec3(parent_->WorldToLocal() * glm::vec4(p, 1.0f)) : p;
    Touch();
}

glm::quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
    localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * q : q;
    keptEuler_.reset();
    Touch();
}

glm::vec3 Transform::eulerAngles() const {
    // Kept angles are local, so they equal the world angles only without a parent.
    if (!parent_ && keptEuler_) return *keptEuler_;
    return QuatToEuler(rotation());
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    if (!parent_) {
        SetLocalEulerAngles(degrees);
        return;
    }
    SetRotation(EulerToQuat(degrees));
}

// Multiplies scales per axis and ignores rotations between the levels.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(LocalToWorld() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocal() * glm::vec4(p, 1.0f));
}

// Uses rotation alone, so neither position nor scale affects the result.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
    return rotation() * d;
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
    // Multiplying on the right turns about the transform's own axes, not the parent's.
    SetLocalRotation(localRotation_ * EulerToQuat(eulerDegrees));
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    glm::vec3 p = position();
    // Turns the offset from the point, then the orientation by the same amount. Around the origin,
    // 90 degrees about Y takes (0, 0, 1) to (1, 0, 0).
    SetPosition(point + q * (p - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target at the transform's own position gives no direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    // Forward is +Z: build the rotation whose Z axis points at the target.
    glm::vec3 f = glm::normalize(dir);
    glm::vec3 r = glm::cross(worldUp, f);
    // Looking straight along worldUp makes the cross product vanish; the X axis then serves as the
    // right side.
    if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    SetRotation(glm::quat_cast(m));
}

// Counted per thread, so stamps from different threads have no order between them.
thread_local uint64_t Transform::stampCounter_ = 0;

uint64_t Transform::hierarchyVersion() const {
    // A sum of per-transform counts could come back to an old value after a move to
    // another parent (and leave a cache stale); the latest stamp cannot.
    uint64_t v = 0;
    // With stamp 4 here and 7 on the parent the answer is 7, so a newer stamp on an ancestor shows
    // in its descendants.
    for (const Transform* t = this; t; t = t->parent_) v = std::max(v, t->stamp_);
    return v;
}

}  // namespace Engine
