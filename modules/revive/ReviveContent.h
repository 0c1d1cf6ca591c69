#pragma once
#include <string>

namespace Engine {
class ContentErrors;
class Scene;
class Transform;
}  // namespace Engine

namespace Zentrova::Module::Revive {

class ReviveManager;
class ReviveScreen;

struct ReviveObjects {
    ReviveManager* manager = nullptr;
    ReviveScreen* screen = nullptr;
};

// Builds the second chance from content: content/revive/revive.json holds the offer's data
// ("reviveData"), the manager's fields ("manager") and the screen file ("screen"), which
// describes the screen's layout, its fields, its buttons and its tweens. The screen goes
// under `canvas`. A file with a problem (its lines in `errors`) leaves the game without
// a revive (a death then ends the run); nothing half-made stays behind.
ReviveObjects BuildRevive(Engine::Scene& scene, Engine::Transform& canvas, Engine::ContentErrors& errors,
                          const std::string& file = "revive/revive.json");

}  // namespace Zentrova::Module::Revive
