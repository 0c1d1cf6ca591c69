#include "engine/core/Services.h"

#include <algorithm>

namespace Engine {

void ServicePlugBase::PlugInto(Services& services, std::type_index type, void* impl) {
    Unplug();
    services.Set(type, impl, nullptr, this);
    services_ = &services;
    type_ = type;
    impl_ = impl;
}

void ServicePlugBase::Unplug() {
    if (!services_) return;
    Services* s = services_;
    services_ = nullptr;
    s->Clear(type_, impl_);
}

Services::~Services() {
    for (auto& [type, slot] : slots_)
        if (slot.plug) slot.plug->services_ = nullptr;
    slots_.clear();
    owners_.clear();
    // Owned services go last made, first destroyed.
    while (!owned_.empty()) owned_.pop_back();
}

void Services::Set(std::type_index type, void* impl, const Component* owner, ServicePlugBase* plug) {
    auto it = slots_.find(type);
    if (it != slots_.end()) {
        // The previous provider loses its registration.
        if (it->second.owner) owners_.erase(owners_.find(it->second.owner));
        if (it->second.plug && it->second.plug != plug) it->second.plug->services_ = nullptr;
        slots_.erase(it);
    }
    if (!impl) return;
    slots_[type] = Slot{impl, owner, plug};
    if (owner) owners_.insert(owner);
}

void Services::Clear(std::type_index type, void* impl) {
    auto it = slots_.find(type);
    if (it == slots_.end() || it->second.impl != impl) return;
    if (it->second.owner) owners_.erase(owners_.find(it->second.owner));
    if (it->second.plug) it->second.plug->services_ = nullptr;
    slots_.erase(it);
}

void Services::OnComponentDestroyed(const Component* component) {
    if (owners_.find(component) == owners_.end()) return;
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (it->second.owner == component) {
            if (it->second.plug) it->second.plug->services_ = nullptr;
            it = slots_.erase(it);
        } else {
            ++it;
        }
    }
    owners_.erase(component);
}

}  // namespace Engine
