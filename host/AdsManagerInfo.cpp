/*
 * Exchanges JSON messages with the host and fetches the feature switches from a server. An
 * outgoing request stores its callback in pending_ under its kind and sends a command; the host's
 * answer comes back through ReceiveJavaMessage or ReceiveVideoReward, which release that callback.
 * Separately, Start sends the server request, and OnServerAnswer applies the switches before
 * checkInit passes them on to the host. hasInit keeps checkInit from sending its message twice.
 */
#include "host/AdsManagerInfo.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/Https.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Platform.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "host/ExActivityListener.h"
#include "host/HostText.h"

using Zentrova::Framework::Events::EventNames;
using Zentrova::Framework::Events::GameEventManager;

namespace {

// A switch-state "status" means on when it is the number 1 or the text "1".
bool IsOne(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<int64_t>() == 1;
    if (v.is_number_unsigned()) return v.get<uint64_t>() == 1;
    if (v.is_number_float()) return v.get<double>() == 1.0;
    if (v.is_string()) return v.get_ref<const std::string&>() == "1";
    // Any other type is off, a JSON true included.
    return false;
}

// Tells a malformed status from one that is merely off: 0 is accepted here, true or null is not.
bool IsStatusType(const nlohmann::json& v) {
    return v.is_number() || v.is_string();
}

}  // namespace

// Defined here, where ExActivityListener and HttpsCall are complete types, as deleting them
// through the unique_ptr members requires.
AdsManagerInfo::AdsManagerInfo() = default;
AdsManagerInfo::~AdsManagerInfo() = default;

void AdsManagerInfo::Awake() {
    gameObject().DontDestroyOnLoad();
    Engine::Provide<AdsManagerInfo>(*this, this);
    // Without hasAd nothing listens to the host; the server request in Start does not depend on
    // it.
    if (!hasAd) return;
    if (Engine::HostBridge* host = Host())
        listener_ = std::make_unique<ExActivityListener>(*host, *this);
    else
        Engine::Log::Warning("AdsManagerInfo: no host to listen to");
}

void AdsManagerInfo::Start() {
    if (server.url.empty()) {
        Engine::Log::Info("Switch-state request off: no endpoint configured");
        return;
    }
    RequestServer();
}

void AdsManagerInfo::OnDestroy() {
    // Both drop what is still on its way: a late answer never reaches a bridge that is gone.
    listener_.reset();
    request_.reset();
    // Callbacks still waiting are dropped without being called.
    pending_.clear();
}

// Null when the scene's services hold no Platform, so callers check before they send.
Engine::HostBridge* AdsManagerInfo::Host() const {
    Engine::Platform* platform = scene().services().Get<Engine::Platform>();
    return platform ? &platform->Host() : nullptr;
}

// Keys go out in the order given, and a repeated key keeps its last value. Every value is sent as
// text, numbers too. The text must be valid UTF-8, because dump() throws otherwise.
void AdsManagerInfo::sendToNative(const std::vector<std::pair<std::string, std::string>>& map) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [key, value] : map) j[key] = value;
    const std::string text = j.dump();
    Engine::Log::Info("==================================sendToNative " + text);
    if (Engine::HostBridge* host = Host())
        host->Send(text);
    else
        Engine::Log::Warning("AdsManagerInfo: no host for " + text);
}

// Only one request of each kind can wait. A second one replaces the first, whose callback is then
// never called and whose id no longer counts as waiting.
AdsManagerInfo::RequestId AdsManagerInfo::Request(Kind kind, int cmd, Callback onSuccessful) {
    const RequestId id = nextId_++;
    // Stored before the command is sent, so an answer that arrives during the send already finds
    // its callback.
    pending_[kind] = Pending{id, std::move(onSuccessful)};
    sendToNative({{"cmd", std::to_string(cmd)}});
    return id;
}

AdsManagerInfo::RequestId AdsManagerInfo::PlayAdsVideo(Callback onSuccessful) {
    const RequestId id = Request(Kind::Video, Const::CMD_SHOW_VIEDO, std::move(onSuccessful));
    Engine::Log::SetEnabled(true);
    return id;
}

AdsManagerInfo::RequestId AdsManagerInfo::AddInsertScreenAds(Callback onSuccessful) {
    return Request(Kind::Interstitial, Const::CMD_SHOW_INTERSTITIAL, std::move(onSuccessful));
}

