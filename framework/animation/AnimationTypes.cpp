#include "framework/animation/AnimationTypes.h"

#include <array>
#include <utility>

namespace Zentrova::Framework {

namespace {

template <class E, size_t N>
std::optional<E> Lookup(const std::array<std::pair<std::string_view, E>, N>& names, std::string_view text) {
    for (const auto& [name, value] : names)
        if (name == text) return value;
    return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, MaterialColorName>, 7> kColorNames{{
    {"_Color", MaterialColorName::_Color},
    {"_Color2", MaterialColorName::_Color2},
    {"_EmissionColor", MaterialColorName::_EmissionColor},
    {"_TintColor", MaterialColorName::_TintColor},
    {"_SpecColor", MaterialColorName::_SpecColor},
    {"_ReflectColor", MaterialColorName::_ReflectColor},
    {"Other", MaterialColorName::Other},
}};

}  // namespace

std::string_view MaterialColorNameText(MaterialColorName name) {
    for (const auto& [text, value] : kColorNames)
        if (value == name) return text;
    return "Other";
}

std::optional<AnimationType> ParseAnimationType(std::string_view text) {
    using E = AnimationType;
    static constexpr std::array<std::pair<std::string_view, E>, 4> names{
        {{"Rotation", E::Rotation}, {"Position", E::Position}, {"Color", E::Color}, {"Scale", E::Scale}}};
    return Lookup(names, text);
}

std::optional<AnimationPositionType> ParseAnimationPositionType(std::string_view text) {
    using E = AnimationPositionType;
    static constexpr std::array<std::pair<std::string_view, E>, 8> names{{{"None", E::None},
                                                                          {"ObjectWithOffset", E::ObjectWithOffset},
                                                                          {"Point", E::Point},
                                                                          {"PointToPoint", E::PointToPoint},
                                                                          {"Force", E::Force},
                                                                          {"ForceWithCurve", E::ForceWithCurve},
                                                                          {"UI_PointToPoint", E::UI_PointToPoint},
                                                                          {"UI_Point", E::UI_Point}}};
    return Lookup(names, text);
}

std::optional<AnimationColorType> ParseAnimationColorType(std::string_view text) {
    using E = AnimationColorType;
    static constexpr std::array<std::pair<std::string_view, E>, 4> names{
        {{"None", E::None}, {"Fade", E::Fade}, {"HueShift", E::HueShift}, {"ColorShift", E::ColorShift}}};
    return Lookup(names, text);
}

std::optional<AnimationColorShiftType> ParseAnimationColorShiftType(std::string_view text) {
    using E = AnimationColorShiftType;
    static constexpr std::array<std::pair<std::string_view, E>, 4> names{
        {{"None", E::None}, {"Text", E::Text}, {"Image", E::Image}, {"Material", E::Material}}};
    return Lookup(names, text);
}

std::optional<AnimationMaterialType> ParseAnimationMaterialType(std::string_view text) {
    using E = AnimationMaterialType;
    static constexpr std::array<std::pair<std::string_view, E>, 6> names{{{"None", E::None},
                                                                          {"Image", E::Image},
                                                                          {"Particle", E::Particle},
                                                                          {"Mesh", E::Mesh},
                                                                          {"Other", E::Other},
                                                                          {"Text", E::Text}}};
    return Lookup(names, text);
}

std::optional<ToOrFrom> ParseToOrFrom(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, ToOrFrom>, 2> names{
        {{"TO", ToOrFrom::TO}, {"FROM", ToOrFrom::FROM}}};
    return Lookup(names, text);
}

std::optional<LoopType> ParseLoopType(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, LoopType>, 2> names{
        {{"Restart", LoopType::Restart}, {"yoyo", LoopType::yoyo}}};
    return Lookup(names, text);
}

std::optional<MaterialColorName> ParseMaterialColorName(std::string_view text) {
    return Lookup(kColorNames, text);
}

}  // namespace Zentrova::Framework
