/*
 * Turns JSON animation entries into wrapper objects by way of one table that ties each key to a
 * wrapper member and its checks. Curves are read first into a named set, and that set is then
 * passed to ReadEntry so that entries can refer to it. Problems are gathered in the caller's
 * ContentErrors.
 */
#include "framework/animation/AnimationContent.h"

#include <memory>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace Zentrova::Framework {

const Engine::Fields<ZentrovaAnimationWrapper>& AnimationContent::EntryFields() {
    using W = ZentrovaAnimationWrapper;
    // Built on the first call and shared afterwards, so the returned reference stays valid. Only
    // "type" is required. For "loops", -1 and 0 pass and -2 is refused; a "scale" of 1.5 becomes
    // (1.5, 1.5, 1.5).
    static const Engine::Fields<W> fields =
        Engine::Fields<W>()
            .Add("type", &W::animationType, Engine::Required())
            .Add("mode", &W::animationPositionType)
            .Add("colorMode", &W::animationColorType)
            .Add("shiftTarget", &W::animationColorShiftType)
            .Add("materialType", &W::animationMaterialType)
            .Add("direction", &W::animationToOrFrom)
            .Add("loop", &W::loopType)
            .Add("materialProperty", &W::materialPropertyName)
            .Add("loops", &W::amountOfLoops,
                 Engine::Expect{"-1 (for ever) or a count of plays", [](int n) { return n >= -1; }})
            .Add("loopWithDelay", &W::loopWithDelay)
            .Add("duration", &W::duration, Engine::AtLeast(0))
            .Add("delay", &W::startDelay, Engine::AtLeast(0))
            .Add("curveOffset", &W::curveOffset)
            .Add("startOnEnable", &W::startOnEnable)
            .Add("relative", &W::isRelative)
            .Add("applyToChildren", &W::applyToChildren)
            .Add("position", &W::position)
            .Add("rotation", &W::rotation)
            .Custom("scale",
                    [](const Engine::JsonReader& v, W& w, const Engine::FieldContext&) {
                        // One number scales evenly.
                        w.scale = v.json().is_number() ? glm::vec3(v.AsFloat()) : v.AsVec3();
                    })
            .Add("uiPosition", &W::UI_Position)
            .Add("uiStart", &W::UI_StartPosition)
            .Add("uiEnd", &W::UI_EndPosition)
            .Add("startPos", &W::startPos)
            .Add("endPos", &W::endPos)
            .Add("targetOffset", &W::targetOffset)
            .Add("color", &W::color)
            .Add("alpha", &W::alpha)
            .Add("materialId", &W::materialId)
            .Add("curve", &W::curve);
    return fields;
}

AnimationContent::CurveSet AnimationContent::ReadCurves(const Engine::JsonReader& r, Engine::ContentErrors& errors) {
    CurveSet curves;
    const Engine::FieldContext ctx{errors};
    // The lambda fills the outer map by reference, so the function returns whatever the read has
    // stored by then.
    errors.Guard(r, [&] { Engine::FieldValue<CurveSet>::Read(r, curves, ctx); });
    return curves;
}

WrapperPtr AnimationContent::ReadEntry(const Engine::JsonReader& r, const CurveSet& curves, Engine::GameObject* object,
                                       Engine::ContentErrors& errors) {
    auto w = std::make_shared<ZentrovaAnimationWrapper>();
    // Set from the argument, since no key in the table covers the target object.
    w->objectToLerp = object;
    // The context carries the address of the curve set, not a copy, so the set must live through
    // this call. On failure the partly filled wrapper is dropped and the caller gets null.
    if (!EntryFields().Apply(r, *w, Engine::FieldContext{errors, &curves})) return nullptr;
    return w;
}

}  // namespace Zentrova::Framework
