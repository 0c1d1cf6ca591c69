#pragma once
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "engine/core/Object.h"

namespace Zentrova::Framework::Events {

// A reference carried by an event: either a scene object or component (held weakly, so
// it reads as empty once destroyed) or any other object, borrowed or shared. A const
// object can be read back only as const.
class ObjectRef {
public:
    ObjectRef() = default;

    template <class T>
    ObjectRef(T* object) {  // NOLINT: implicit, like a pointer
        if (!object) return;
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_base_of_v<Engine::Object, U>) {
            engineObject_ = const_cast<U*>(object);
            isEngineObject_ = true;
        } else {
            pointer_ = static_cast<const void*>(object);
            type_ = &typeid(U);
        }
        isConst_ = std::is_const_v<T>;
    }
    template <class T>
    ObjectRef(std::shared_ptr<T> object) : ObjectRef(object.get()) {  // NOLINT
        if (object && !isEngineObject_) owner_ = std::move(object);
    }

    // False for an empty reference and for a destroyed scene object.
    bool Alive() const { return isEngineObject_ ? engineObject_.Get() != nullptr : pointer_ != nullptr; }

    // The object as T, or nullptr when it is gone or is no T (a scene object is read with
    // a dynamic cast, anything else must be exactly T).
    template <class T>
    T* Get() const {
        using U = std::remove_cv_t<T>;
        if (isConst_ && !std::is_const_v<T>) return nullptr;
        if (isEngineObject_) {
            Engine::Object* object = engineObject_.Get();
            if (!object) return nullptr;
            if constexpr (std::is_polymorphic_v<U>)
                return const_cast<T*>(dynamic_cast<U*>(object));
            else
                return nullptr;
        }
        if (!pointer_ || *type_ != typeid(U)) return nullptr;
        return const_cast<T*>(static_cast<const U*>(pointer_));
    }

    // Readable type of what is referred to ("destroyed object" when gone).
    std::string TypeName() const;
    // Text form: a scene object's name, a component's object name and type, else the type.
    std::string ToString() const;

private:
    Engine::Weak<Engine::Object> engineObject_;
    const void* pointer_ = nullptr;
    const std::type_info* type_ = nullptr;
    std::shared_ptr<const void> owner_;
    bool isEngineObject_ = false;
    bool isConst_ = false;
};

// One dynamically typed event argument: null, an integer, a float, a boolean, a text or
// an object reference. Integers of other widths become 32-bit integers and doubles
// become floats, as the game's events carry them.
class EventArg {
public:
    enum class Type { Null, Int, Float, Bool, Text, Object };

    EventArg() = default;
    EventArg(std::nullptr_t) {}                                               // NOLINT
    EventArg(int value) : value_(static_cast<int32_t>(value)) {}              // NOLINT
    EventArg(float value) : value_(value) {}                                  // NOLINT
    EventArg(double value) : value_(static_cast<float>(value)) {}             // NOLINT
    EventArg(bool value) : value_(value) {}                                   // NOLINT
    EventArg(const char* value) : value_(std::string(value ? value : "")) {}  // NOLINT
    EventArg(std::string value) : value_(std::move(value)) {}                 // NOLINT
    EventArg(std::string_view value) : value_(std::string(value)) {}          // NOLINT
    EventArg(ObjectRef value) : value_(std::move(value)) {}                   // NOLINT
    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, int> && !std::same_as<I, char>) EventArg(I value)
        : value_(static_cast<int32_t>(value)) {}  // NOLINT
    template <class T>
    requires(!std::same_as<std::remove_cv_t<T>, char>) EventArg(T* object) : value_(ObjectRef(object)) {}  // NOLINT
    template <class T>
    EventArg(std::shared_ptr<T> object) : value_(ObjectRef(std::move(object))) {}  // NOLINT

    Type type() const { return static_cast<Type>(value_.index()); }
    bool IsNull() const { return type() == Type::Null; }
    bool IsInt() const { return type() == Type::Int; }
    bool IsFloat() const { return type() == Type::Float; }
    bool IsBool() const { return type() == Type::Bool; }
    bool IsText() const { return type() == Type::Text; }
    bool IsObject() const { return type() == Type::Object; }

    // Unchecked reads; GameEventArgs' getters check the type and say what was wrong.
    int32_t AsInt() const { return std::get<int32_t>(value_); }
    float AsFloat() const { return std::get<float>(value_); }
    bool AsBool() const { return std::get<bool>(value_); }
    const std::string& AsText() const { return std::get<std::string>(value_); }
    const ObjectRef& AsObject() const { return std::get<ObjectRef>(value_); }

    // "null", "12", "2.5", "true", the text itself, or the object's text form.
    std::string ToString() const;
    // "null", "int", "float", "bool", "text" or "object".
    static std::string_view TypeName(Type type);

private:
    std::variant<std::monostate, int32_t, float, bool, std::string, ObjectRef> value_;
};

}  // namespace Zentrova::Framework::Events
