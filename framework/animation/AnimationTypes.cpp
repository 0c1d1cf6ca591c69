/*
 * Maps the animation enums to and from the names used in content. Each enum has one constant
 * table, and both its parser and its FieldEnumNames overload use that table, so the two accept the
 * same spellings. A new enum member needs a row here: the code compiles without one, but the name
 * would not parse. Only the material colour names are also looked up from value to text.
 */
#include "framework/animation/AnimationTypes.h"

#include <utility>

namespace Zentrova::Framework {

namespace {

// The text is a view, not a copy; the rows below point at string literals, which last as long as
// the program.
template <class E>
using Names = std::pair<std::string_view, E>;

constexpr Names<AnimationType> kTypes[] = {{"Rotation", AnimationType::Rotation},
                                           {"Position", AnimationType::Position},
                                           {"Color", AnimationType::Color},
                                           {"Scale", AnimationType::Scale}};

// "None" is an ordinary row here, so parsing it gives a value that holds None, not an empty
// result.
constexpr Names<AnimationPositionType> kPositionTypes[] = {
    {"None", AnimationPositionType::None},
    {"ObjectWithOffset", AnimationPositionType::ObjectWithOffset},
    {"Point", AnimationPositionType::Point},
    {"PointToPoint", AnimationPositionType::PointToPoint},
    {"Force", AnimationPositionType::Force},
    {"ForceWithCurve", AnimationPositionType::ForceWithCurve},
    {"UI_PointToPoint", AnimationPositionType::UI_PointToPoint},
    {"UI_Point", AnimationPositionType::UI_Point}};

constexpr Names<AnimationColorType> kColorTypes[] = {{"None", AnimationColorType::None},
                                                     {"Fade", AnimationColorType::Fade},
                                                     {"HueShift", AnimationColorType::HueShift},
                                                     {"ColorShift", AnimationColorType::ColorShift}};

constexpr Names<AnimationColorShiftType> kShiftTypes[] = {{"None", AnimationColorShiftType::None},
                                                          {"Text", AnimationColorShiftType::Text},
                                                          {"Image", AnimationColorShiftType::Image},
                                                          {"Material", AnimationColorShiftType::Material}};

constexpr Names<AnimationMaterialType> kMaterialTypes[] = {
    {"None", AnimationMaterialType::None},         {"Image", AnimationMaterialType::Image},
    {"Particle", AnimationMaterialType::Particle}, {"Mesh", AnimationMaterialType::Mesh},
    {"Other", AnimationMaterialType::Other},       {"Text", AnimationMaterialType::Text}};

constexpr Names<ToOrFrom> kDirections[] = {{"TO", ToOrFrom::TO}, {"FROM", ToOrFrom::FROM}};

// Spelling follows the members, so "yoyo" matches while "Yoyo" does not.
constexpr Names<LoopType> kLoopTypes[] = {{"Restart", LoopType::Restart}, {"yoyo", LoopType::yoyo}};

// Read in both directions, so each text and each value should appear once; with a repeat, the
// first row wins.
constexpr Names<MaterialColorName> kColorNames[] = {
    {"_Color", MaterialColorName::_Color},
    {"_Color2", MaterialColorName::_Color2},
    {"_EmissionColor", MaterialColorName::_EmissionColor},
    {"_TintColor", MaterialColorName::_TintColor},
    {"_SpecColor", MaterialColorName::_SpecColor},
    {"_ReflectColor", MaterialColorName::_ReflectColor},
    {"Other", MaterialColorName::Other},
};

// Walks the table in order and compares exactly, case included. N is deduced from the array, so
// adding a row needs no count to be updated. The tables are short enough for a plain scan.
template <class E, size_t N>
std::optional<E> Lookup(const Names<E> (&names)[N], std::string_view text) {
    for (const auto& [name, value] : names)
        if (name == text) return value;
    return std::nullopt;
}

}  // namespace

std::string_view MaterialColorNameText(MaterialColorName name) {
    for (const auto& [text, value] : kColorNames)
        if (value == name) return text;
    // Reached for a number that is no member, such as 9 cast to the enum; Other itself is found in
    // the table. Either way the view points at a literal and stays valid.
    return "Other";
}

// "Position" gives AnimationType::Position and "position" gives nothing.
std::optional<AnimationType> ParseAnimationType(std::string_view text) {
    return Lookup(kTypes, text);
}
std::optional<AnimationPositionType> ParseAnimationPositionType(std::string_view text) {
    return Lookup(kPositionTypes, text);
}
std::optional<AnimationColorType> ParseAnimationColorType(std::string_view text) {
    return Lookup(kColorTypes, text);
}
std::optional<AnimationColorShiftType> ParseAnimationColorShiftType(std::string_view text) {
    return Lookup(kShiftTypes, text);
}
std::optional<AnimationMaterialType> ParseAnimationMaterialType(std::string_view text) {
    return Lookup(kMaterialTypes, text);
}
// TO has the value 0, so callers must test whether the optional is filled, not whether the enum is
// nonzero.
std::optional<ToOrFrom> ParseToOrFrom(std::string_view text) {
    return Lookup(kDirections, text);
}
std::optional<LoopType> ParseLoopType(std::string_view text) {
    return Lookup(kLoopTypes, text);
}
// Stricter than MaterialColorNameText: an unknown text such as "_Foo" gives an empty result, not
// Other.
std::optional<MaterialColorName> ParseMaterialColorName(std::string_view text) {
    return Lookup(kColorNames, text);
}

// The parameter is unnamed because only its type matters: it picks the overload, and any value of
// the enum gives the same table. Sharing a namespace with the enums lets an unqualified call find
// these functions by argument-dependent lookup.
Engine::EnumNames<AnimationType> FieldEnumNames(AnimationType) {
    return {kTypes};
}
Engine::EnumNames<AnimationPositionType> FieldEnumNames(AnimationPositionType) {
    return {kPositionTypes};
}
Engine::EnumNames<AnimationColorType> FieldEnumNames(AnimationColorType) {
    return {kColorTypes};
}
Engine::EnumNames<AnimationColorShiftType> FieldEnumNames(AnimationColorShiftType) {
    return {kShiftTypes};
}
Engine::EnumNames<AnimationMaterialType> FieldEnumNames(AnimationMaterialType) {
    return {kMaterialTypes};
}
Engine::EnumNames<ToOrFrom> FieldEnumNames(ToOrFrom) {
    return {kDirections};
}
Engine::EnumNames<LoopType> FieldEnumNames(LoopType) {
    return {kLoopTypes};
}
// As with the other overloads, the table has static storage, so the result can refer to it for the
// life of the program.
Engine::EnumNames<MaterialColorName> FieldEnumNames(MaterialColorName) {
    return {kColorNames};
}

}  // namespace Zentrova::Framework
