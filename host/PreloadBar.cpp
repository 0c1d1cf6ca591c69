/*
 * Eases a slider toward the load's progress, held back by a minimum time, until loadState reaches
 * 1.
 */
#include "host/PreloadBar.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "host/SceneLoading.h"

void PreloadBar::Awake() {
    Engine::Provide<PreloadBar>(*this, this);
    if (!slider) slider = GetComponent<Engine::Slider>();
}

float PreloadBar::Target() const {
    // With no minimum time (0 or less) the bar follows the load alone.
    const float held = minimumLoadTime > 0 ? std::min(loadState, wait / minimumLoadTime) : loadState;
    // With a 4 s minimum, 1 s waited and loadState 0.9, held is 0.25 and the target about 0.28.
    return held / 0.9f;
}

void PreloadBar::Update() {
    if (!loadOp || loadState >= 1) return;
    wait += time().unscaledDeltaTime();
    // Progress that drops back is ignored.
    loadState = std::max(loadState, loadOp->progress);
    // Halves the remaining gap each frame: from 0 toward 1 it goes 0.5, then 0.75.
    loadBarState = loadBarState * 0.5f + Target() * 0.5f;
    if (Engine::Slider* s = slider.Get()) s->SetValueWithoutNotify(loadBarState);
}
