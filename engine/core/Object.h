#pragma once
#include <memory>

namespace Engine {

// Shared liveness token: weak references to scene objects and components read
// it instead of holding raw addresses, so a reference to something destroyed
// reads as empty instead of dangling.
struct Liveness {
    void* object = nullptr;
};

class Object {
public:
    Object() : life_(std::make_shared<Liveness>(Liveness{this})) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->object = nullptr; }

    const std::shared_ptr<Liveness>& Life() const { return life_; }
    // True once Destroy was requested; the object still exists until the end of the frame.
    bool IsDestroyRequested() const { return destroyRequested_; }

protected:
    void MarkDestroyRequested() { destroyRequested_ = true; }

private:
    std::shared_ptr<Liveness> life_;
    bool destroyRequested_ = false;
};

// A weak reference to an Object-derived T. Empty after the object is gone.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* object) {  // NOLINT: implicit on purpose, like a pointer
        if (object) {
            life_ = object->Life();
            ptr_ = object;
        }
    }
    T* Get() const { return (life_ && life_->object) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Weak& other) const { return Get() == other.Get(); }
    void Reset() {
        life_.reset();
        ptr_ = nullptr;
    }

private:
    std::shared_ptr<Liveness> life_;
    T* ptr_ = nullptr;
};

}  // namespace Engine
