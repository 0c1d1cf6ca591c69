/*
 * Runs a modal question from asking to closing, one at a time. Ask shows a question through Show
 * or queues it; a button or the Back key leads to Choose, which starts CloseSequence and calls the
 * asker, and CloseSequence then shows the next in the queue. showing_ and closing_ hold the state:
 * both false is idle, showing_ alone is open, both true is moving out. A question asked during the
 * closing motion still queues, because showing_ is cleared after it.
 */
#include "framework/menu/MenuDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Framework::Menu {

void MenuDialog::Awake() {
    Engine::Provide<MenuDialog>(*this, this);
}

void MenuDialog::Start() {
    // The index is captured by value, so each button keeps its own after the loop ends.
    for (size_t i = 0; i < answerButtons.size(); ++i)
        if (Engine::Button* b = answerButtons[i].Get()) b->onClick.Add([this, i] { Choose(i); });
    Events::GameEventManager::Instance().Subscribe(EventNames::OnBackButtonPressed,
                                                   Events::Handler::Of(this, &MenuDialog::OnBackPressed));
    subscribed_ = true;
}

void MenuDialog::OnDestroy() {
    if (subscribed_)
        Events::GameEventManager::Instance().Unsubscribe(EventNames::OnBackButtonPressed,
                                                         Events::Handler::Of(this, &MenuDialog::OnBackPressed));
    subscribed_ = false;
}

bool MenuDialog::Ask(std::string titleText, std::string messageText, std::vector<std::string> answers,
                     Answered onAnswer) {
    const size_t buttons = answerButtons.size();
    // With three buttons two or three answers pass, with two buttons only two do, and with fewer
    // none can.
    if (answers.size() < 2 || answers.size() > std::min<size_t>(3, buttons)) {
        Engine::Log::Error("Dialog \"" + titleText +
                           "\": a question needs two or three answers (and a button for each; " +
                           std::to_string(buttons) + " are there), not " + std::to_string(answers.size()));
        return false;
    }
    Question q{std::move(titleText), std::move(messageText), std::move(answers), std::move(onAnswer)};
    if (showing_) {
        queue_.push_back(std::move(q));
        return true;
    }
    Show(std::move(q));
    return true;
}

void MenuDialog::Show(Question q) {
    current_ = std::move(q);
    showing_ = true;
    closing_ = false;
    // Texts and buttons are set before the panel is activated, so it does not appear with the
    // previous question on it.
    if (Engine::Text* t = title.Get()) t->SetText(current_.title);
    if (Engine::Text* t = message.Get()) t->SetText(current_.message);
    for (size_t i = 0; i < answerButtons.size(); ++i) {
        Engine::Button* b = answerButtons[i].Get();
        if (!b) continue;
        // Two answers on three buttons leave the button at index 2 switched off.
        const bool used = i < current_.answers.size();
        b->gameObject().SetActive(used);
        if (used && i < answerLabels.size())
            if (Engine::Text* label = answerLabels[i].Get()) label->SetText(current_.answers[i]);
    }
    if (Engine::GameObject* c = content.Get()) c->SetActive(true);
    SetInput(true);
    for (Engine::TweenAnimation* a : Engine::TweenAnimation::On(gameObject(), {}, true)) a->Restart();
}

void MenuDialog::Choose(size_t index) {
    if (!IsOpen() || index >= current_.answers.size()) return;
    // Set before anything else, so a second tap, or a Choose from inside the asker's callback, is
    // turned away by IsOpen.
    closing_ = true;
    SetInput(false);
    // The answer and the callback are taken out of current_ because CloseSequence puts the next
    // queued question there.
    const std::string answer = current_.answers[index];
    Answered call = std::move(current_.onAnswer);
    current_.onAnswer = nullptr;
    StopAllRoutines();
    (void)StartRoutine(CloseSequence());
    if (call) call(answer);
}

void MenuDialog::OnBackPressed() {
    if (!IsOpen()) return;
    // This is only an offer, which the dispatcher may run later, so the handler checks IsOpen
    // again. For the answers "Yes" and "No" it chooses index 1.
    BackPriority::SetPriority(backPriority, this, [this] {
        if (IsOpen()) Choose(current_.answers.size() - 1);
    });
}

bool MenuDialog::IsShown() const {
    const Engine::GameObject* c = content.Get();
    return showing_ && c && c->activeInHierarchy();
}

void MenuDialog::SetInput(bool on) {
    // Raycasts stay blocked even with input off, so taps do not reach what lies below while the
    // dialog closes.
    if (Engine::CanvasGroup* g = canvasGroup.Get()) g->SetInteractable(on).SetBlocksRaycasts(true);
}

float MenuDialog::AnimationLength() const {
    float longest = 0.0f;
    for (Engine::TweenAnimation* a :
         Engine::TweenAnimation::On(const_cast<Engine::GameObject&>(gameObject()), {}, true))
        longest = std::max(longest, a->Duration(true));
    // One endless animation makes the whole length 0, even beside a finite one of 0.5, so closing
    // does not wait forever.
    return std::isfinite(longest) ? longest : 0.0f;
}

Engine::Routine MenuDialog::CloseSequence() {
    for (Engine::TweenAnimation* a : Engine::TweenAnimation::On(gameObject(), {}, true)) a->PlayBackwards();
    const float wait = AnimationLength();
    if (wait > 0.0f) co_await Engine::WaitRealSeconds{wait};
    if (Engine::GameObject* c = content.Get()) c->SetActive(false);
    showing_ = false;
    closing_ = false;
    if (!queue_.empty()) {
        Question next = std::move(queue_.front());
        queue_.pop_front();
        Show(std::move(next));
    }
}

}  // namespace Zentrova::Framework::Menu
