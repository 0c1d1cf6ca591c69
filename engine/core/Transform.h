#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;

// Position, rotation and scale of a scene object within its parent. World
// values are derived on demand through the parent chain (towers are shallow).
// Euler angles (degrees, applied Z then X then Y like a Y-up engine) are kept
// exactly as set, so an angle of 370 reads back as 370, not 10.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Transform* parent() const { return parent_; }
    // Reparents; keepWorld keeps the world pose (the usual default).
    void SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    Transform* Find(std::string_view name) const;  // direct child by name
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    // Local pose.
    const glm::vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p);
    const glm::quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s);

    // World pose.
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

    void Translate(const glm::vec3& delta) { SetPosition(position() + delta); }
    void Rotate(const glm::vec3& eulerDegrees);  // local, in degrees
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

    // Incremented on every change of this transform (not of its parents):
    // systems that mirror poses (physics, renderer) compare it to skip work.
    unsigned version() const { return version_; }
    // Grows whenever this transform or any ancestor changes, or it is moved to
    // another parent: the latest change stamp along the chain (stamps come from
    // one counter per thread, so a chain's value can never come back).
    uint64_t hierarchyVersion() const;
    bool IsChildOf(const Transform* other) const;

    // A system that mirrors poses (physics, the renderer's index) hears of every
    // change to a transform it watches instead of polling thousands of them each
    // step. One observer per transform and system slot; it must clear itself
    // before the transform goes away.
    class ChangeObserver {
    public:
        virtual void OnTransformChanged(Transform& changed) = 0;

    protected:
        ~ChangeObserver() = default;
    };
    enum class ObserverSlot { Physics = 0, Render = 1 };
    void SetChangeObserver(ChangeObserver* observer, ObserverSlot slot = ObserverSlot::Physics) {
        observers_[static_cast<int>(slot)] = observer;
    }
    ChangeObserver* changeObserver(ObserverSlot slot = ObserverSlot::Physics) const {
        return observers_[static_cast<int>(slot)];
    }

    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& q);

private:
    friend class GameObject;
    friend class Scene;
    void Touch() {
        ++version_;
        stamp_ = ++stampCounter_;
        if (observers_[0]) observers_[0]->OnTransformChanged(*this);
        if (observers_[1]) observers_[1]->OnTransformChanged(*this);
    }

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::optional<glm::vec3> keptEuler_;
    unsigned version_ = 0;
    uint64_t stamp_ = ++stampCounter_;
    static thread_local uint64_t stampCounter_;
    ChangeObserver* observers_[2] = {nullptr, nullptr};
};

}  // namespace Engine
