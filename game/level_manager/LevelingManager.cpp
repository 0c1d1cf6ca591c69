/*
 * Keeps the climb's level and drives its progress panel. Awake restores the stored level and lets
 * the cohort decide whether the climb is on; landings, resets and level-ups then arrive through
 * the ILeveling calls. Nearly all of these ask IsLevelingActive first, so a preset level silences
 * them without clearing levelingActive. The bar has one animation at a time, held in barRoutine_,
 * and both LevelProgress and UpdateProgressBar stop it before they write. LevelUp changes and
 * saves only the number; the labels and the bar's length follow when UpdateProgressBar runs.
 */
#include "game/level_manager/LevelingManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <sstream>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/saving/SaveManager.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/ScoreIndicator.h"
#include "game/gameplay/ScoreIndicatorOffset.h"
#include "game/level_manager/LevelManager.h"

using Zentrova::Framework::Events::EventNames;

using Zentrova::Framework::Saving::SaveManager;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::GameplayLinks;
using Zentrova::Torvella::Gameplay::ScoreIndicator;
using Zentrova::Torvella::Gameplay::ScoreIndicatorOffset;

void LevelingManager::Awake() {
    Engine::Provide<LevelingManager>(*this, this);
    Engine::Provide<ILeveling>(*this, this);
    Zentrova::Framework::Events::GameEventManager::Instance().Subscribe(
        EventNames::OnGameStart, Zentrova::Framework::Events::Handler::Of(this, &LevelingManager::OnGameStart));
    // With no stored level the field's default, level 1, stays.
    if (SaveManager::Exists(currentLevelSaveKey)) {
        const int32_t stored = SaveManager::Load<int32_t>(currentLevelSaveKey);
        if (stored >= 1 && stored <= kMaxLevel) {
            currentLevel = stored;
        } else {
            // Level 0 or below would give a tower that cannot be topped; a huge
            // one a tower too tall to build.
            Engine::Log::Error("Stored climb level \"" + std::string(currentLevelSaveKey) +
                               "\" = " + std::to_string(stored) + " is not a level (1 to " + std::to_string(kMaxLevel) +
                               "); the climb starts again at level 1");
            currentLevel = 1;
        }
    }
    if (GameplayLinks::CohortName() == kCohort)
        levelingActive = true;
    else
        DisableLeveling();
}

// IsStillAlive includes the IsLevelingActive check, so the start of a preset level leaves the bar
// and its labels as they are.
void LevelingManager::OnGameStart(const Zentrova::Framework::Events::GameEventArgs&) {
    // The next tower of a climb: the bar follows its length, however the run
    // was started.
    if (IsStillAlive()) UpdateProgressBar();
}

void LevelingManager::OnDestroy() {
    Zentrova::Framework::Events::GameEventManager::Instance().Unsubscribe(
        EventNames::OnGameStart, Zentrova::Framework::Events::Handler::Of(this, &LevelingManager::OnGameStart));
}

void LevelingManager::Start() {
    // HidePanel would return at once while the climb is off, so the panel is taken away directly.
    if (!levelingActive) HideNow();
    if (objectsToMove.empty())
        for (Engine::GameObject* root : scene().Roots())
            for (ScoreIndicatorOffset* popup : root->GetComponentsInChildren<ScoreIndicatorOffset>(true))
                objectsToMove.emplace_back(popup);
    WriteLevelNumbers();
    // The bar's maximum is the block count of the current tower: 0 to 5 at level 1 with the
    // default settings.
    if (Engine::Slider* slider = levelSlider.Get()) slider->SetRange(0, static_cast<float>(GetAmountOfStacks()));
    SetBar(0);
}

// The cohort flag and the kind of run are kept apart, so the climb is back as soon as no preset
// level is played. Without a level manager the flag alone decides.
bool LevelingManager::IsLevelingActive() const {
    const auto* levels = Zentrova::Torvella::LevelManager::LevelManager::instance.get();
    return levelingActive && !(levels && levels->PlayingPresetLevel());
}

