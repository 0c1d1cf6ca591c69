#pragma once
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Zentrova::Framework::Events {

class GameEventArgs;

// A subscriber of the event bus: an owner, one of its operations and the call.
//
// Two handlers are equal when owner and operation are the same, so a subscriber builds
// a fresh handler to unsubscribe:
//     bus.Subscribe(EventNames::OnGameStart, Handler::Of(this, &Stats::OnGameStart));
//     bus.Unsubscribe(EventNames::OnGameStart, Handler::Of(this, &Stats::OnGameStart));
// The operation is a member function (compared by value) or, for a lambda, a name the
// owner chooses. An owner that is a scene object or component is held weakly: the bus
// never calls a handler whose owner is gone, and a destroyed component's subscriptions
// are dropped altogether. The bus always calls with a null sender.
class Handler {
public:
    using Function = std::function<void(const void* sender, const GameEventArgs& args)>;

    // A member function taking (sender, args), (args) or nothing. `label` only names the
    // handler in log lines; it is not part of equality.
    template <class Owner, class Method>
    requires std::is_member_function_pointer_v<Method>
    static Handler Of(Owner* owner, Method method, std::string_view label = {}) {
        Handler h(owner);
        static_assert(sizeof(Method) <= sizeof(h.methodBits_), "member function pointer too large");
        std::memcpy(h.methodBits_.data(), &method, sizeof(Method));
        h.methodType_ = typeid(Method);
        h.operation_ = std::string(label);
        h.fn_ = std::make_shared<const Function>([owner, method](const void* sender, const GameEventArgs& args) {
            if constexpr (std::is_invocable_v<Method, Owner*, const void*, const GameEventArgs&>)
                (owner->*method)(sender, args);
            else if constexpr (std::is_invocable_v<Method, Owner*, const GameEventArgs&>)
                (owner->*method)(args);
            else
                (owner->*method)();
        });
        return h;
    }

    // Any callable, with an operation name that identifies it for this owner.
    template <class Owner>
    static Handler Named(Owner* owner, std::string_view operation, Function function) {
        Handler h(owner);
        h.operation_ = std::string(operation);
        h.fn_ = std::make_shared<const Function>(std::move(function));
        return h;
    }

    bool operator==(const Handler& other) const {
        return owner_ == other.owner_ && methodType_ == other.methodType_ && methodBits_ == other.methodBits_ &&
               (methodType_ != typeid(void) || operation_ == other.operation_);
    }

    void operator()(const void* sender, const GameEventArgs& args) const { (*fn_)(sender, args); }

    // False once an owner that is a scene object or component has been destroyed.
    bool OwnerAlive() const { return !tracked_ || life_.Get() != nullptr; }
    const void* owner() const { return owner_; }
    // The owning component, when the owner is one (the bus drops its handlers when it is
    // destroyed).
    const Engine::Component* ownerComponent() const { return component_; }
    // "Owner::Type.Operation" for log lines.
    std::string Name() const;

private:
    template <class Owner>
    explicit Handler(Owner* owner) : ownerType_(&typeid(Owner)) {
        using U = std::remove_cv_t<Owner>;
        if (!owner) return;
        if constexpr (std::is_polymorphic_v<U>) {
            owner_ = dynamic_cast<const void*>(owner);  // same address whichever base is used
            ownerType_ = &typeid(*owner);
        } else {
            owner_ = static_cast<const void*>(owner);
        }
        if constexpr (std::is_base_of_v<Engine::Object, U>) {
            life_ = const_cast<U*>(owner);
            tracked_ = true;
        }
        if constexpr (std::is_base_of_v<Engine::Component, U>) component_ = owner;
    }

    const void* owner_ = nullptr;
    const std::type_info* ownerType_ = nullptr;
    const Engine::Component* component_ = nullptr;
    Engine::Weak<Engine::Object> life_;
    bool tracked_ = false;
    std::type_index methodType_ = typeid(void);
    std::array<unsigned char, 16> methodBits_{};
    std::string operation_;
    std::shared_ptr<const Function> fn_;
};

}  // namespace Zentrova::Framework::Events
