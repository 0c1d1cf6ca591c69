/*
 * Paces frames where there is no window: in real time EndFrame sleeps until a running deadline,
 * otherwise it returns at once.
 */
#include <chrono>
#include <thread>

#include "engine/platform/Backend.h"
#include "engine/platform/Input.h"

namespace Engine {

namespace {
double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// A rate of zero or less becomes 60, which also avoids dividing by zero.
HeadlessBackend::HeadlessBackend(double fps, bool realtime)
    : frameTime_(1.0 / (fps > 0 ? fps : 60.0)), realtime_(realtime) {}

bool HeadlessBackend::PumpEvents(Input&) {
    return true;
}

void HeadlessBackend::EndFrame() {
    if (!realtime_) return;
    double now = NowSeconds();
    if (nextDeadline_ == 0) nextDeadline_ = now;
    // Counts from the last deadline, not from now, so small oversleeps do not add up.
    nextDeadline_ += frameTime_;
    if (nextDeadline_ > now)
        std::this_thread::sleep_for(std::chrono::duration<double>(nextDeadline_ - now));
    else if (now - nextDeadline_ > 0.25)
        nextDeadline_ = now;  // fell far behind: do not race to catch up
}

}  // namespace Engine