// Works in 64 bits because the product of two ints can exceed an int, and clamps before narrowing.
// With the defaults, level 4 gives 5 + 2 * 3 = 11 blocks.
int LevelingManager::GetAmountOfStacks() const {
    const int64_t n = static_cast<int64_t>(stacksOnStart) +
                      static_cast<int64_t>(stacksPerLevel) * (static_cast<int64_t>(currentLevel) - 1);
    // A tower needs a top block to be topped at all.
    return static_cast<int>(std::clamp<int64_t>(n, 1, INT_MAX));
}

// Does nothing without a slider. The fill is judged by the value the slider holds after the write,
// not by the argument.
void LevelingManager::SetBar(float value) {
    Engine::Slider* slider = levelSlider.Get();
    if (!slider) return;
    slider->SetValueWithoutNotify(value);
    // An empty bar shows no sliver of fill.
    if (Engine::RectTransform* fill = slider->fillRect()) fill->gameObject().SetActive(slider->value() != 0.0f);
}

void LevelingManager::LevelProgress(int value) {
    if (!IsLevelingActive()) return;
    // A landing during the last animation starts from where the bar is now.
    StopRoutine(barRoutine_);
    if (!levelSlider) return;
    // The bar jumps when no time is set for the animation or when this component is inactive or
    // disabled.
    if (increaseDuration <= 0.0f || !isActiveAndEnabled()) {
        SetBar(static_cast<float>(value));
        return;
    }
    barRoutine_ = StartRoutine(AnimateBar(static_cast<float>(value)));
}

// Moves the bar in a straight line from where it stands, with the first step one frame after the
// call. From 3 to 4 in 0.1 seconds, the bar is at 3.5 after 0.05 seconds.
Engine::Routine LevelingManager::AnimateBar(float to) {
    // This pointer is used only before the first wait. SetBar looks the slider up again on each
    // frame, so one destroyed meanwhile is skipped.
    Engine::Slider* slider = levelSlider.Get();
    if (!slider) co_return;
    const float from = slider->value();
    float elapsed = 0;
    for (;;) {
        co_await Engine::NextFrame{};
        elapsed += time().deltaTime();
        if (elapsed >= increaseDuration) break;
        SetBar(from + (elapsed / increaseDuration) * (to - from));
    }
    // A long frame can pass the end of the duration, so the exact target is written last.
    SetBar(to);
}

// Runs the bar down through the usual animation and keeps its range, unlike UpdateProgressBar,
// which empties it at once and fits it to the current level.
void LevelingManager::ResetProgressBar() {
    LevelProgress(0);
}

void LevelingManager::WriteLevelNumbers() {
    if (Engine::Text* t = currentLevelText.Get()) t->SetText(std::to_string(currentLevel));
    if (Engine::Text* t = nextLevelText.Get()) t->SetText(std::to_string(currentLevel + 1));
}

void LevelingManager::LiftPopups(float offset) {
    for (auto& popup : objectsToMove)
        if (ScoreIndicatorOffset* p = popup.Get()) p->SetOffset(offset);
}

void LevelingManager::ShowPanel() {
    if (!IsLevelingActive()) return;
    // A hide still pending from the menu would take away the panel of the run
    // that has just started.
    CancelInvoke("HidePanel");
    if (Engine::GameObject* panel = progressBarParent.Get()) panel->SetActive(true);
    if (Engine::TweenAnimation* slide = panelAnimation.Get()) slide->Restart(true);
    LiftPopups(distanceToMove);
}

// Slides the panel out and switches it off only when the slide is over: a delay of 0.2 and a
// duration of 0.3 give a wait of 0.5 seconds. The popups drop back at once.
void LevelingManager::HidePanel() {
    if (!IsLevelingActive()) return;
    float wait = 0;
    if (Engine::TweenAnimation* slide = panelAnimation.Get()) {
        slide->PlayBackwards();
        wait = slide->Delay() + slide->Duration();
    }
    LiftPopups(0);
    // A second call replaces the pending hide, so only the latest wait counts.
    CancelInvoke("HidePanel");
    if (wait <= 0)
        HideNow();
    else
        Invoke("HidePanel", wait, [this] { HideNow(); });
}

