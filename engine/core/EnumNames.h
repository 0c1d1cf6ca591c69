#pragma once
#include <span>
#include <string_view>
#include <utility>

namespace Engine {

// The names of an enum's values as content writes them, declared next to the
// enum and found by argument-dependent lookup, so the field loader reads the
// enum by name:
//   Engine::EnumNames<Direction> FieldEnumNames(Direction);
template <class E>
struct EnumNames {
    std::span<const std::pair<std::string_view, E>> names;
    // Whether the value's number is accepted as well as its name.
    bool numbers = false;
};

}  // namespace Engine
