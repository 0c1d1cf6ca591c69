/*
 * Keeps one implementation pointer per service key and ends each registration with its component,
 * plug or registry. Plugs and slots point at each other, so whichever side lets go first clears
 * the other's pointer; Clear also compares the implementation, so a provider that was replaced
 * cannot remove its successor.
 */
#include "engine/core/Services.h"

#include <algorithm>
#include <atomic>

namespace Engine {

size_t NextServiceKey() {
    static std::atomic<size_t> next{0};
    return next++;
}

void ServicePlugBase::PlugInto(Services& services, size_t key, void* impl) {
    Unplug();
    services.Set(key, impl, nullptr, this);
    services_ = &services;
    key_ = key;
    impl_ = impl;
}

void ServicePlugBase::Unplug() {
    if (!services_) return;
    Services* s = services_;
    services_ = nullptr;
    s->Clear(key_, impl_);
}

Services::~Services() {
    for (Slot& slot : slots_)
        if (slot.plug) slot.plug->services_ = nullptr;
    // Emptied before the owned services are destroyed, so a lookup from their destructors gives
    // null.
    slots_.clear();
    owners_.clear();
    // Owned services go last made, first destroyed.
    while (!owned_.empty()) owned_.pop_back();
}

size_t Services::Count() const {
    return static_cast<size_t>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.impl; }));
}

void Services::Empty(Slot& slot) {
    // Erases one entry by iterator; erasing by value would drop the owner's entries for its other
    // services too.
    if (slot.owner) owners_.erase(owners_.find(slot.owner));
    slot = Slot{};
}

void Services::Set(size_t key, void* impl, const Component* owner, ServicePlugBase* plug) {
    if (key >= slots_.size()) slots_.resize(key + 1);
    Slot& slot = slots_[key];
    if (slot.impl) {
        // The previous provider loses its registration.
        if (slot.plug && slot.plug != plug) slot.plug->services_ = nullptr;
        Empty(slot);
    }
    // A null implementation just leaves the slot empty.
    if (!impl) return;
    slot = Slot{impl, owner, plug};
    if (owner) owners_.insert(owner);
}

void Services::Clear(size_t key, void* impl) {
    if (key >= slots_.size() || !slots_[key].impl || slots_[key].impl != impl) return;
    Slot& slot = slots_[key];
    if (slot.plug) slot.plug->services_ = nullptr;
    Empty(slot);
}

void Services::OnComponentDestroyed(const Component* component) {
    if (owners_.find(component) == owners_.end()) return;
    for (Slot& slot : slots_) {
        if (slot.impl && slot.owner == component) {
            if (slot.plug) slot.plug->services_ = nullptr;
            slot = Slot{};
        }
    }
    // Erases by value, since all slots of this component were emptied above.
    owners_.erase(component);
}

}  // namespace Engine
