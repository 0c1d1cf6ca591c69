#pragma once
#include <string>
#include <typeinfo>

namespace Zentrova::Framework::Utility {

// A type's full, readable C++ name ("Zentrova::Framework::Events::GameEventManager"),
// used for singleton object names and log lines.
std::string ReadableTypeName(const std::type_info& type);

template <class T>
std::string ReadableTypeName() {
    return ReadableTypeName(typeid(T));
}

}  // namespace Zentrova::Framework::Utility
