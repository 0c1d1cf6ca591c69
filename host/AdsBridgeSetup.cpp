/*
 * Turns the ads settings file into a SwitchStateServer, lets the platform's endpoint replace the
 * address, then creates the object that carries AdsManagerInfo. Errors in the file are reported as
 * tolerated and leave the server settings at their defaults, so a bridge is returned either way.
 */
#include "host/AdsBridgeSetup.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "host/AdsManagerInfo.h"

namespace {

// Pairs the range test with the text that describes it. With 120, the value 120 passes while 0 and
// 120.5 do not; NaN fails too. The text drops any fraction of the limit, so limits should be whole
// numbers.
auto Seconds(float most) {
    return Engine::Expect{"seconds above 0 and at most " + std::to_string(static_cast<int>(most)),
                          [most](float v) { return v > 0.0f && v <= most; }};
}

// content/host/ads.json, in seconds.
struct AdsFile {
    std::string SERVER_URL;
    float connectTimeoutSeconds = 5.0f;
    float timeoutSeconds = 10.0f;

    static const Engine::Fields<AdsFile>& AuthoredFields() {
        static const Engine::Fields<AdsFile> fields =
            Engine::Fields<AdsFile>()
                .Add("SERVER_URL", &AdsFile::SERVER_URL)
                .Add("connectTimeoutSeconds", &AdsFile::connectTimeoutSeconds, Seconds(120))
                .Add("timeoutSeconds", &AdsFile::timeoutSeconds, Seconds(300));
        return fields;
    }
};

}  // namespace

AdsManagerInfo* BuildAdsBridge(Engine::Scene& scene, const std::string& file) {
    // Without its settings the bridge makes no request: the game plays on.
    Engine::ContentErrors errors;
    // Goes back to its defaults when Apply fails, so no half-read settings are kept.
    AdsFile read;
    if (std::optional<nlohmann::json> j = Engine::Content::LoadChecked(file, errors))
        if (!AdsFile::AuthoredFields().Apply(Engine::JsonReader(*j, Engine::Content::Name(file)), read, errors))
            read = AdsFile{};
    Engine::ContentReport::Of(scene).Tolerated(errors, "the ads bridge makes no request to the switch-state server");
    SwitchStateServer server;
    if (errors.empty()) {
        server.url = read.SERVER_URL;
        // The file is in seconds and the server settings in milliseconds: 5.0 becomes 5000.
        server.connectTimeoutMs = static_cast<long>(read.connectTimeoutSeconds * 1000.0f);
        server.totalTimeoutMs = static_cast<long>(read.timeoutSeconds * 1000.0f);
    }
    if (Engine::Platform* platform = scene.services().Get<Engine::Platform>()) {
        // An empty endpoint leaves the address as it is.
        const std::string configured = platform->Endpoint("switch-state");
        if (!configured.empty()) server.url = configured;
    }
    Engine::GameObject* object = scene.CreateObject("AdsManagerInfo");
    // Inactive while it is put together, so the bridge does not wake or start before its server
    // settings are in; Start decides on the request from server.url.
    object->SetActive(false);
    auto* bridge = object->AddComponent<AdsManagerInfo>();
    bridge->server = server;
    object->SetActive(true);
    return bridge;
}
