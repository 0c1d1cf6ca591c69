/*
 * Rolls a displayed number from its present value to a new one, with optional animations before
 * and after. SetNumber starts a Roll routine, which sets the end points, waits for the start
 * animation and then sets the timer; Update derives the shown value from that timer each frame and
 * later plays the end animation. animationStarted is held from the start animation until the end
 * animation is over, so that overlapping rolls share one opening and closing.
 */
#include "framework/utility/NumbersUpdate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "framework/animation/ZentrovaAnimator.h"
#include "framework/menu/MenuFront.h"
#include "framework/menu/MenuScreenManager.h"
#include "framework/stats/StatValue.h"
#include "framework/utility/ExtensionMethods.h"

namespace Zentrova::Framework::Interface {

namespace {

// Reads "1,234" or "12.5" as the number it shows; anything else reads 0.
double ParseShown(const std::string& text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (c != ',') digits.push_back(c);
    if (digits.empty()) return 0.0;
    char* end = nullptr;
    const double v = std::strtod(digits.c_str(), &end);
    // The whole text must be used up, so "12abc" reads 0 rather than 12; strtod also accepts "inf"
    // and "nan", which the last test turns away.
    if (end == digits.c_str() || *end != '\0' || !std::isfinite(v)) return 0.0;
    return v;
}

int32_t ToInt(double v) {
    if (!std::isfinite(v)) return 0;
    // Clamped first, because converting a double outside the int32_t range is undefined. The cast
    // then cuts towards zero.
    v = std::clamp(v, static_cast<double>(std::numeric_limits<int32_t>::min()),
                   static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(v);
}

ZentrovaAnimator* ById(Engine::GameObject* holder, const std::string& id) {
    if (!holder || id.empty()) return nullptr;
    for (ZentrovaAnimator* a : holder->GetComponents<ZentrovaAnimator>())
        if (a->animationId == id) return a;
    return nullptr;
}

bool FrontMenuAnimating() {
    // With no screen manager or no front menu there is nothing to wait for, so Roll goes on.
    if (!Menu::MenuScreenManager::InstanceExists()) return false;
    auto* front = Menu::MenuScreenManager::Instance()->GetMenuScreen<Menu::MenuFront>();
    return front && front->isAnimating;
}

}  // namespace

void NumbersUpdate::Init() {
    if (initialised_) return;
    initialised_ = true;
    // A Text on this object takes precedence over an assigned one.
    if (auto* own = GetComponent<Engine::Text>()) textUI = own;
    if (Engine::Text* t = textUI.Get()) {
        const double shown = ParseShown(t->text());
        currentNumber = ToInt(std::trunc(shown));
        currentNumberF = static_cast<float>(shown);
        // An integer text that does not parse as one (it has a fraction) reads 0, as a
        // strict integer parse would.
        if (std::trunc(shown) != shown) currentNumber = 0;
    }
    // All three values start at the number already on screen, so a label reading "1,234" ignores
    // SetNumber(1234) and rolls to other values from 1234.
    interpolationNumber = endNumber = currentNumber;
    interpolationNumberF = endNumberF = currentNumberF;
    Engine::GameObject* holder = animationObject.Get();
    if (holder) {
        animations.clear();
        for (ZentrovaAnimator* a : holder->GetComponents<ZentrovaAnimator>()) animations.emplace_back(a);
        animationStartAnim = ById(holder, animationStart);
        animationEndAnim = ById(holder, animationEnd);
    }
    // An end animation found on animateOutObject replaces the one from animationObject.
    if (ZentrovaAnimator* out = ById(animateOutObject.Get(), animationEnd)) animationEndAnim = out;
}

std::string NumbersUpdate::Format(double value) const {
    // floatMode decides the type, so Roll sets it before it formats the change.
    const Stats::StatValue v =
        floatMode ? Stats::StatValue(static_cast<float>(value)) : Stats::StatValue(static_cast<int32_t>(value));
    return prefix + v.ToString(formatSpecifier) + suffix;
}

void NumbersUpdate::SetNumber(int32_t value, bool visible) {
    // Must come before Roll, which compares the new value with the target Init reads from the
    // label.
    Init();
    (void)StartRoutine(Roll(false, value, 0.0f, visible));
}

void NumbersUpdate::SetNumber(float value, bool visible) {
    Init();
    (void)StartRoutine(Roll(true, 0, value, visible));
}

Engine::Routine NumbersUpdate::Roll(bool isFloat, int32_t value, float valueF, bool visible) {
    // A target already set does not restart the roll or its animations.
    if (isFloat ? valueF == endNumberF : value == endNumber) co_return;
    floatMode = isFloat;
    double change;
    if (isFloat) {
        currentNumberF = interpolationNumberF;
        endNumberF = valueF;
        // Counted at the precision shown, so a change too small to show shows nothing.
        const Stats::StatValue from(currentNumberF), to(endNumberF);
        change = ParseShown(to.ToString(formatSpecifier)) - ParseShown(from.ToString(formatSpecifier));
    } else {
        // Starts from the value now shown: a roll from 0 to 100 that is sent to 200 while at 40
        // continues from 40 without a jump.
        currentNumber = interpolationNumber;
        endNumber = value;
        change = static_cast<double>(endNumber) - static_cast<double>(currentNumber);
    }
    if (Engine::Text* display = numberIncreaseDisplay.Get(); display && visible && change != 0.0) {
        display->SetText((change > 0 ? "+" : "") + Format(change));
        display->gameObject().SetActive(true);
    }

    // Holds the number still during the waits below: with a positive updateTime, so large a timer
    // gives t = 0 in Update.
    timer = std::numeric_limits<float>::max();
    bool playedStart = false;
    if (animationObject && visible) {
        co_await Engine::WaitSeconds{1.0f};
        while (animationStarted) co_await Engine::NextFrame{};
        while (FrontMenuAnimating()) co_await Engine::NextFrame{};
        // Tested again because another Roll may have taken the animation during the menu wait.
        // This one then skips the start animation and rolls within the other's.
        if (!animationStarted) {
            animationStarted = true;
            playedStart = true;
            ZentrovaAnimator* start = animationStartAnim.Get();
            if (start) start->DoAnimate();
            const float wait = ExtensionMethods::TotalDuration(start, true);
            // The number starts moving only after the start animation and those it chains have
            // run.
            if (wait > 0.0f) co_await Engine::WaitSeconds{wait};
        }
    }
    timer = updateTime;
    if (!visible) {
        // Makes Update write the text once even if the shown value already equals the target; a
        // timer of 0 gives t = 1, so it jumps straight there.
        forceUpdate = true;
        timer = 0.0f;
    }
    // Only the Roll that opened the animation allows it to close, and not before its own roll time
    // has passed.
    if (playedStart) {
        if (updateTime > 0.0f) co_await Engine::WaitSeconds{updateTime};
        animationBusy = true;
    }
}

void NumbersUpdate::Update() {
    const bool differs = floatMode ? interpolationNumberF != endNumberF : interpolationNumber != endNumber;
    if (differs || forceUpdate) {
        forceUpdate = false;
        // The share of the roll that is done: with updateTime 2 and timer 0.5 it is 0.75, so 100
        // to 200 shows 175. An updateTime of 0 or less goes straight to the target.
        const float t =
            updateTime > 0.0f ? std::clamp(std::max(0.0f, updateTime - timer) / updateTime, 0.0f, 1.0f) : 1.0f;
        double shown;
        if (floatMode) {
            interpolationNumberF = currentNumberF + (endNumberF - currentNumberF) * t;
            // Float rounding in the line above could miss the target by a step, and the two would
            // then differ on every later frame.
            if (t >= 1.0f) interpolationNumberF = endNumberF;
            shown = interpolationNumberF;
        } else {
            // Worked out in double, since a float cannot hold every large int32_t exactly.
            const double exact =
                static_cast<double>(currentNumber) + (static_cast<double>(endNumber) - currentNumber) * t;
            interpolationNumber = ToInt(std::nearbyint(exact));  // halves to even
            shown = interpolationNumber;
        }
        if (Engine::Text* text = textUI.Get()) text->SetText(Format(shown));
    }

    const float dt = time().deltaTime();
    if (timer > 0.0f) {
        // Runs down after the text is written, so the target value appears on the frame after the
        // timer reaches 0. The end animation waits for that frame too.
        timer = std::max(0.0f, timer - dt);
    } else if (animationObject && animationBusy && !closing) {
        ZentrovaAnimator* end = animationEndAnim.Get();
        if (end) end->DoAnimate();
        // A missing end animator gives 0, so the block below closes within this same frame.
        closeTimer = ExtensionMethods::TotalDuration(end, true);
        closing = true;
        if (Engine::Text* display = numberIncreaseDisplay.Get()) display->gameObject().SetActive(false);
    }
    if (closing) {
        closeTimer -= dt;
        if (closeTimer <= 0.0f) {
            animationBusy = false;
            // Lets a Roll waiting for the animation go ahead with its own.
            animationStarted = false;
            closeTimer = 0.0f;
            closing = false;
        }
    }
}

}  // namespace Zentrova::Framework::Interface
