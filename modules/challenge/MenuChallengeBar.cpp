/*
 * Keeps the challenge's number, description and progress on screen and eases the bar towards its
 * goal. SetProgress sets the range and stores the goal in progressValue; Update then moves the
 * slider frame by frame, and the text and its colour follow the slider, not the goal. Unless the
 * bar is always active, Start ties it to the menu events: opening shows it, while closing plays
 * its animations backwards before a routine hides it.
 */
#include "modules/challenge/MenuChallengeBar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/core/Time.h"
#include "engine/localization/LocalizedText.h"
#include "engine/localization/TextFormat.h"
#include "engine/platform/SoundRequests.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "modules/challenge/ChallengeManager.h"
#include "modules/challenge/ChallengeTexts.h"
#include "modules/challenge/IChallengeGame.h"
#include "modules/challenge/IChallengeModel.h"

namespace Zentrova::Module::Challenge {

using Framework::Events::EventNames;
using Framework::Events::GameEventManager;
using Framework::Events::Handler;

namespace {
void Show(const Engine::Weak<Engine::RectTransform>& part, bool shown) {
    if (Engine::RectTransform* t = part.Get()) t->gameObject().SetActive(shown);
}

void ShowNumber(Engine::LocalizedText* text, int number) {
    if (!text) return;
    // Modifiers of an earlier call are dropped first, so they do not pile up with old numbers each
    // time a challenge is shown.
    text->ClearModifiers();
    text->AddModifier(
        [number](std::string& s) { s = Engine::TextFormat::ReplaceAll(s, "{N}", std::to_string(number)); });
    text->SetTerm("challengenr");
    text->Refresh();
}

void ShowDescription(Engine::LocalizedText* text, const IChallengeModel& model, bool useLocalization) {
    if (!text) return;
    if (Engine::Text* label = text->gameObject().GetComponent<Engine::Text>())
        ChallengeTexts::Show(*label, model, useLocalization);
}
}  // namespace

glm::vec4 MenuChallengeBar::progressTextColor1() const {
    const IChallengeGame* game = Engine::FindService<IChallengeGame>();
    const std::optional<glm::vec4> accent = game ? game->ThemeAccent() : std::nullopt;
    return accent.value_or(glm::vec4(0.0f));
}

void MenuChallengeBar::Start() {
    const IChallengeGame* game = Engine::FindService<IChallengeGame>();
    // Without a game, or with challenges off, the whole object goes before anything is subscribed,
    // which is why OnDestroy looks at subscribed_ first.
    if (!game || !game->ChallengesEnabled()) {
        scene().Destroy(&gameObject());
        return;
    }
    if (!alwaysActive) {
        auto& bus = GameEventManager::Instance();
        bus.Subscribe(EventNames::OnMenuClosed, Handler::Of(this, &MenuChallengeBar::OnMenuClosed));
        bus.Subscribe(EventNames::OnMenuOpened, Handler::Of(this, &MenuChallengeBar::OnMenuOpened));
        subscribed_ = true;
    }
    // The large layout takes no taps of its own: its children (collapse, skip) do.
    if (Engine::RectTransform* large = largeBar.Get())
        if (Engine::Button* b = large->gameObject().GetComponent<Engine::Button>()) scene().Destroy(b);
    // Passing the stored value applies the layout without calling onLayoutChanged.
    SetLargeBar(largeBarEnabled);
}

void MenuChallengeBar::OnDestroy() {
    if (!subscribed_) return;
    auto& bus = GameEventManager::Instance();
    // The handlers point at this object, so they must be off the bus before it is gone.
    bus.Unsubscribe(EventNames::OnMenuClosed, Handler::Of(this, &MenuChallengeBar::OnMenuClosed));
    bus.Unsubscribe(EventNames::OnMenuOpened, Handler::Of(this, &MenuChallengeBar::OnMenuOpened));
    subscribed_ = false;
}

void MenuChallengeBar::OnEnable() {
    // Each enable starts the wait anew, so the bar holds still for progressBarDelay seconds before
    // it moves.
    _progressBarDelay = progressBarDelay;
}

void MenuChallengeBar::OnDisable() {
    Show(largeBarEnabled ? smallBar : largeBar, false);
}

void MenuChallengeBar::ToggleEnabled(bool value) {
    gameObject().SetActive(value);
}

void MenuChallengeBar::ToggleSkipButton(bool value) {
    if (Engine::Button* b = skipButton.Get()) b->gameObject().SetActive(value);
}

void MenuChallengeBar::SetProgress(int challengeProgress, int challengeTarget, bool instant) {
    Engine::Slider* slider = progressBar.Get();
    if (!slider) return;
    // The range goes first because the colour, the text and the clamped goal below depend on the
    // new maximum.
    slider->SetRange(0.0f, static_cast<float>(std::max(0, challengeTarget)));
    if (challengeProgress < 0) {
        // Progress was lost: the bar drains from the lost amount to nothing.
        slider->SetValueWithoutNotify(static_cast<float>(-challengeProgress));
        // With -7 of 10 the slider jumps to 7 and Update takes it down to 0.
        progressValue = 0;
    } else {
        progressValue = challengeProgress;
        if (instant) slider->SetValueWithoutNotify(static_cast<float>(challengeProgress));
    }
    UpdateColors();
    WriteProgressText();
    // A change made while the bar is hidden is remembered as a rise or a fall; Update plays the
    // matching sound once, when the bar first moves.
    if (!gameObject().activeInHierarchy()) {
        const float target = slider->ClampValue(static_cast<float>(progressValue));
        if (slider->value() < target)
            shouldPlayOnActive = playOnActive::Increase;
        else if (slider->value() > target)
            shouldPlayOnActive = playOnActive::Decrease;
    }
}

// The text passed in is not used: the description comes from the manager's current challenge.
// Without one, the number still changes and the description keeps its old words.
void MenuChallengeBar::SetChallenge(const std::string&, int challengeNumber) {
    ShowNumber(challengeNumberText.Get(), challengeNumber);
    ShowNumber(smallChallengeNumberText.Get(), challengeNumber);
    const ChallengeManager* manager = Engine::FindService<ChallengeManager>();
    const IChallengeModel* model = manager ? manager->GetCurrentChallenge() : nullptr;
    if (!model) return;
    // Each challenge in its own words (term and values), whichever entry it came from.
    ShowDescription(challengeDescriptionText.Get(), *model, manager->useLocalization);
    ShowDescription(smallChallengeDescriptionText.Get(), *model, manager->useLocalization);
}

void MenuChallengeBar::ShowAllChallengesComplete() {
    // Hiding comes before showing, so an object in both lists ends up active.
    for (const auto& o : disableOnAllChallengesComplete)
        if (Engine::GameObject* g = o.Get()) g->SetActive(false);
    for (const auto& o : enableOnAllChallengesComplete)
        if (Engine::GameObject* g = o.Get()) g->SetActive(true);
}

void MenuChallengeBar::OnSkipPressed() {
    Engine::GameObject* button = skipButton.Get() ? &skipButton.Get()->gameObject() : nullptr;
    // The bar only announces the press, with the button's object or null; skipping is left to the
    // listeners.
    GameEventManager::Instance().Notify(EventNames::OnHandleSkipEvent, {button});
}

void MenuChallengeBar::OnMenuOpened() {
    Open();
}

void MenuChallengeBar::OnMenuClosed() {
    Close();
}

void MenuChallengeBar::Open() {
    // A hide still pending from Close would switch the reopened bar off again, so it is stopped
    // first.
    StopRoutine(closing_);
    closing_ = {};
    gameObject().SetActive(true);
    // The menu opens on the player's theme, which may have changed during the run.
    updateColor = true;
    for (const auto& weak : openAnimations)
        if (Engine::TweenAnimation* a = weak.Get()) a->Restart();
}

void MenuChallengeBar::Close() {
    float longest = 0.0f;
    for (const auto& weak : openAnimations) {
        Engine::TweenAnimation* a = weak.Get();
        if (!a) continue;
        a->PlayBackwards();
        const float d = a->Duration(true);
        // A length that is not finite, as from an endless loop, is left out, or the bar would
        // never hide. Lengths of 0.3 and 0.5 give a wait of 0.5 seconds; with no animation the bar
        // hides without waiting.
        if (std::isfinite(d)) longest = std::max(longest, d);
    }
    StopRoutine(closing_);
    closing_ = StartRoutine(HideAfter(longest));
}

Engine::Routine MenuChallengeBar::HideAfter(float seconds) {
    // Real time, as the menu's own motion.
    if (seconds > 0.0f) co_await Engine::WaitRealSeconds{seconds};
    ToggleFalse();
}

void MenuChallengeBar::ToggleFalse() {
    gameObject().SetActive(false);
}

void MenuChallengeBar::SetLargeBar(bool large) {
    const bool changed = large != largeBarEnabled;
    largeBarEnabled = large;
    Show(largeBar, large);
    Show(smallBar, !large);
    if (changed && onLayoutChanged) onLayoutChanged(large);
}

void MenuChallengeBar::UpdateColors() {
    Engine::Text* text = challengeProgressText.Get();
    const Engine::Slider* slider = progressBar.Get();
    if (!text || !slider) return;
    // Strictly above half: with a maximum of 10 the accent stays at 5 and gives way at 6.
    text->SetColor(slider->value() > slider->maxValue() / 2.0f ? progressTextColor2 : progressTextColor1());
}

void MenuChallengeBar::WriteProgressText() {
    Engine::Text* text = challengeProgressText.Get();
    const Engine::Slider* slider = progressBar.Get();
    if (!text || !slider) return;
    // Rounding the moving value makes the text count along with the bar: 3.6 of 10 reads "4/10".
    text->SetText(std::to_string(static_cast<int>(std::lround(slider->value()))) + "/" +
                  std::to_string(static_cast<int>(std::lround(slider->maxValue()))));
}

void MenuChallengeBar::Update() {
    const IChallengeGame* game = Engine::FindService<IChallengeGame>();
    // The flag stays set until an accent exists, so a bar opened before the theme is ready gets
    // its colour later.
    if (updateColor && game && game->ThemeAccent()) {
        UpdateColors();
        updateColor = false;
    }
    if (_progressBarDelay > 0.0f) {
        _progressBarDelay -= time().deltaTime();
        return;
    }
    Engine::Slider* slider = progressBar.Get();
    if (!slider) return;
    if (Engine::Image* fill = progressFill.Get()) {
        // A nearly empty bar shows its fill faintly, over a tenth of a second of real time.
        const float want = slider->value() >= 0.2f ? 1.0f : 0.1f;
        const float step = time().unscaledDeltaTime() / 0.1f;
        const float a = fill->alpha();
        fill->SetAlpha(a < want ? std::min(want, a + step) : std::max(want, a - step));
    }
    // The goal is clamped to the range: a progress of 12 out of 10 makes the bar stop at 10.
    const float target = slider->ClampValue(static_cast<float>(progressValue));
    if (std::abs(slider->value() - target) < 0.01f || !gameObject().activeInHierarchy()) return;
    if (Engine::Image* fill = progressFill.Get()) fill->SetEnabled(slider->value() > 0.1f);
    // Each frame covers a share of what is left, so the bar slows as it nears the goal. At speed 1
    // and 0.02 seconds a frame, a bar going from 0 to 10 reaches 0.2, then 0.396. The clamp keeps
    // a long frame from overshooting.
    const float t = std::clamp(time().deltaTime() * progressBarSpeed, 0.0f, 1.0f);
    float next = slider->value() + (target - slider->value()) * t;
    // The last hundredth is jumped, so the slider ends exactly on the goal.
    if (std::abs(next - target) < 0.01f) next = target;
    slider->SetValueWithoutNotify(next);
    WriteProgressText();
    if (shouldPlayOnActive != playOnActive::None) {
        Engine::SoundRequests::PlaySound(shouldPlayOnActive == playOnActive::Decrease ? "ChallengeBarDecrease"
                                                                                      : "ChallengeBarIncrease");
        shouldPlayOnActive = playOnActive::None;
    }
    UpdateColors();
}

}  // namespace Zentrova::Module::Challenge