void AdsManagerInfo::ShowBanner(Callback onSuccessful) {
    Request(Kind::Banner, Const::CMD_SHOW_BANNER, std::move(onSuccessful));
}

void AdsManagerInfo::HideBanner(Callback onSuccessful) {
    Request(Kind::HideBanner, Const::CMD_HIDE_BANNER, std::move(onSuccessful));
}

void AdsManagerInfo::ClickYinsi(Callback onSuccessful) {
    Request(Kind::Privacy, Const::CMD_CLICK_YINSI, std::move(onSuccessful));
}

// Sets hasInit as well, so a later checkInit sends nothing.
void AdsManagerInfo::sendID() {
    Engine::Log::Info("调用sendID");
    Engine::Log::Info("==================================sendToNative 11111111111111111");
    hasInit = true;
    sendToNative({{"cmd", std::to_string(Const::NATIVE_CMD_SHOW_MORE)}});
}

void AdsManagerInfo::onClick() {
    Engine::Log::Info("调用方法");
    if (AdsManagerInfo* bridge = Instance) bridge->sendID();
}

// Sends the init message at most once. "exit" carries forceToExit as it stands at that moment, so
// the switches have to be applied before this call; a later change is not sent.
void AdsManagerInfo::checkInit() {
    Engine::Log::Info(std::string("==================================checkInit ") + (hasInit ? "True" : "False"));
    if (hasInit) return;
    hasInit = true;
    sendToNative({{"cmd", std::to_string(Const::NATIVE_CMD_INIT_AD)}, {"exit", switches.forceToExit ? "1" : "0"}});
}

// Goes by id, not by kind, so the owner of a replaced request cannot drop the newer one: if 5 has
// replaced 4, DropCallback(4) returns false and 5 keeps waiting.
bool AdsManagerInfo::DropCallback(RequestId id) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->second.id != id) continue;
        pending_.erase(it);
        // The erase has invalidated the iterator, so the loop must not go on.
        return true;
    }
    return false;
}

// False once the request has been answered, dropped or replaced by a newer one of its kind.
bool AdsManagerInfo::IsWaiting(RequestId id) const {
    for (const auto& [kind, p] : pending_)
        if (p.id == id) return true;
    return false;
}

// Does nothing when no request of this kind waits, so a repeated answer runs the callback only
// once.
void AdsManagerInfo::Release(Kind kind) {
    auto it = pending_.find(kind);
    if (it == pending_.end()) return;
    // Taken out first: the callback may make the next request.
    Callback callback = std::move(it->second.callback);
    pending_.erase(it);
    if (callback) callback();
}

// Leads to the same release as a video close message with the true flag. If both arrive for one
// request, the first runs the callback and the second finds nothing.
void AdsManagerInfo::ReceiveVideoReward() {
    Release(Kind::Video);
}

// Text that is not a flat JSON object of strings is refused with an error, so {"cmd": 3} is
// refused as well. A well-formed message without "cmd", or with one not handled here, is ignored
// silently.
void AdsManagerInfo::ReceiveJavaMessage(const std::string& mes) {
    auto refuse = [&] { Engine::Log::Error("======================ReceiveJavaMessage erro " + HostText::Prefix(mes)); };
    // The protocol's answers are a few bytes; a huge text is not read at all.
    if (mes.size() > maxMessageBytes) return refuse();
    // The false argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    const nlohmann::json j = nlohmann::json::parse(mes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return refuse();
    // Checking all values first lets the code below read them as strings without a type error
    // being thrown.
    for (const auto& [key, value] : j.items())
        if (!value.is_string()) return refuse();
    // Must come before the lookup: operator[] on a const json object may not be given a missing
    // key.
    if (!j.contains("cmd")) return;
    const std::string& cmd = j["cmd"].get_ref<const std::string&>();
    const std::string flag = j.contains(Const::FLAG) ? j[std::string(Const::FLAG)].get<std::string>() : std::string();
    if (cmd == std::to_string(Const::CMD_CLOSE_VIEDO)) {
        if (flag == Const::FLAG_TRUE) {
            Release(Kind::Video);
        } else if (flag == Const::FLAG_FALSE && pending_.count(Kind::Video)) {
            // The video was closed before its end: no reward, and whoever waits hears so.
            pending_.erase(Kind::Video);
            // The entry is already gone at this point, so a listener may ask for another video
            // without having its new request erased.
            GameEventManager::Instance().Notify(EventNames::OnReviveAdClosedEarly);
        }
    } else if (cmd == std::to_string(Const::CMD_CLOSE_INTERSTITIAL)) {
        if (flag == Const::FLAG_TRUE) Release(Kind::Interstitial);
    }
}