void LevelingManager::HideNow() {
    if (Engine::GameObject* panel = progressBarParent.Get()) panel->SetActive(false);
}

// At kMaxLevel the number stays, while the circle still plays and the same level is saved again.
void LevelingManager::LevelUp() {
    if (currentLevel >= kMaxLevel) {
        Engine::Log::Info("The climb is at its top level " + std::to_string(kMaxLevel));
    } else {
        currentLevel += 1;
    }
    if (Engine::TweenAnimation* circle = levelupCircleAnimation.Get()) circle->Restart(true);
    SaveManager::Save<int32_t>(currentLevel, currentLevelSaveKey);
}

void LevelingManager::UpdateProgressBar() {
    // Left running, the animation would write its old target over the 0 set below on its next
    // frame.
    StopRoutine(barRoutine_);
    if (Engine::Slider* slider = levelSlider.Get()) slider->SetRange(0, static_cast<float>(GetAmountOfStacks()));
    SetBar(0);
    if (Engine::TweenAnimation* circle = levelupCircleAnimation.Get()) circle->Rewind();
    WriteLevelNumbers();
}

// Resets the score markers the player would meet too soon. With a score of 40 and a range of 10, a
// marker at 49 is reset and one at 50 stays; markers already passed have a negative difference and
// are reset too.
void LevelingManager::UpdateIndicators() {
    if (!IsLevelingActive()) return;
    const auto* spawner = Zentrova::Torvella::Level::ChunksManager::instance.get();
    const int score = spawner ? spawner->Score() : 0;
    // A reset may touch the marker list: walk a copy.
    std::vector<Engine::Weak<ScoreIndicator>> live;
    for (const auto& [kind, marker] : ScoreIndicator::indicators)
        if (marker) live.push_back(marker);
    for (const auto& weak : live) {
        ScoreIndicator* marker = weak.Get();
        // An earlier reset in this loop may have destroyed this marker.
        if (!marker) continue;
        const float difference = marker->GetScore() - static_cast<float>(score);
        if (difference >= static_cast<float>(levelUpResetRange)) continue;
        std::ostringstream line;
        line << "Too close to player spawn!:" << marker->gameObject().name() << " Score difference:" << difference;
        Engine::Log::Info(line.str());
        marker->ForceReset();
    }
}

void LevelingManager::DisableLeveling() {
    levelingActive = false;
    // No hide needs to wait any longer, as the panel goes right here.
    CancelInvoke("HidePanel");
    HideNow();
}

void LevelingManager::LateUpdate() {
    GameManager* gm = GameManager::instance;
    if (!IsLevelingActive() || !gm) return;
    if (gm->gameStarted) {
        climbEnded_ = false;
        return;
    }
    // Between the towers of a climb that goes on the panel stays; once the climb has
    // ended (a death, or a run left from the pause screen) and the run is reset, it goes.
    if (gm->phase() != GameManager::Phase::Idle || IsStillAlive() || climbEnded_) return;
    // Lets the hide run once per climb; otherwise each idle frame would start the slide again. It
    // is true from the beginning, so nothing is hidden before the first run, and a started game
    // clears it.
    climbEnded_ = true;
    HidePanel();
}

const Engine::Fields<LevelingManager>& LevelingManager::AuthoredFields() {
    using L = LevelingManager;
    // Built at the first call and kept, so the returned reference stays valid.
    static const Engine::Fields<L> fields = Engine::Fields<L>()
                                                .Add("panel", &L::progressBarParent, Engine::Required())
                                                .Add("slider", &L::levelSlider, Engine::Required())
                                                .Add("currentLevelText", &L::currentLevelText, Engine::Required())
                                                .Add("nextLevelText", &L::nextLevelText, Engine::Required());
    return fields;
}
