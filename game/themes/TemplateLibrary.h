#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class ContentErrors;
class GameObject;
class JsonReader;
class Scene;
class Transform;
}  // namespace Engine

namespace Zentrova::Torvella::Themes {

class Theme;

// Scene object templates described in content/templates/*.json:
//   {"templates": [{"name": "Coin", "mesh": {...}, "material": {...},
//                   "components": [...], "children": [...]}, ...]}
// A node may carry "position", "rotation" (Euler degrees), "scale" (number or
// [x, y, z]), "active", "mesh" + "material", "shadow", "particles", "text",
// "trail", "animator" (a content path), "tweens" (authored tweens) and
// "components" (the game's effect components by "type"). Colours may be
// written "theme:<name>" (or {"theme": name, "alpha": a, "brightness": b}) to
// take a colour of the theme the templates are built for.
//
// Everything is parsed and checked when the library is built, so a typo fails
// with the file and path at start-up, not at the first landing; instancing a
// template then only creates objects. Meshes are shared between every
// instance (one mesh, one batch) and so are the materials of a template.
class TemplateLibrary {
public:
    struct Node;

    // Adds the templates of one parsed file, all or none: a file with a
    // problem adds nothing and says where in `errors`.
    bool Add(const Engine::JsonReader& file, const Theme& theme, Engine::ContentErrors& errors);
    // content/<relative>, as Add.
    bool AddFile(const std::string& relative, const Theme& theme, Engine::ContentErrors& errors);
    // Every file under content/templates/. A broken file is skipped (its lines
    // in `errors`); its templates are then missing.
    static TemplateLibrary LoadAll(const Theme& theme, Engine::ContentErrors& errors);

    void Register(Engine::Scene& scene) const;
    bool Has(std::string_view name) const;
    std::vector<std::string> Names() const;
    // Builds one template without a scene registration (tools, tests).
    Engine::GameObject* Build(std::string_view name, Engine::Scene& scene, Engine::Transform* parent = nullptr) const;

private:
    // Adds a file whose templates are the same whatever the theme, built at most once.
    void AddThemeFree(const std::string& relative, const std::string& text, const Theme& theme,
                      Engine::ContentErrors& errors);

    std::vector<std::pair<std::string, std::shared_ptr<const Node>>> templates_;
};

// Registers every game template built for `theme` on the scene (a second call
// replaces them, e.g. after a theme change). A broken template file is fatal
// content: it goes to the scene's content report.
void RegisterGameTemplates(Engine::Scene& scene, const Theme& theme);

}  // namespace Zentrova::Torvella::Themes
