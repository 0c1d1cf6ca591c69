/*
 * Builds the progress screen from the manager's results and keeps it up to date.
 * UpdateProgressMenu is the way in, both on opening and from the manager: the first call on
 * visible content creates bars and rings, later calls replay their appearance and rewrite the
 * values. A routine creates the bars over time while the rings are made at once, and both fill the
 * same ProgressStatBars entry, which UpdateMenu reads against Fractions() by index. Closing plays
 * the collected animators backwards, last one first.
 */
#include "framework/progress/ProgressScreen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/localization/LocalizedText.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/animation/ZentrovaAnimator.h"
#include "framework/menu/MenuScreenManager.h"
#include "framework/progress/ProgressManager.h"
#include "framework/progress/ProgressStatItem.h"
#include "framework/stats/StatValue.h"

namespace Zentrova::Framework::Progress {

MENU_SCREEN_CLASS(ProgressScreen);

namespace {

ProgressManager* Manager() {
    return ProgressManager::InstanceExists() ? ProgressManager::Instance() : nullptr;
}

// Done over total; an item with nothing to track counts as nothing done.
float Share(const ProgressFraction& f) {
    return f.Divisor > 0 ? static_cast<float>(f.Divident) / static_cast<float>(f.Divisor) : 0.0f;
}

}  // namespace

glm::vec4 ProgressScreen::GetStatColor(int id) const {
    if (StatColors.empty()) return glm::vec4(1.0f);
    const int count = static_cast<int>(StatColors.size());
    // Colours repeat when there are more ids than colours, and the second modulo folds negative
    // ids into range: with 4 colours, id 5 gives 1, and id -1 gives (-1 + 4) % 4 = 3.
    return StatColors[static_cast<size_t>(((id % count) + count) % count)];
}

bool ProgressScreen::IsEnabled() const {
    const Engine::GameObject* content = menuScreen.Get();
    // Active content without children counts as not enabled, so UpdateProgressMenu neither builds
    // nor animates anything for it.
    return content && content->activeInHierarchy() && !content->transform().children().empty();
}

void ProgressScreen::OnMenuOpen() {
    const Engine::GameObject* content = menuScreen.Get();
    if (content && content->activeInHierarchy()) UpdateProgressMenu();
}

void ProgressScreen::UpdateProgressMenu() {
    if (!IsEnabled()) return;
    if (!generated_) {
        // The first build needs no ShowOneByOne or UpdateMenu here: BarSequence spaces the bars
        // out itself and calls UpdateMenu after the last one.
        GenerateProgressMenu();
        return;
    }
    StartRoutine(ShowOneByOne(animations, PanelAppearanceDelay));
    StartRoutine(ShowOneByOne(bottomAnimations, BottomPanelAppearanceDelay));
    UpdateMenu();
}

void ProgressScreen::GenerateProgressMenu() {
    if (!gameObject().activeInHierarchy()) return;
    // Set before anything is built, so a refresh that arrives while bars are still being added
    // does not create a second set.
    generated_ = true;
    if (ProgressStatList2.empty())
        for (ProgressStatItem* item : gameObject().GetComponentsInChildren<ProgressStatItem>(true))
            ProgressStatList2.emplace_back(item);

    const ProgressManager* manager = Manager();
    const int n = manager ? manager->ItemCount() : 0;
    // Has to be sized before BarSequence and the ring loop run, since both write to their entries
    // by index.
    ProgressStatBars.assign(static_cast<size_t>(n), ProgressStatBar{});
    StartRoutine(BarSequence(n, PanelAppearanceDelay));

    Engine::GameObject* ringHolder = CircleBarHolder.Get();
    for (int id = 0; ringHolder && id < n; ++id) {
        Engine::GameObject* ring = scene().Instantiate(CircleBarTemplate, &ringHolder->transform());
        if (!ring) {
            Engine::Log::Warning("Progress screen: no ring template \"" + CircleBarTemplate + "\"");
            break;
        }
        ring->SetActive(true);
        ring->transform().SetLocalPosition(glm::vec3(0.0f));
        ring->transform().SetLocalScale(glm::vec3(1.0f));
        // Each ring reaches further than the one before: later rings go further back.
        const int count = static_cast<int>(ringHolder->transform().children().size());
        // count already includes the new ring, so with k children there beforehand the index stays
        // k - 1. With two, ring 0 gets 3 - 0 - 2 = 1 and ring 1 gets 4 - 1 - 2 = 1, which puts it
        // before ring 0. An empty holder would give -1, hence the max.
        ring->transform().SetSiblingIndex(std::max(0, count - id - 2));
        if (Engine::Image* image = ring->GetComponentInChildren<Engine::Image>(true)) {
            image->SetColor(GetStatColor(id));
            ProgressStatBars[static_cast<size_t>(id)].CircleBar = image;
        }
    }

    bottomAnimations.clear();
    if (Engine::GameObject* panel = StatsPanel.Get())
        for (ZentrovaAnimator* a : panel->GetComponentsInChildren<ZentrovaAnimator>(true))
            if (a->animationId == StatAnimationName) bottomAnimations.emplace_back(a);
}

Engine::Routine ProgressScreen::BarSequence(int count, float delay) {
    const ProgressManager* manager = Manager();
    // Copied because the routine waits between bars, and a recalculation during a wait reassigns
    // the manager's ProgressItemNames.
    const std::vector<std::string> names = manager ? manager->ProgressItemNames : std::vector<std::string>{};
    for (int i = 0; i < count; ++i) {
        // Looked up again for each bar, as the holder may be destroyed during a wait.
        Engine::GameObject* holder = StatBarHolder.Get();
        Engine::GameObject* bar = holder ? scene().Instantiate(StatBarTemplate, &holder->transform()) : nullptr;
        if (!bar) {
            Engine::Log::Warning("Progress screen: no bar template \"" + StatBarTemplate + "\" or holder");
            co_return;
        }
        bar->SetActive(false);
        // Offsets count from the template's own position: bar 0 stays there and bar 2 sits 240
        // units lower.
        if (auto* rect = bar->GetComponent<Engine::RectTransform>())
            rect->SetAnchoredPosition(rect->anchoredPosition() - glm::vec2(0.0f, kBarStep * static_cast<float>(i)));
        bar->transform().SetLocalScale(glm::vec3(1.0f));
        ProgressStatBar& entry = ProgressStatBars[static_cast<size_t>(i)];
        entry.BackgroundBar = bar->GetComponentInChildren<Engine::Image>(true);
        bar->SetActive(true);
        bar->SetName(bar->name() + "(" + std::to_string(i) + ")");
        if (auto* animator = bar->GetComponentInChildren<ZentrovaAnimator>(true)) animations.emplace_back(animator);
        if (Engine::Image* background = entry.BackgroundBar.Get())
            background->SetColor(glm::vec4(glm::vec3(GetStatColor(i)), kBarAlpha));
        entry.StatNameText = bar->GetComponentInChildren<Engine::LocalizedText>(true);
        const auto texts = bar->GetComponentsInChildren<Engine::Text>(true);
        // The "done/total" figure goes into the bar's second Text. A template with fewer leaves
        // the entry empty, and UpdateMenu skips it.
        if (texts.size() >= 2) entry.StatProgressText = texts[1];
        if (Engine::LocalizedText* name = entry.StatNameText.Get())
            name->SetTerm(static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : std::string());
        bar->transform().SetSiblingIndex(static_cast<int>(holder->transform().children().size()) - 1);
        glm::vec3 p = bar->transform().localPosition();
        bar->transform().SetLocalPosition(glm::vec3(p.x, p.y, 0.0f));
        if (ScaleHeight && count > 0) {
            auto* layout = bar->GetComponent<Engine::LayoutElement>();
            if (!layout) layout = bar->AddComponent<Engine::LayoutElement>();
            const float n = static_cast<float>(count);
            // Splits ScaleHeightSize evenly after taking off a gap of 15 between neighbouring
            // bars: 600 with 4 bars leaves 600 - 45 = 555, or 138.75 each.
            layout->SetMinSize(layout->minWidth(), (ScaleHeightSize - (15.0f * n - 15.0f)) / n);
        }
        if (i + 1 < count) co_await Engine::WaitSeconds{delay};
    }
    // Runs after the last bar, because bars created after an earlier call would have missed their
    // values.
    UpdateMenu();
}

void ProgressScreen::UpdateMenu() {
    const ProgressManager* manager = Manager();
    if (Engine::Text* total = TotalPercentageText.Get())
        total->SetText(Stats::StatValue(manager ? manager->ProgressPercentage : 0.0f).ToString("N0") + "%");
    if (manager) {
        const std::vector<ProgressFraction>& fractions = manager->Fractions();
        const size_t n = fractions.size();
        float s = 0;
        // Bounded by both lists, since the manager may have gained items after the bars were laid
        // out.
        for (size_t i = 0; i < n && i < ProgressStatBars.size(); ++i) {
            const ProgressFraction& f = fractions[i];
            const ProgressStatBar& bar = ProgressStatBars[i];
            if (Engine::Text* text = bar.StatProgressText.Get())
                text->SetText(std::to_string(f.Divident) + "/" + std::to_string(f.Divisor));
            const float share = Share(f) / static_cast<float>(n);
            // Each ring is filled up to the running sum, so only the part beyond the previous ring
            // stands out. With 1/2 and 1/4 the shares are 0.25 and 0.125, the rings fill to 0.25
            // and 0.375, and the last one matches the overall 37.5%.
            if (Engine::Image* ring = bar.CircleBar.Get()) ring->SetFillAmount(s + share);
            s += share;
        }
    }
    for (const auto& item : ProgressStatList2)
        if (ProgressStatItem* i = item.Get()) i->UpdateMenu();
}

// Takes the list by value because the routine keeps running over later frames, when the member
// lists may have changed. Everything is hidden first, then shown one entry per delay: three
// entries at 0.1 s appear 0, 0.1 and 0.2 s after the start, with no wait after the last.
Engine::Routine ProgressScreen::ShowOneByOne(std::vector<Engine::Weak<ZentrovaAnimator>> list, float delay) {
    for (const auto& a : list)
        if (ZentrovaAnimator* animator = a.Get()) animator->gameObject().SetActive(false);
    for (size_t i = 0; i < list.size(); ++i) {
        if (ZentrovaAnimator* animator = list[i].Get()) animator->gameObject().SetActive(true);
        if (i + 1 < list.size()) co_await Engine::WaitSeconds{delay};
    }
}

Engine::Routine ProgressScreen::CloseBars(std::vector<Engine::Weak<ZentrovaAnimator>> list, float startDelay,
                                          float apart) {
    if (startDelay > 0) co_await Engine::WaitSeconds{startDelay};
    // Testing i before the decrement lets the unsigned index reach 0 and then stop; an empty list
    // does nothing. The wait falls between entries only.
    for (size_t i = list.size(); i-- > 0;) {
        if (ZentrovaAnimator* animator = list[i].Get()) animator->DoAnimateBackwardsWithoutDelay();
        if (i > 0) co_await Engine::WaitSeconds{apart};
    }
}

void ProgressScreen::CloseTopStatBars() {
    StartRoutine(CloseBars(animations, 0.0f, PanelAppearanceDelay));
}

void ProgressScreen::CloseBottomStatBars() {
    StartRoutine(CloseBars(bottomAnimations, 0.0f, BottomPanelAppearanceDelay));
}

void ProgressScreen::CloseMenu() {
    // The base class closes first, then the two groups run side by side, each after its own start
    // delay. By default the bars wait 0.2 s and the bottom panel starts without a wait.
    MenuScreenBase::CloseMenu();
    StartRoutine(CloseBars(animations, startOutDelay, PanelAppearanceDelay));
    StartRoutine(CloseBars(bottomAnimations, startOutDelayBottom, BottomPanelAppearanceDelay));
}

}  // namespace Zentrova::Framework::Progress
