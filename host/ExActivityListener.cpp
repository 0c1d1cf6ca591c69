/*
 * Carries each host answer from the host's listening callback to the bridge: sendToGame logs a
 * shortened copy, then passes on the full text while the bridge's scene is current.
 */
#include "host/ExActivityListener.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/HostBridge.h"
#include "host/AdsManagerInfo.h"
#include "host/HostText.h"

ExActivityListener::ExActivityListener(Engine::HostBridge& host, AdsManagerInfo& bridge) : bridge_(&bridge) {
    // The callback holds a plain this. listening_ is declared last and so destroyed first, while
    // bridge_ still exists.
    listening_ =
        std::make_unique<Engine::HostListening>(host, [this](const std::string& message) { sendToGame(message); });
}

// Defined here because unique_ptr needs the complete HostListening type to delete it.
ExActivityListener::~ExActivityListener() = default;

void ExActivityListener::sendToGame(const std::string& message) {
    AdsManagerInfo* bridge = bridge_.Get();
    if (!bridge) return;
    // The main-thread queue is the process's; the answer belongs to the bridge's scene.
    Engine::Scene::CurrentScope current(bridge->scene());
    Engine::Log::Info("==============" + HostText::Prefix(message));
    bridge->ReceiveJavaMessage(message);
}