// Returns false when there is no address or a call is still under way; true means only that the
// call was started, not that it succeeded.
bool AdsManagerInfo::RequestServer() {
    if (server.url.empty() || request_) return false;
    Engine::Net::HttpsRequest r;
    r.url = server.url;
    r.form = {{"gameid", std::to_string(Const::GAME_ID)},
              {"platid", std::to_string(Const::PLAT_ID)},
              {"versionnumber", std::to_string(Const::VERSION_CODE)}};
    r.connectTimeoutMs = server.connectTimeoutMs;
    r.totalTimeoutMs = server.totalTimeoutMs;
    r.trustedCertificates = server.trustedCertificates;
    // Held weakly, since the answer may come when the bridge no longer exists.
    Engine::Weak<AdsManagerInfo> self(this);
    request_ = std::make_unique<Engine::Net::HttpsCall>(std::move(r), [self](const Engine::Net::HttpsAnswer& answer) {
        if (AdsManagerInfo* bridge = self.Get()) {
            // Makes the bridge's own scene the current one while the answer is handled.
            Engine::Scene::CurrentScope current(bridge->scene());
            bridge->OnServerAnswer(answer);
        }
    });
    return true;
}

// Success and failure both end in checkInit, so a server that cannot be reached does not keep the
// host from its init message; the switches then go out unchanged.
void AdsManagerInfo::OnServerAnswer(const Engine::Net::HttpsAnswer& answer) {
    std::string error;
    if (!answer.ok) {
        error = answer.error;
    } else {
        Engine::Log::Info("===================" + HostText::Prefix(answer.body));
        error = ApplySwitchState(answer.body);
    }
    if (!error.empty()) {
        Engine::Log::Warning("Switch-state request failed: " + error +
                             (answer.body.empty() ? std::string() : "; answer: " + HostText::Prefix(answer.body)));
    }
    // The worker has posted its answer and is ending: joining it here is short.
    request_.reset();
    // Comes after ApplySwitchState because the init message reads forceToExit.
    checkInit();
}

// Returns an empty text on success and the reason otherwise. The whole answer is checked before
// any switch changes, so a bad entry leaves them all as they were. For example, {"status": 1,
// "data": {"1011": {"status": "1"}}} turns on adShow and forceToExit and leaves the other two.
std::string AdsManagerInfo::ApplySwitchState(std::string_view body) {
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded()) return "the answer is not JSON";
    if (!j.is_object()) return "the answer is not a JSON object";
    if (j.contains("status") && !IsStatusType(j["status"])) return "\"status\" is neither a number nor a text";
    if (j.contains("data")) {
        const nlohmann::json& data = j["data"];
        if (!data.is_object()) return "\"data\" is not an object";
        for (const auto& [id, entry] : data.items()) {
            if (!entry.is_object()) return "\"data\"/\"" + HostText::Prefix(id, 32) + "\" is not an object";
            if (entry.contains("status") && !IsStatusType(entry["status"]))
                return "\"data\"/\"" + HostText::Prefix(id, 32) + "\"/\"status\" is neither a number nor a text";
        }
    }
    if (!j.contains("status") || !IsOne(j["status"])) return {};  // switches stay as they are
    FeatureSwitches next = switches;
    next.adShow = true;
    if (j.contains("data")) {
        const nlohmann::json& data = j["data"];
        // An id missing from the data keeps its switch, while an entry without a status turns it
        // off.
        auto read = [&](const char* id, bool& target) {
            if (!data.contains(id)) return;
            const nlohmann::json& entry = data[id];
            target = entry.contains("status") && IsOne(entry["status"]);
        };
        read("1002", next.permanent_banner);
        read("1011", next.forceToExit);
        read("1014", next.autoVedio);
    }
    switches = next;
    return {};
}
