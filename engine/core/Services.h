#pragma once
#include <cstddef>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Engine {

class Component;
class Services;

// A small dense number per service type, so a lookup is one index (these are asked for
// many times a frame).
size_t NextServiceKey();
template <class T>
size_t ServiceKey() {
    static const size_t key = NextServiceKey();
    return key;
}

// Base of ServicePlug<T>: a registration that is undone when the plug goes. The
// registry detaches plugs that outlive it, so neither side can dangle.
class ServicePlugBase {
public:
    ServicePlugBase(const ServicePlugBase&) = delete;
    ServicePlugBase& operator=(const ServicePlugBase&) = delete;
    void Unplug();
    bool plugged() const { return services_ != nullptr; }

protected:
    ServicePlugBase() = default;
    ~ServicePlugBase() { Unplug(); }
    void PlugInto(Services& services, size_t key, void* impl);

private:
    friend class Services;
    Services* services_ = nullptr;
    size_t key_ = 0;
    void* impl_ = nullptr;
};

// A scene's registry of services: interfaces the game, the modules and the platform
// provide to each other, one implementation per type. Every registration has an owner
// that ends it: a component (cleared when that component is destroyed), a ServicePlug
// (cleared when the plug goes) or the registry itself (objects it owns, such as the
// event bus, which live as long as the scene). Two scenes never share a registry.
class Services {
public:
    Services() = default;
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    template <class T>
    T* Get() const {
        const size_t key = ServiceKey<T>();
        return key < slots_.size() ? static_cast<T*>(slots_[key].impl) : nullptr;
    }

    // Registers `impl` as T until `owner` is destroyed (or another T is provided). A
    // null owner means until Withdraw.
    template <class T>
    void Provide(T* impl, const Component* owner) {
        Set(ServiceKey<T>(), impl, owner, nullptr);
    }
    // Clears T when it is still `impl`.
    template <class T>
    void Withdraw(const T* impl) {
        Clear(ServiceKey<T>(), const_cast<T*>(impl));
    }

    // The T this registry owns, made on first use with T's default constructor and
    // destroyed with the registry (last made, first destroyed).
    template <class T>
    T& Own() {
        if (T* live = Get<T>()) return *live;
        auto made = std::make_shared<T>();
        T* raw = made.get();
        owned_.push_back(std::move(made));
        Set(ServiceKey<T>(), raw, nullptr, nullptr);
        return *raw;
    }

    // Called by the scene for every destroyed component.
    void OnComponentDestroyed(const Component* component);
    // How many services are registered now.
    size_t Count() const;

private:
    friend class ServicePlugBase;
    struct Slot {
        void* impl = nullptr;
        const Component* owner = nullptr;
        ServicePlugBase* plug = nullptr;
    };
    void Set(size_t key, void* impl, const Component* owner, ServicePlugBase* plug);
    void Clear(size_t key, void* impl);
    void Empty(Slot& slot);

    std::vector<Slot> slots_;  // by ServiceKey; an empty slot has no impl
    // Owners of at least one slot: a destroyed component not in here costs one lookup.
    std::unordered_multiset<const Component*> owners_;
    std::vector<std::shared_ptr<void>> owned_;
};

// Registers one service for as long as the plug lives; for owners that are not
// components (the audio runtime, the platform adapter, tests).
template <class T>
class ServicePlug : public ServicePlugBase {
public:
    ServicePlug() = default;
    ServicePlug(Services& services, T* impl) { Plug(services, impl); }
    void Plug(Services& services, T* impl) { PlugInto(services, ServiceKey<T>(), impl); }
};

}  // namespace Engine
