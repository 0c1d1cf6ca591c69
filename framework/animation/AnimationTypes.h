#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/EnumNames.h"

namespace Zentrova::Framework {

// The modes of one animation entry. Values are stored in content, so they are fixed.
enum class AnimationType : int32_t { Rotation = 0, Position = 1, Color = 2, Scale = 3 };

enum class AnimationPositionType : int32_t {
    None = 0,
    ObjectWithOffset = 1,
    Point = 2,
    PointToPoint = 3,
    Force = 4,
    ForceWithCurve = 5,
    UI_PointToPoint = 6,
    UI_Point = 7,
};

enum class AnimationColorType : int32_t { None = 0, Fade = 1, HueShift = 2, ColorShift = 3 };

enum class AnimationColorShiftType : int32_t { None = 0, Text = 1, Image = 2, Material = 3 };

enum class AnimationMaterialType : int32_t { None = 0, Image = 1, Particle = 2, Mesh = 3, Other = 4, Text = 5 };

enum class ToOrFrom : int32_t { TO = 0, FROM = 1 };

enum class LoopType : int32_t { Restart = 0, yoyo = 1 };

// Each member but Other stands for the material colour property spelled like it.
enum class MaterialColorName : int32_t {
    _Color = 0,
    _Color2 = 1,
    _EmissionColor = 2,
    _TintColor = 3,
    _SpecColor = 4,
    _ReflectColor = 5,
    Other = 6,
};

// "_Color", "_EmissionColor", ...; "Other" for Other.
std::string_view MaterialColorNameText(MaterialColorName name);

// Names as content writes them ("Position", "UI_Point", "yoyo", "_TintColor", ...); none
// for a name that is not a member.
std::optional<AnimationType> ParseAnimationType(std::string_view text);
std::optional<AnimationPositionType> ParseAnimationPositionType(std::string_view text);
std::optional<AnimationColorType> ParseAnimationColorType(std::string_view text);
std::optional<AnimationColorShiftType> ParseAnimationColorShiftType(std::string_view text);
std::optional<AnimationMaterialType> ParseAnimationMaterialType(std::string_view text);
std::optional<ToOrFrom> ParseToOrFrom(std::string_view text);
std::optional<LoopType> ParseLoopType(std::string_view text);
std::optional<MaterialColorName> ParseMaterialColorName(std::string_view text);

// The same names, for the field loader.
Engine::EnumNames<AnimationType> FieldEnumNames(AnimationType);
Engine::EnumNames<AnimationPositionType> FieldEnumNames(AnimationPositionType);
Engine::EnumNames<AnimationColorType> FieldEnumNames(AnimationColorType);
Engine::EnumNames<AnimationColorShiftType> FieldEnumNames(AnimationColorShiftType);
Engine::EnumNames<AnimationMaterialType> FieldEnumNames(AnimationMaterialType);
Engine::EnumNames<ToOrFrom> FieldEnumNames(ToOrFrom);
Engine::EnumNames<LoopType> FieldEnumNames(LoopType);
Engine::EnumNames<MaterialColorName> FieldEnumNames(MaterialColorName);

}  // namespace Zentrova::Framework
