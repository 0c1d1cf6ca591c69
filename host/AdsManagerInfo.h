#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneService.h"
#include "host/Const.h"

namespace Engine {
class HostBridge;
namespace Net {
class HttpsCall;
struct HttpsAnswer;
}  // namespace Net
}  // namespace Engine

class ExActivityListener;

// Where the switch-state request goes and how long it may take. Off while `url` is empty.
struct SwitchStateServer {
    std::string url;  // SERVER_URL: an https address whose path is "/s/SwitchingState.aspx"
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    // Certificates to trust instead of the system's (tests); empty: the system's.
    std::string trustedCertificates;
};

// The game's one way to the native host's ads: numbered commands go out as small JSON
// texts through the platform's host bridge; the host's answers come back through the
// listener, are queued there and handled here on the main thread. Answers release the
// callback of the command kind they answer: a closed video ("8") only the video's, a
// closed interstitial ("9") only the interstitial's, so one request never pays out
// another's reward. A video closed with flag "0" is reported as "OnReviveAdClosedEarly".
//
// Besides, it asks the publisher's switch-state server for the feature switches once at
// start-up, from a worker, when an address is configured.
class AdsManagerInfo : public Engine::Component {
public:
    using Callback = std::function<void()>;
    // Names one request, so its owner can drop the callback when it stops waiting.
    using RequestId = uint64_t;

    static inline Engine::SceneService<AdsManagerInfo> Instance;

    AdsManagerInfo();
    ~AdsManagerInfo() override;

    bool hasInit = true;
    bool hasAd = true;
    FeatureSwitches switches;
    SwitchStateServer server;
    // Host answers longer than this are not read (the protocol's are a few bytes).
    size_t maxMessageBytes = 4096;

    RequestId PlayAdsVideo(Callback onSuccessful);
    RequestId AddInsertScreenAds(Callback onSuccessful);
    void ShowBanner(Callback onSuccessful);
    void HideBanner(Callback onSuccessful);
    void ClickYinsi(Callback onSuccessful);
    void sendID();
    void onClick();
    void checkInit();
    // Starts the switch-state request; false when no address is configured or one is
    // under way.
    bool RequestServer();
    bool RequestInFlight() const { return request_ != nullptr; }
    // One host answer, on the main thread.
    void ReceiveJavaMessage(const std::string& mes);
    // The host's way to grant the video's reward by name.
    void ReceiveVideoReward();

    // Drops the callback of request `id` when it is still waiting; a later answer then
    // releases nothing. False when that request no longer waits.
    bool DropCallback(RequestId id);
    bool IsWaiting(RequestId id) const;

    // The switch-state answer's body, checked; applies the switches together or not at
    // all. Returns the reason when the answer is not usable (the switches stay as they
    // were). Exposed for tests; the request calls it.
    std::string ApplySwitchState(std::string_view body);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    enum class Kind { Video, Interstitial, Banner, HideBanner, Privacy };
    struct Pending {
        RequestId id = 0;
        Callback callback;
    };

    RequestId Request(Kind kind, int cmd, Callback onSuccessful);
    void Release(Kind kind);
    void sendToNative(const std::vector<std::pair<std::string, std::string>>& map);
    void OnServerAnswer(const Engine::Net::HttpsAnswer& answer);
    Engine::HostBridge* Host() const;

    std::map<Kind, Pending> pending_;
    RequestId nextId_ = 1;
    std::unique_ptr<ExActivityListener> listener_;
    std::unique_ptr<Engine::Net::HttpsCall> request_;
};
