#pragma once
#include <map>
#include <optional>
#include <string>

#include "engine/core/Curve.h"
#include "framework/animation/ZentrovaAnimationWrapper.h"

namespace Engine {
class ContentErrors;
class GameObject;
class JsonReader;
template <class T>
class Fields;
}  // namespace Engine

namespace Zentrova::Framework {

// Animation entries as content writes them:
//   {"type": "Position", "mode": "UI_Point", "direction": "FROM", "relative": true,
//    "uiPosition": [0, 320], "duration": 0.6, "delay": 0.1, "curve": "easeOutBack"}
// Keys: type, mode, colorMode, shiftTarget, materialType, direction, loop, loops,
// loopWithDelay, duration, delay, curve (a name from the curve set or a curve),
// curveOffset, startOnEnable, relative, position, rotation, scale (a number or three),
// uiPosition, uiStart, uiEnd, startPos, endPos, targetOffset, color, alpha,
// applyToChildren, materialProperty, materialId. A misspelt key or value is an error
// naming the file and path.
class AnimationContent {
public:
    using CurveSet = std::map<std::string, Engine::Curve, std::less<>>;

    AnimationContent() = delete;

    static const Engine::Fields<ZentrovaAnimationWrapper>& EntryFields();
    // Reads {"name": curve, ...}. A curve that is wrong (its lines in `errors`)
    // keeps its name with an empty curve, so the entries naming it still read.
    static CurveSet ReadCurves(const Engine::JsonReader& r, Engine::ContentErrors& errors);
    // The entry, animating `object`; null when it is wrong (its lines in `errors`).
    static WrapperPtr ReadEntry(const Engine::JsonReader& r, const CurveSet& curves, Engine::GameObject* object,
                                Engine::ContentErrors& errors);
};

}  // namespace Zentrova::Framework
