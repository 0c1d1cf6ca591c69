#include "framework/animation/AnimationContent.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"

namespace Zentrova::Framework {

namespace {

void CheckKeys(const Engine::JsonReader& r, std::initializer_list<std::string_view> known) {
    if (!r.json().is_object()) r.FailHere("an object");
    for (const auto& [key, value] : r.json().items()) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || k == key;
        if (!ok) r.Fail(key, "a known key", "an unknown key");
    }
}

template <class E>
E Named(const Engine::JsonReader& r, std::string_view key, std::optional<E> (*parse)(std::string_view), E def) {
    if (!r.Has(key)) return def;
    const std::string text = r.String(key);
    if (std::optional<E> value = parse(text)) return *value;
    r.Fail(key, "a member of its kind", "\"" + text + "\"");
}

glm::vec3 NumberOrVec3(const Engine::JsonReader& r, std::string_view key, glm::vec3 def) {
    if (r.Has(key) && r.json().at(std::string(key)).is_number()) return glm::vec3(r.Float(key));
    return r.Vec3(key, def);
}

}  // namespace

AnimationContent::CurveSet AnimationContent::ReadCurves(const Engine::JsonReader& r) {
    CurveSet curves;
    for (const auto& [name, curve] : r.Members())
        curves[name] = Engine::Curve::FromJson(curve.json(), r.file() + ": " + curve.path());
    return curves;
}

WrapperPtr AnimationContent::ReadEntry(const Engine::JsonReader& r, const CurveSet& curves,
                                       Engine::GameObject* object) {
    CheckKeys(r, {"type",        "mode",          "colorMode",       "shiftTarget",      "materialType", "direction",
                  "loop",        "loops",         "loopWithDelay",   "duration",         "delay",        "curve",
                  "curveOffset", "startOnEnable", "relative",        "position",         "rotation",     "scale",
                  "uiPosition",  "uiStart",       "uiEnd",           "startPos",         "endPos",       "targetOffset",
                  "color",       "alpha",         "applyToChildren", "materialProperty", "materialId"});
    auto w = std::make_shared<ZentrovaAnimationWrapper>();
    w->objectToLerp = object;
    if (!r.Has("type")) r.Fail("type", "Position, Rotation, Scale or Color", "nothing");
    w->animationType = Named(r, "type", &ParseAnimationType, AnimationType::Position);
    w->animationPositionType = Named(r, "mode", &ParseAnimationPositionType, AnimationPositionType::None);
    w->animationColorType = Named(r, "colorMode", &ParseAnimationColorType, AnimationColorType::None);
    w->animationColorShiftType = Named(r, "shiftTarget", &ParseAnimationColorShiftType, AnimationColorShiftType::None);
    w->animationMaterialType = Named(r, "materialType", &ParseAnimationMaterialType, AnimationMaterialType::None);
    w->animationToOrFrom = Named(r, "direction", &ParseToOrFrom, ToOrFrom::TO);
    w->loopType = Named(r, "loop", &ParseLoopType, LoopType::Restart);
    w->materialPropertyName = Named(r, "materialProperty", &ParseMaterialColorName, MaterialColorName::_Color);
    w->amountOfLoops = r.Int("loops", 0);
    if (w->amountOfLoops < -1) r.Fail("loops", "-1 (for ever) or a count of plays", std::to_string(w->amountOfLoops));
    w->loopWithDelay = r.Bool("loopWithDelay", false);
    w->duration = r.Float("duration", 0.5f);
    w->startDelay = r.Float("delay", 0.0f);
    w->curveOffset = r.Float("curveOffset", 0.0f);
    w->startOnEnable = r.Bool("startOnEnable", false);
    w->isRelative = r.Bool("relative", false);
    w->applyToChildren = r.Bool("applyToChildren", false);
    w->position = r.Vec3("position", w->position);
    w->rotation = r.Vec3("rotation", w->rotation);
    w->scale = NumberOrVec3(r, "scale", w->scale);
    w->UI_Position = r.Vec2("uiPosition", w->UI_Position);
    w->UI_StartPosition = r.Vec2("uiStart", w->UI_StartPosition);
    w->UI_EndPosition = r.Vec2("uiEnd", w->UI_EndPosition);
    w->startPos = r.Vec3("startPos", w->startPos);
    w->endPos = r.Vec3("endPos", w->endPos);
    w->targetOffset = r.Vec3("targetOffset", w->targetOffset);
    w->color = r.Color("color", w->color);
    w->alpha = r.Float("alpha", w->alpha);
    w->materialId = r.String("materialId", w->materialId);
    if (r.Has("curve")) {
        const nlohmann::json& c = r.json().at("curve");
        if (c.is_string()) {
            auto found = curves.find(c.get<std::string>());
            if (found == curves.end()) r.Fail("curve", "the name of a curve", "\"" + c.get<std::string>() + "\"");
            w->curve = found->second;
        } else {
            w->curve = Engine::Curve::FromJson(c, r.file() + ": " + r.path() + "/curve");
        }
    }
    return w;
}

}  // namespace Zentrova::Framework
