#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"
#include "framework/menu/BackPriority.h"

namespace Engine {
class Button;
class CanvasGroup;
class GameObject;
class Text;
}  // namespace Engine

namespace Zentrova::Framework::Menu {

// The game's one question to the player: a title, a message and two or three answers on
// a panel over everything else. While it is up it takes every tap (its backdrop covers
// the screen) and the Back key, which gives the last answer ("No", "Cancel", "Later").
// The pressed answer's text goes to the asker once; a question asked while another is up
// waits its turn. Its motion runs on real time, so it also moves while the game is paused.
//
// The look is content: the panel, its texts and buttons, and tween animations anywhere
// under the dialog's object, played forwards to open it and backwards to close it.
class MenuDialog : public Engine::Component {
public:
    using Answered = std::function<void(const std::string& answer)>;

    static inline Engine::SceneService<MenuDialog> instance;

    Engine::Weak<Engine::GameObject> content;
    Engine::Weak<Engine::Text> title;
    Engine::Weak<Engine::Text> message;
    // The answer buttons in order, and the text on each.
    std::vector<Engine::Weak<Engine::Button>> answerButtons;
    std::vector<Engine::Weak<Engine::Text>> answerLabels;
    // Switched off while the dialog moves, so an answer is taken once.
    Engine::Weak<Engine::CanvasGroup> canvasGroup;
    int backPriority = BackPriority::Dialog;

    // Puts the question; false (logged, nothing shown) with fewer than two or more answers
    // than there are buttons.
    bool Ask(std::string titleText, std::string messageText, std::vector<std::string> answers, Answered onAnswer);
    // As pressing answer `index`; nothing while no question is up, or it is moving out.
    void Choose(size_t index);
    // A question is up (moving in counts; moving out does not).
    bool IsOpen() const { return showing_ && !closing_; }
    // Shown at all, moving out included.
    bool IsShown() const;
    size_t Waiting() const { return queue_.size(); }
    const std::vector<std::string>& answers() const { return current_.answers; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct Question {
        std::string title, message;
        std::vector<std::string> answers;
        Answered onAnswer;
    };
    void Show(Question q);
    void OnBackPressed();
    void SetInput(bool on);
    float AnimationLength() const;
    Engine::Routine CloseSequence();

    Question current_;
    std::deque<Question> queue_;
    bool showing_ = false;
    bool closing_ = false;
    bool subscribed_ = false;
};

}  // namespace Zentrova::Framework::Menu
