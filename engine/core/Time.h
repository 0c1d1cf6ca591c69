#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

namespace Engine {

// Frame and physics time of one scene. Scaled time follows timeScale;
// unscaled time is the frame time the backend reports. During the physics
// phase deltaTime() answers the physics step, as gameplay code expects.
class Time {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    float deltaTime() const { return inPhysics_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float seconds);
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale);
    // Longest scaled frame the loop will simulate (a stalled frame does not explode physics).
    float maximumDeltaTime() const { return maximumDeltaTime_; }
    void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }

    double time() const { return inPhysics_ ? fixedTime_ : time_; }  // scaled seconds since start
    double unscaledTime() const { return unscaledTime_; }            // real seconds since start
    double fixedTime() const { return fixedTime_; }                  // physics time
    double realtimeSinceStartup() const { return unscaledTime_; }
    uint64_t frameCount() const { return frameCount_; }
    uint64_t physicsStepCount() const { return physicsSteps_; }
    bool inPhysicsStep() const { return inPhysics_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // The wall clock. Injectable so tests and --now can set the date; by
    // default it is the system clock.
    std::chrono::system_clock::time_point Now() const;
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // A clock that starts at `start` and advances with unscaled frame time.
    void SetFixedStart(std::chrono::system_clock::time_point start);

    // Driven by the scene's frame loop.
    void BeginFrame(double unscaledDt);
    void BeginPhysicsStep() { inPhysics_ = true; }
    void EndPhysicsStep();
    double& accumulator() { return accumulator_; }

private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    double time_ = 0;
    double unscaledTime_ = 0;
    double fixedTime_ = 0;
    double accumulator_ = 0;
    uint64_t frameCount_ = 0;
    uint64_t physicsSteps_ = 0;
    bool inPhysics_ = false;
    int targetFrameRate_ = 60;
    Clock clock_;
};

}  // namespace Engine
