#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

class Button;
class Canvas;
class ContentErrors;
class GameObject;
class Image;
class JsonReader;
class RectTransform;
class Scene;
class ScrollRect;
class Slider;
class Text;
class Toggle;
class Transform;

// Short ways to put an interface together, in code:
//   auto* canvas = UiBuilder::CreateCanvas(scene, "Menu");
//   auto* panel = UiBuilder::CreateImage(canvas->transform(), "Panel", {1, 1, 1, 0.92f}, 48);
//   panel->rectTransform()->SetSizeDelta({860, 1100});
//   UiBuilder::CreateButton(panel->transform(), "Play", "PLAY", [&] { Start(); })
//       ->rectTransform()->SetAnchoredPosition({0, -300});
// or from a JSON description (a screen template):
//   {"name": "Menu", "canvas": {"sortingOrder": 10},
//    "children": [{"name": "Panel", "rect": {"size": [860, 1100]},
//                  "image": {"color": "#FFFFFFEE", "radius": 48, "shadow": {}},
//                  "layout": {"type": "Vertical", "padding": 48, "spacing": 24, "align": "UpperCenter"},
//                  "children": [{"name": "Title", "rect": {"size": [760, 140]},
//                                "text": {"term": "Title", "size": 96}},
//                               {"name": "Play", "rect": {"size": [560, 150]},
//                                "image": {"color": "#FF7A59", "radius": 75}, "button": {},
//                                "children": [{"name": "Label", "rect": {"stretch": 0},
//                                              "text": {"text": "PLAY", "size": 64, "color": "#FFFFFF"}}]}]}]}
// Element keys: name, active, rect, canvas, group, image, rawImage, text,
// button, toggle, slider, scroll, layout, layoutElement, fit, mask, safeArea,
// children (see UiBuilder.cpp for each one's fields). Paths ("checkmark",
// "fill", "content") name descendants like "Viewport/Content".
class UiBuilder {
public:
    static Canvas* CreateCanvas(Scene& scene, std::string name, int sortingOrder = 0);
    // An empty element, 100 x 100 at the parent's centre.
    static RectTransform* CreateElement(Transform& parent, std::string name);
    static Image* CreateImage(Transform& parent, std::string name, const glm::vec4& color, float cornerRadius = 0);
    static Text* CreateText(Transform& parent, std::string name, std::string text, float fontSize = 48.0f);
    // A rounded button with a centred label that fills it.
    static Button* CreateButton(Transform& parent, std::string name, std::string label, std::function<void()> onClick,
                                const glm::vec4& color = {1.0f, 0.48f, 0.35f, 1.0f}, float cornerRadius = 40.0f);
    // A box with a checkmark child.
    static Toggle* CreateToggle(Transform& parent, std::string name, bool isOn);
    // A rounded track with a fill; interactable sliders also get a handle.
    static Slider* CreateSlider(Transform& parent, std::string name, float min, float max, float value,
                                bool interactable = true);
    // A clipped viewport with a content child that grows with its children
    // (a vertical or horizontal list).
    static ScrollRect* CreateScrollView(Transform& parent, std::string name, bool vertical = true);

    // Builds a description. A malformed one leaves nothing behind and gives
    // null, each problem a line in `errors` naming the file and the path.
    static GameObject* Build(const JsonReader& description, Scene& scene, Transform* parent, ContentErrors& errors);
    // content/<relative>, as Build (a missing file is a line too).
    static GameObject* BuildFile(const std::string& relative, Scene& scene, Transform* parent, ContentErrors& errors);
    // Makes the description a scene template: scene.Instantiate(name, parent);
    // an instance that cannot be built logs its lines and gives null.
    static void RegisterTemplate(Scene& scene, const std::string& name, nlohmann::json description,
                                 const std::string& file = "<template>");
};

}  // namespace Engine
