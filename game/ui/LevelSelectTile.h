#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/level/LevelSettings.h"

namespace Engine {
class GameObject;
class Image;
class Text;
class TweenAnimation;
}  // namespace Engine

namespace Zentrova::Torvella::UI {

// One numbered level on a page of the level select. A completed level shows its
// checkmark; one completed since the tile last showed plays it once, with a sound. Its
// colours are those of its category's theme.
class LevelSelectTile : public Engine::Component {
public:
    bool isComplete = false;
    bool init = false;
    Level::LevelCategory category;
    int categoryID = 0;
    int levelID = 0;
    Engine::Weak<Engine::Text> textID;
    Engine::Weak<Engine::Image> bg;
    Engine::Weak<Engine::GameObject> checkmark;
    Engine::Weak<Engine::TweenAnimation> checkmarkAnimation;
    // The number's colour on an open and on a completed tile (for contrast with each).
    glm::vec4 textIncomplete{0.12f, 0.16f, 0.27f, 1.0f};
    glm::vec4 textComplete{1.0f, 1.0f, 1.0f, 1.0f};

    // The tile's press.
    void StartLevel();
    void InvokeStartLevel();
    void Init(int categoryIndex, int level);
    void PlayCheckmarkAnimation();
    void EndCheckmarkAnimation();

protected:
    void OnEnable() override;

private:
    void EnableStep();
    void Colour();
};

// Fills its object with one tile per level of category `categoryID`, in level order, on
// its first frame.
class LevelSelectTileGenerator : public Engine::Component {
public:
    std::string tileTemplate;
    int categoryID = 0;

protected:
    void Start() override;
};

}  // namespace Zentrova::Torvella::UI
