// What the native host and the publisher's server send the game: host answers to the ads
// bridge (read on the main thread) and switch-state bodies. Whatever arrives: nothing is
// thrown, a request pays out at most once, and an answer that is refused leaves the
// switches as they were.
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/NullPlatform.h"
#include "fuzz/FuzzSupport.h"
#include "host/AdsManagerInfo.h"

namespace {

// Keeps nothing of what it is sent: a fuzz run sends millions of commands.
class ForgetfulHost final : public Engine::HostBridge {
public:
    void Send(std::string_view) override {}
    void SetListener(Listener) override {}
};

struct World {
    Engine::NullPlatform platform;
    Engine::Scene scene;
    AdsManagerInfo* bridge = nullptr;
    World() {
        platform.SetHost(std::make_shared<ForgetfulHost>());
        Engine::Scene::CurrentScope current(scene);
        platform.Attach(scene);
        bridge = scene.CreateObject("AdsManagerInfo")->AddComponent<AdsManagerInfo>();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Fuzz::QuietLog(), true);
    (void)quiet;
    static World* world = new World();  // one scene for the whole run
    Engine::Scene::CurrentScope current(world->scene);
    AdsManagerInfo& bridge = *world->bridge;
    const std::string text(reinterpret_cast<const char*>(data), size);

    int videos = 0, interstitials = 0;
    const auto video = bridge.PlayAdsVideo([&videos] { ++videos; });
    const auto interstitial = bridge.AddInsertScreenAds([&interstitials] { ++interstitials; });
    bridge.ReceiveJavaMessage(text);
    bridge.ReceiveJavaMessage(text);
    if (videos > 1 || interstitials > 1) Fuzz::Broken("a request paid out twice");
    bridge.DropCallback(video);
    bridge.DropCallback(interstitial);

    const FeatureSwitches before = bridge.switches;
    const std::string error = bridge.ApplySwitchState(text);
    if (!error.empty() && !(bridge.switches == before)) Fuzz::Broken("a refused answer changed the switches", error);
    bridge.switches = FeatureSwitches{};
    return 0;
}
