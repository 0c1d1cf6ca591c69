/*
 * Builds the readable text of event arguments. EventArg::ToString picks a format from the type its
 * variant holds and hands object references to ObjectRef::ToString, which calls
 * ObjectRef::TypeName where the type is part of the text. Engine objects are looked up through a
 * weak reference on each call, so one argument can give a name now and "null" after the object is
 * destroyed.
 */
#include "framework/events/EventArg.h"

#include <charconv>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "framework/utility/TypeName.h"

namespace Zentrova::Framework::Events {

std::string ObjectRef::TypeName() const {
    if (isEngineObject_) {
        Engine::Object* object = engineObject_.Get();
        // typeid of the dereferenced pointer gives the dynamic type, so a component held as Object
        // reports its derived class.
        return object ? Utility::ReadableTypeName(typeid(*object)) : std::string("destroyed object");
    }
    return type_ ? Utility::ReadableTypeName(*type_) : std::string("null");
}

std::string ObjectRef::ToString() const {
    // A pointer to a non-engine object is only tested for null, not followed; the text comes from
    // the type stored with it.
    if (!isEngineObject_) return pointer_ ? TypeName() : std::string("null");
    Engine::Object* object = engineObject_.Get();
    if (!object) return "null";
    if (auto* go = dynamic_cast<Engine::GameObject*>(object)) return go->name();
    if (auto* component = dynamic_cast<Engine::Component*>(object))
        return component->gameObject().name() + " (" + TypeName() + ")";
    return TypeName();
}

std::string EventArg::ToString() const {
    // type() casts the variant's index, so the enumerators must keep the order of the variant's
    // alternatives.
    switch (type()) {
        case Type::Null:
            return "null";
        case Type::Int:
            return std::to_string(AsInt());
        case Type::Float: {
            // Shortest text that reads back as the same float: 2.5, 0.1, 1e+20.
            char buffer[32];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, AsFloat());
            return ec == std::errc() ? std::string(buffer, end) : std::string("?");
        }
        case Type::Bool:
            return AsBool() ? "true" : "false";
        case Type::Text:
            return AsText();
        case Type::Object:
            return AsObject().ToString();
    }
    return {};
}

std::string_view EventArg::TypeName(Type type) {
    switch (type) {
        case Type::Null:
            return "null";
        case Type::Int:
            return "int";
        case Type::Float:
            return "float";
        case Type::Bool:
            return "bool";
        case Type::Text:
            return "text";
        case Type::Object:
            return "object";
    }
    return "unknown";
}

}  // namespace Zentrova::Framework::Events
