#pragma once
#include <string>
#include <string_view>

namespace Engine {

class GameObject;

// Which tweens an operation of TweenSystem applies to: every tween with a text
// id, every tween on a target object, or those on an object with an id.
//   tweens.Restart("toGameplay");
//   tweens.Kill(*figure);
//   tweens.PlayBackwards({*menu, "OpenMenu"});
struct TweenQuery {
    TweenQuery(std::string_view tweenId) : id(tweenId), hasId(true) {}    // NOLINT: implicit on purpose
    TweenQuery(const char* tweenId) : id(tweenId), hasId(true) {}         // NOLINT
    TweenQuery(const std::string& tweenId) : id(tweenId), hasId(true) {}  // NOLINT
    TweenQuery(const GameObject& object) : target(&object) {}             // NOLINT
    TweenQuery(const GameObject& object, std::string_view tweenId) : target(&object), id(tweenId), hasId(true) {}

    const GameObject* target = nullptr;
    std::string id;
    bool hasId = false;
};

}  // namespace Engine
