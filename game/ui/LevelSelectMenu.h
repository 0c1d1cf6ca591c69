#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"

namespace Engine {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class ScrollRect;
class Text;
class TweenAnimation;
}  // namespace Engine

namespace Zentrova::Torvella::Themes {
class Theme;
}

namespace Zentrova::Torvella::UI {

// The preset levels as pages of numbered tiles, one page per level category, in a
// horizontal pager that snaps to the nearest page. It shows the category's name, how many
// of its levels are done, a dot per page and arrows to the neighbours, and shows each
// category in its theme (a category without one in the player's own theme). A tile's
// press closes the menu and starts that level; a finished level comes back here.
class LevelSelectMenu : public Engine::Component {
public:
    static inline Engine::SceneService<LevelSelectMenu> instance;

    Engine::Weak<Engine::GameObject> content;
    // The opening animations (played backwards to close).
    std::vector<Engine::Weak<Engine::TweenAnimation>> animations;
    Engine::Weak<Engine::ScrollRect> scroll;
    // The scroll content's anchored x for each page.
    std::vector<float> scrollBreakpoints;
    float SnapWhenSpeedBelow = 750.0f;
    float SnapRate = 0.1f;
    int nearest = -1;
    int fixedTarget = -1;
    Engine::Weak<Engine::Text> levelTitle;
    Engine::Weak<Engine::Text> levelCounter;
    std::vector<Engine::Weak<Engine::GameObject>> EnableOnLevelStart;
    Engine::Weak<Engine::GameObject> leftArrow, rightArrow;
    std::vector<Engine::Weak<Engine::Image>> PaginationDots;
    // A dot's look for a category with open levels, and for one whose levels are all done.
    glm::vec4 PaginationIncomplete{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 PaginationComplete{1.0f, 0.82f, 0.4f, 1.0f};
    Engine::Weak<Engine::CanvasGroup> canvasGroup;
    Engine::Weak<Engine::Button> closeButton;
    int pageCount = 4;
    bool isInvokingLeft = false, isInvokingRight = false;
    int count = 0;

    void OpenMenu();
    void CloseMenu();
    void LateOpen() {}
    void ScrollLeft();
    void ScrollRight();
    // Travels to page `id`; a page that is not there is logged and ignored.
    void Goto(int id);
    // A tile was pressed: the menu gives way to the level.
    void OnLevelStart();
    // A preset level is over: back to its page.
    void OnLevelExit();
    float MenuCloseTime() const;
    // Shows page i (its name, its count, its theme, the dots); i outside the categories is ignored.
    void OnSectionChange(int i);

    // The pages there are: the shortest of pageCount, the breakpoints, the dots and the
    // level categories (a mismatch is logged once).
    int PageCount() const;
    bool IsOpen() const;
    bool IsClosing() const;
    // Open, not moving out: a tile can be pressed.
    bool IsReady() const { return IsOpen() && !IsClosing(); }
    bool LevelRunning() const { return levelRunning_; }
    // What a tile does: closes the menu, then starts level `level` of `category`. False
    // when the menu is not ready or there is no such level.
    bool StartLevel(int category, int level);

    // The theme a category's page and tiles wear: its own, else the player's.
    static std::shared_ptr<Themes::Theme> CategoryTheme(int category);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct DotFade {
        float from = 1.0f, to = 1.0f, elapsed = 1.0f;
    };
    void OnBackPressed();
    void Snap();
    void UpdateArrow(Engine::GameObject* arrow, bool wanted, bool& hiding, const char* hideName);
    void FadeDots(float dt);
    void ShowDots();
    void JumpTo(int page);
    Engine::Routine CloseSequence(float seconds);

    std::vector<DotFade> dotFades_;
    Engine::RoutineHandle closing_;
    bool levelRunning_ = false;
    bool subscribed_ = false;
    mutable bool mismatchLogged_ = false;
};

}  // namespace Zentrova::Torvella::UI
