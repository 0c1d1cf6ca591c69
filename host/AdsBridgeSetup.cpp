#include "host/AdsBridgeSetup.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "host/AdsManagerInfo.h"

AdsManagerInfo* BuildAdsBridge(Engine::Scene& scene, const std::string& file) {
    SwitchStateServer server;
    try {
        const nlohmann::json document = Engine::Content::Load(file);
        const Engine::JsonReader r(document, "content/" + file);
        for (const auto& [key, value] : document.items())
            if (key != "SERVER_URL" && key != "connectTimeoutSeconds" && key != "timeoutSeconds")
                r.Fail(key, "SERVER_URL, connectTimeoutSeconds or timeoutSeconds", "an unknown key");
        server.url = r.String("SERVER_URL", "");
        const float connect = r.Float("connectTimeoutSeconds", 5.0f);
        const float total = r.Float("timeoutSeconds", 10.0f);
        if (!(connect > 0.0f) || connect > 120.0f)
            r.Fail("connectTimeoutSeconds", "seconds above 0 and at most 120", std::to_string(connect));
        if (!(total > 0.0f) || total > 300.0f)
            r.Fail("timeoutSeconds", "seconds above 0 and at most 300", std::to_string(total));
        server.connectTimeoutMs = static_cast<long>(connect * 1000.0f);
        server.totalTimeoutMs = static_cast<long>(total * 1000.0f);
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string("Ads bridge settings not read: ") + e.what());
        server = SwitchStateServer{};
    }
    if (Engine::Platform* platform = scene.services().Get<Engine::Platform>()) {
        const std::string configured = platform->Endpoint("switch-state");
        if (!configured.empty()) server.url = configured;
    }
    Engine::GameObject* object = scene.CreateObject("AdsManagerInfo");
    object->SetActive(false);
    auto* bridge = object->AddComponent<AdsManagerInfo>();
    bridge->server = server;
    object->SetActive(true);
    return bridge;
}
