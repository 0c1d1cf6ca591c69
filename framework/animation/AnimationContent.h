#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/core/Curve.h"
#include "framework/animation/ZentrovaAnimationWrapper.h"

namespace Engine {
class GameObject;
class JsonReader;
}  // namespace Engine

namespace Zentrova::Framework {

// Animation entries as content writes them:
//   {"type": "Position", "mode": "UI_Point", "direction": "FROM", "relative": true,
//    "uiPosition": [0, 320], "duration": 0.6, "delay": 0.1, "curve": "easeOutBack"}
// Keys: type, mode, colorMode, shiftTarget, materialType, direction, loop, loops,
// loopWithDelay, duration, delay, curve (a name from the curve set or a curve),
// curveOffset, startOnEnable, relative, position, rotation, scale (a number or three),
// uiPosition, uiStart, uiEnd, startPos, endPos, targetOffset, color, alpha,
// applyToChildren, materialProperty, materialId. A misspelt key or value fails with
// the file and path.
class AnimationContent {
public:
    using CurveSet = std::map<std::string, Engine::Curve, std::less<>>;

    AnimationContent() = delete;

    // Reads {"name": curve, ...}.
    static CurveSet ReadCurves(const Engine::JsonReader& r);
    // The entry, animating `object`.
    static WrapperPtr ReadEntry(const Engine::JsonReader& r, const CurveSet& curves, Engine::GameObject* object);
};

}  // namespace Zentrova::Framework
