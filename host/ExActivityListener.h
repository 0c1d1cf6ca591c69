#pragma once
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace Engine {
class HostBridge;
class HostListening;
}  // namespace Engine

class AdsManagerInfo;

// What the native host calls with its answers. On the host's thread it only queues the
// text (Engine::HostListening); on the main thread, at the end of the next frame, it logs
// the answer and hands it to the bridge. Answers that arrive once the bridge is gone are
// dropped.
class ExActivityListener {
public:
    ExActivityListener(Engine::HostBridge& host, AdsManagerInfo& bridge);
    ~ExActivityListener();
    ExActivityListener(const ExActivityListener&) = delete;
    ExActivityListener& operator=(const ExActivityListener&) = delete;

    // Main thread: one answer of the host.
    void sendToGame(const std::string& message);

private:
    Engine::Weak<AdsManagerInfo> bridge_;
    std::unique_ptr<Engine::HostListening> listening_;
};
