#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Engine::Net {

// One form post to a web service. Only https addresses are accepted; the peer's
// certificate and its host name are always verified, redirects are not followed (a 3xx
// answer is an error), and the answer is capped in size and in time.
struct HttpsRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> form;  // sent url-encoded, in order
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    size_t maxAnswerBytes = 64 * 1024;
    // Certificates to trust instead of the system's (a test's own); empty: the system's.
    std::string trustedCertificates;
};

struct HttpsAnswer {
    bool ok = false;  // the post went through and the status is 2xx
    long status = 0;  // the HTTP status, 0 when none arrived
    std::string body;
    std::string error;  // why not ok; empty when ok
};

// Posts on the calling thread and waits for the answer (call it from a worker). `cancel`,
// when given and set, aborts the transfer within about a second.
HttpsAnswer PostForm(const HttpsRequest& request, const std::atomic<bool>* cancel = nullptr);

// A post on a worker thread of its own, whose answer is handed to `onMainThread` through
// the main-thread queue. Destroying the call cancels the transfer, waits for the worker
// and drops an answer that has not been delivered yet, so an answer never reaches an
// owner that is gone.
class HttpsCall {
public:
    HttpsCall(HttpsRequest request, std::function<void(const HttpsAnswer&)> onMainThread);
    ~HttpsCall();
    HttpsCall(const HttpsCall&) = delete;
    HttpsCall& operator=(const HttpsCall&) = delete;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace Engine::Net
