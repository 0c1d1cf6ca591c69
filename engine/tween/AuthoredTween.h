#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/EnumNames.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace Engine {

class ContentErrors;
class Curve;
class JsonReader;
template <class T>
class Fields;

EnumNames<Ease> FieldEnumNames(Ease);
EnumNames<LoopType> FieldEnumNames(LoopType);

// One tween as authored in content:
//   {"id": "toGameplay", "target": "Main Camera", "property": "position",
//    "to": [0, 10, -20], "duration": 1.2, "ease": "InOutSine",
//    "autoPlay": false, "autoKill": false}
// "property", "duration" and "to" or "from" are required. Optional: "from" (a
// start value; with "from" alone the end is the value the target has when the
// tween is made), "delay", "loops" (-1 forever),
// "loopType" ("Restart", "Yoyo", "Incremental"), "relative", "ignoreTimeScale",
// "curve" (a Curve over 0..1, sets the ease to Custom). Values are one number
// or an array of as many numbers as the property has; "rotation" is given as
// Euler degrees [x, y, z].
struct AuthoredTween {
    std::string id;
    std::string target;  // for a TweenAnimation: path from its object, empty = the object itself
    std::string property = "localPosition";
    std::optional<glm::vec4> to;
    std::optional<glm::vec4> from;
    float duration = 1.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    std::shared_ptr<const Curve> curve;  // for Ease::Custom
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool ignoreTimeScale = false;
    bool autoPlay = true;
    bool autoKill = false;

    static const Fields<AuthoredTween>& AuthoredFields();
    // Nothing when the tween is unusable; each problem is a line in `errors`
    // naming the file and the path inside it.
    static std::optional<AuthoredTween> FromJson(const JsonReader& r, ContentErrors& errors);
};

}  // namespace Engine
