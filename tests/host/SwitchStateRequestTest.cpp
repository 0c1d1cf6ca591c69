/*
 * Tests the start-up request for the feature switches against a real local HTTPS server. The suite
 * writes out a Python script, makes a certificate for it and starts it once; the first part of
 * each request's path then chooses the answer. A small world activates the bridge and runs frames
 * until the request is settled, after which the tests look at the switches, the log and the
 * commands sent to the host. Where the tools for the server are missing, the tests that need it
 * are skipped, while the one without an address still runs.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/Https.h"
#include "engine/platform/NullPlatform.h"
#include "host/AdsManagerInfo.h"

namespace TorvellaTest {
namespace {

namespace fs = std::filesystem;

// The shell's "command -v" exits with 0 only when it finds the tool, and its output is thrown
// away.
bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The answers the server gives, by the first part of the path.
const char* kServer = R"PY(
import http.server, json, os, ssl, sys, threading, time

cert, key, log, portfile = sys.argv[1:5]
good = json.dumps({"status": 1, "data": {"1002": {"status": 1}, "1011": {"status": "1"}}})

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode()
        with open(log, "a") as f:
            f.write(self.path + " " + body + "\n")
        kind = self.path.strip("/").split("/")[0]
        if kind == "good":
            self.answer(200, good)
        elif kind == "error500":
            self.answer(500, "{\"status\":1}")
        elif kind == "notjson":
            self.answer(200, "<html>down for maintenance</html>")
        elif kind == "wrongtypes":
            self.answer(200, json.dumps({"status": 1, "data": {"1002": {"status": {"on": True}}}}))
        elif kind == "slow":
            time.sleep(3)
            self.answer(200, good)
        elif kind == "oversize":
            self.answer(200, json.dumps({"status": 1, "pad": "x" * 70000}))
        elif kind == "redirect":
            self.answer(302, "", [("Location", "https://localhost:%d/good/s/SwitchingState.aspx" % port)])
        else:
            self.answer(404, "")

# Never outlives the tests for long, even when they end without stopping it.
threading.Timer(300, lambda: os._exit(0)).start()
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
port = server.server_address[1]
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(portfile + ".tmp", "w") as f:
    f.write("%d %d\n" % (port, os.getpid()))
os.rename(portfile + ".tmp", portfile)
server.serve_forever()
)PY";

// A local HTTPS server with a certificate of its own for "localhost", which only these
// tests trust.
class SwitchStateRequest : public ::testing::Test {
protected:
    // Every early return leaves port_ at 0, which SetUp turns into a skip, so a machine without
    // the tools reports no failure.
    static void SetUpTestSuite() {
        if (!OnPath("python3") || !OnPath("openssl")) return;
        // The process id keeps test processes that run at the same time out of each other's
        // directory; whatever an earlier process with the same id left there is removed first.
        dir_ = fs::temp_directory_path() / ("torvella-https-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before Python opens it.
        std::ofstream(dir_ / "server.py") << kServer;
        const std::string make =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost "
            "-addext subjectAltName=DNS:localhost -keyout " +
            (dir_ / "key.pem").string() + " -out " + (dir_ / "cert.pem").string() + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        // The arguments follow the order the script unpacks them in: certificate, key, request
        // log, port file. The trailing "&" makes the shell return at once, so its exit status does
        // not tell whether the server came up.
        const std::string start = "python3 " + (dir_ / "server.py").string() + " " + (dir_ / "cert.pem").string() +
                                  " " + (dir_ / "key.pem").string() + " " + (dir_ / "requests.log").string() + " " +
                                  (dir_ / "port").string() + " >" + (dir_ / "server.out").string() + " 2>&1 &";
        if (std::system(start.c_str()) != 0) return;
        // Waits at most 200 * 25 ms = 5 s for the port file. The script writes it under another
        // name and renames it when done, so once it exists both numbers are in it; if it never
        // appears, the port stays 0.
        for (int i = 0; i < 200 && !fs::exists(dir_ / "port"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::ifstream in(dir_ / "port");
        in >> port_ >> pid_;
    }
    static void TearDownTestSuite() {
        // The script reports its own process id, as the shell that started it is long gone. The
        // check matters: kill with 0 would signal the whole process group of the tests.
        if (pid_ > 0) kill(pid_, SIGTERM);
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void SetUp() override {
        if (port_ <= 0) GTEST_SKIP() << "no local HTTPS server (python3 and openssl are needed)";
    }

    // The host is a parameter so that a test can reach the same server under a name its
    // certificate does not cover.
    static std::string Url(const std::string& host, const std::string& kind) {
        return "https://" + host + ":" + std::to_string(port_) + "/" + kind + "/s/SwitchingState.aspx";
    }
    // The server appends the path and the body to this file before it answers, so a request that
    // got its answer is already in it.
    static std::string Requests() {
        std::ifstream in(dir_ / "requests.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Static because one server serves the whole suite, while each test gets a fixture object of
    // its own.
    static inline fs::path dir_;
    static inline int port_ = 0;
    static inline int pid_ = 0;
};

struct RequestWorld {
    Engine::NullPlatform platform;
    Engine::Scene scene;
    Engine::Scene::CurrentScope current{scene};
    AdsManagerInfo* bridge = nullptr;

    // The bridge asks once at start-up; frames run until its answer has been handled.
    explicit RequestWorld(SwitchStateServer server) {
        platform.Attach(scene);
        Engine::GameObject* object = scene.CreateObject("AdsManagerInfo");
        // The object stays inactive until the server and hasInit are set. Otherwise the bridge
        // could start up with its defaults and never ask the address under test.
        object->SetActive(false);
        bridge = object->AddComponent<AdsManagerInfo>();
        bridge->server = std::move(server);
        bridge->hasInit = false;  // so checkInit shows it ran: it sends the ads initialisation
        object->SetActive(true);
        scene.Frame(1.0 / 60.0);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The answer is handled during a frame, so sleeping alone would never end the wait. The 20
        // s limit keeps a stuck request from hanging the run; the caller then sees it still in
        // flight.
        while (bridge->RequestInFlight() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            scene.Frame(1.0 / 60.0);
        }
    }
};

TEST_F(SwitchStateRequest, AnswersAreCheckedAndOnlyAGoodOneSetsTheSwitches) {
    struct Case {
        const char* name;
        std::string url;
        bool applied;
        const char* logged;  // a part of the warning when not applied
    };
    // Each address provokes one kind of failure. The slow answer comes after 3 s against a total
    // limit of 1 s, and the oversize one carries 70000 characters of padding against a limit of
    // 65536 bytes. The good answer gives one status as the number 1 and one as the text "1", so
    // both forms have to be accepted.
    const std::vector<Case> cases = {
        {"good", Url("localhost", "good"), true, ""},
        {"500", Url("localhost", "error500"), false, "HTTP status 500"},
        {"not JSON", Url("localhost", "notjson"), false, "not JSON"},
        {"wrong types", Url("localhost", "wrongtypes"), false, "neither a number nor a text"},
        {"slow", Url("localhost", "slow"), false, "Timeout"},
        {"oversize", Url("localhost", "oversize"), false, "larger than 65536 bytes"},
        {"wrong host name", Url("127.0.0.1", "wronghost"), false, "SSL"},
        {"redirect", Url("localhost", "redirect"), false, "redirect refused"},
        {"plain http", "http://localhost:" + std::to_string(port_) + "/plain/s/SwitchingState.aspx", false,
         "only https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::LogCapture capture;
        SwitchStateServer server;
        server.url = c.url;
        server.trustedCertificates = (dir_ / "cert.pem").string();
        server.connectTimeoutMs = 2000;
        server.totalTimeoutMs = 1000;
        RequestWorld w(server);
        ASSERT_FALSE(w.bridge->RequestInFlight());
        const FeatureSwitches& s = w.bridge->switches;
        // The three switches change together or not at all: a refused answer leaves them off.
        EXPECT_EQ(s.adShow, c.applied);
        EXPECT_EQ(s.permanent_banner, c.applied);
        EXPECT_EQ(s.forceToExit, c.applied);
        EXPECT_FALSE(s.autoVedio);
        // The ads initialisation runs either way, with the switch as it now is.
        EXPECT_EQ(w.platform.nullHost().Sent(),
                  std::vector<std::string>{c.applied ? R"({"cmd":"2","exit":"1"})" : R"({"cmd":"2","exit":"0"})"});
        if (!c.applied) {
            EXPECT_TRUE(capture.Contains("Switch-state request failed: ")) << c.name;
            EXPECT_TRUE(capture.Contains(c.logged)) << c.name;
        }
        for (const auto& line : capture.Lines()) EXPECT_LT(line.text.size(), 600u);  // bodies only as a prefix
    }
    // The form as the server saw it; the plain http address and the wrong host never reached it.
    const std::string requests = Requests();
    EXPECT_NE(requests.find("/good/s/SwitchingState.aspx gameid=1024&platid=1117&versionnumber=1100"),
              std::string::npos)
        << requests;
    // The server logs a request before it looks at the path, so even the unknown "wronghost" would
    // be listed had it got through.
    EXPECT_EQ(requests.find("/plain/"), std::string::npos);
    EXPECT_EQ(requests.find("/wronghost/"), std::string::npos);
}

// A call that is still on its way when its owner goes: it is cancelled, the worker is
// waited for, and nothing is delivered.
TEST_F(SwitchStateRequest, ACallDestroyedInFlightDeliversNothing) {
    Engine::Net::HttpsRequest r;
    r.url = Url("localhost", "slow");
    r.trustedCertificates = (dir_ / "cert.pem").string();
    bool delivered = false;
    const auto started = std::chrono::steady_clock::now();
    {
        Engine::Net::HttpsCall call(r, [&](const Engine::Net::HttpsAnswer&) { delivered = true; });
        // Gives the worker time to get under way, so that the call is destroyed in the middle of
        // the server's 3 s pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));  // did not wait it out
    Engine::Scene scene;
    // A frame handles what was queued for the main thread, so an answer posted in spite of the
    // cancelling would be delivered here.
    scene.Frame(1.0 / 60.0);
    EXPECT_FALSE(delivered);
}

TEST(SwitchStateOff, NoAddressNoRequest) {
    Engine::LogCapture capture;
    RequestWorld w(SwitchStateServer{});
    // With no address the ads initialisation is not sent either, unlike after a failed request,
    // which still sends it.
    EXPECT_FALSE(w.bridge->RequestServer());
    EXPECT_TRUE(w.platform.nullHost().Sent().empty());
    EXPECT_TRUE(capture.Contains("Switch-state request off: no endpoint configured"));
}

}  // namespace
}  // namespace TorvellaTest
