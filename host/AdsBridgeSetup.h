#pragma once
#include <string>

namespace Engine {
class Scene;
}

class AdsManagerInfo;

// Creates the scene's ads bridge from content/host/ads.json: the switch-state server's
// address ("SERVER_URL", empty: no request) and its timeouts. An address the platform is
// configured with ("switch-state" endpoint: on the desktop TORVELLA_SWITCH_STATE_URL)
// replaces the authored one. A file that cannot be read is logged and the bridge starts
// without a request.
AdsManagerInfo* BuildAdsBridge(Engine::Scene& scene, const std::string& file = "host/ads.json");
