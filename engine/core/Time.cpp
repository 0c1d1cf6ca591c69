/*
 * Advances the scaled, unscaled and physics clocks of a scene; BeginFrame fills the accumulator
 * and EndPhysicsStep takes one step out of it.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace Engine {

void Time::SetFixedDeltaTime(float seconds) {
    fixedDeltaTime_ = std::max(seconds, 1e-4f);
}

void Time::SetTimeScale(float scale) {
    timeScale_ = std::max(scale, 0.0f);
}

std::chrono::system_clock::time_point Time::Now() const {
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

void Time::SetFixedStart(std::chrono::system_clock::time_point start) {
    const Time* self = this;
    double origin = unscaledTime_;
    // Reads unscaledTime_ through the pointer at each call, so this object must stay at its
    // address.
    clock_ = [self, start, origin] {
        auto elapsed = std::chrono::duration<double>(self->unscaledTime_ - origin);
        return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
    };
}

void Time::BeginFrame(double unscaledDt) {
    unscaledDeltaTime_ = static_cast<float>(unscaledDt);
    unscaledTime_ += unscaledDt;
    // With scale 1 and a limit of 1/3, a frame of 0.5 s adds 0.333 to scaled time and 0.5 to
    // unscaled time.
    double scaled = std::min(unscaledDt * timeScale_, static_cast<double>(maximumDeltaTime_));
    deltaTime_ = static_cast<float>(scaled);
    time_ += scaled;
    accumulator_ += scaled;
    ++frameCount_;
}

void Time::EndPhysicsStep() {
    inPhysics_ = false;
    fixedTime_ += fixedDeltaTime_;
    accumulator_ -= fixedDeltaTime_;
    ++physicsSteps_;
}

}  // namespace Engine
