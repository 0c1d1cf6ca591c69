/*
 * Sends a form by HTTPS POST and returns the answer or an error text. PostForm does the whole
 * exchange and blocks its caller, while libcurl calls back into OnData and OnProgress with the
 * Transfer on PostForm's stack. HttpsCall runs PostForm on its own thread and posts the answer to
 * the main thread's queue. Destroying the HttpsCall cancels the transfer and drops an answer that
 * is still queued.
 */
#include "engine/net/Https.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/core/MainThreadQueue.h"

namespace Engine::Net {

namespace {

// Several workers may get here at once; call_once lets one initialize libcurl while the others
// wait for it.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsHttps(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

struct Transfer {
    std::string body;
    size_t limit = 0;
    bool overflow = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The limit itself is still allowed: with 90 bytes held and a limit of 100, a chunk of 10 is
    // kept and one of 11 stops the transfer. The flag lets PostForm tell this from other write
    // errors.
    if (t->body.size() + n > t->limit) {
        t->overflow = true;
        return 0;  // stops the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

// A nonzero result makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which PostForm reports as
// "cancelled".
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}

// Escapes keys and values separately, so only the separators added here stay bare: key "a" with
// value "x&y" gives "a=x%26y".
std::string Encode(CURL* curl, const std::vector<std::pair<std::string, std::string>>& form) {
    std::string out;
    for (const auto& [key, value] : form) {
        if (!out.empty()) out += '&';
        char* k = curl_easy_escape(curl, key.c_str(), static_cast<int>(key.size()));
        char* v = curl_easy_escape(curl, value.c_str(), static_cast<int>(value.size()));
        if (k) out += k;
        out += '=';
        if (v) out += v;
        curl_free(k);
        curl_free(v);
    }
    return out;
}

}  // namespace

HttpsAnswer PostForm(const HttpsRequest& request, const std::atomic<bool>* cancel) {
    HttpsAnswer answer;
    if (!IsHttps(request.url)) {
        answer.error = "only https addresses are requested";
        return answer;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer.error = "the HTTP client could not start";
        return answer;
    }
    Transfer transfer;
    transfer.limit = request.maxAnswerBytes;
    transfer.cancel = cancel;
    char errorText[CURL_ERROR_SIZE] = {0};
    // Must live until the transfer ends, because CURLOPT_POSTFIELDS keeps the pointer and does not
    // copy the data.
    const std::string fields = Encode(curl, request.form);

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // A redirect is not followed; it arrives as a plain 3xx answer and becomes an error below.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.trustedCertificates.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.trustedCertificates.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    // Requests run off the main thread: no signals (a timed-out name lookup would
    // otherwise raise one in the whole process).
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // At least 1 ms, because libcurl reads 0 as its default connect timeout here and as no time
    // limit at all for the total below.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max(1L, request.totalTimeoutMs));
    // Can refuse early when the server announces a size; OnData counts the bytes that really
    // arrive.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxAnswerBytes));
    // The loopback is never reached through a proxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, fields.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(fields.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl calls the progress function only with this off, and cancelling depends on it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_cleanup(curl);

    if (code != CURLE_OK) {
        if (transfer.overflow || code == CURLE_FILESIZE_EXCEEDED)
            answer.error = "the answer is larger than " + std::to_string(request.maxAnswerBytes) + " bytes";
        else if (code == CURLE_ABORTED_BY_CALLBACK)
            answer.error = "cancelled";
        else
            answer.error = std::string(curl_easy_strerror(code)) + (errorText[0] ? std::string(": ") + errorText : "");
        return answer;
    }
    // The body is handed over for error statuses too, so a caller can read it although ok stays
    // false.
    answer.body = std::move(transfer.body);
    if (answer.status >= 300 && answer.status < 400) {
        answer.error = "redirect refused (HTTP " + std::to_string(answer.status) + ")";
    } else if (answer.status < 200 || answer.status >= 300) {
        answer.error = "HTTP status " + std::to_string(answer.status);
    } else {
        answer.ok = true;
    }
    return answer;
}

// State held jointly by the HttpsCall and its worker, so the worker can still read the flags
// whatever happens to the handle.
struct HttpsCall::Shared {
    std::atomic<bool> cancel{false};
    std::atomic<bool> alive{true};
    std::function<void(const HttpsAnswer&)> onMainThread;
};

HttpsCall::HttpsCall(HttpsRequest request, std::function<void(const HttpsAnswer&)> onMainThread)
    : shared_(std::make_shared<Shared>()) {
    shared_->onMainThread = std::move(onMainThread);
    std::weak_ptr<Shared> weak = shared_;
    std::shared_ptr<Shared> shared = shared_;
    worker_ = std::thread([request = std::move(request), shared, weak] {
        HttpsAnswer answer = PostForm(request, &shared->cancel);
        if (shared->cancel) return;
        // The queued task holds only a weak pointer. If it runs after the HttpsCall is gone, the
        // lock fails or alive is false, and the callback is not called.
        MainThreadQueue::Main().Post([weak, answer = std::move(answer)] {
            auto live = weak.lock();
            if (live && live->alive && live->onMainThread) live->onMainThread(answer);
        });
    });
}

HttpsCall::~HttpsCall() {
    shared_->alive = false;
    shared_->cancel = true;
    // A std::thread destroyed while joinable ends the program. The join may wait until OnProgress
    // next sees the cancel flag, so that flag has to be set first.
    if (worker_.joinable()) worker_.join();
}

}  // namespace Engine::Net
