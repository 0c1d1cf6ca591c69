#include "engine/platform/App.h"

#include <atomic>
#include <csignal>

#include "engine/core/Scene.h"
#include "engine/platform/Backend.h"
#include "engine/platform/Input.h"
#include "engine/storage/Database.h"

namespace Engine {

namespace {
std::atomic<bool> gSignal{false};
void OnSignal(int) {
    gSignal = true;
    // A statement stuck in the store (a foreign trigger, a huge scan) would keep the
    // loop from ever seeing the flag.
    Database::InterruptRunning();
}
}  // namespace

void App::InstallSignalHandlers() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

bool App::SignalReceived() {
    return gSignal.load();
}

uint64_t App::Run(uint64_t maxFrames) {
    uint64_t frames = 0;
    while (!quit_ && !gSignal) {
        if (maxFrames && frames >= maxFrames) break;
        if (!backend_.PumpEvents(input_) || input_.quitRequested()) break;
        if (beforeFrame) beforeFrame(frames);
        scene_.Frame(backend_.NextFrameTime());
        backend_.EndFrame();
        ++frames;
        if (afterFrame && !afterFrame(frames)) break;
    }
    return frames;
}

}  // namespace Engine
