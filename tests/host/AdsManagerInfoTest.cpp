/*
 * Checks the bridge that swaps small JSON texts with the host: commands go out, and answers come
 * back through the host's listener to release stored callbacks. A test builds a fresh BridgeWorld,
 * asks for a video or an interstitial, feeds answers in and reads the counters and the event log.
 * An answer is only queued when the host gives it, so a frame has to run before its effect can be
 * seen. Switch states take another way in, a direct call that returns an error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/NullPlatform.h"
#include "host/AdsManagerInfo.h"
#include "support/Recorders.h"

namespace TorvellaTest {
namespace {

// The bridge alone in a scene on the null platform, whose host records what it is sent
// and answers only when the test answers through it.
struct BridgeWorld {
    Engine::NullPlatform platform;
    Engine::Scene scene;
    // Members are built in the order they are declared, so the scene exists before it is made
    // current and is still there when the scope ends.
    Engine::Scene::CurrentScope current{scene};
    AdsManagerInfo* bridge = nullptr;
    EventLog* log = nullptr;
    int videos = 0, interstitials = 0;

    BridgeWorld() {
        platform.Attach(scene);
        bridge = scene.CreateObject("AdsManagerInfo")->AddComponent<AdsManagerInfo>();
        log = scene.CreateObject("Log")->AddComponent<EventLog>();
        log->Listen({"OnReviveAdClosedEarly"});
        scene.Frame(1.0 / 60.0);
    }
    // As the host does it: from the listener, then the next frame hands it over.
    void Answer(const std::string& text) {
        // A failed ASSERT leaves only this helper, not the calling test, so the test's own
        // expectations still run after it.
        ASSERT_TRUE(platform.nullHost().Answer(text));
        scene.Frame(1.0 / 60.0);
    }
    AdsManagerInfo::RequestId Video() {
        // The callback holds a pointer to this world, so the world must stay where it is while a
        // request waits.
        return bridge->PlayAdsVideo([this] { ++videos; });
    }
    AdsManagerInfo::RequestId Interstitial() {
        return bridge->AddInsertScreenAds([this] { ++interstitials; });
    }
};

TEST(AdsManagerInfo, CommandsGoOutAsCompactJsonTexts) {
    BridgeWorld w;
    w.bridge->PlayAdsVideo({});
    w.bridge->AddInsertScreenAds({});
    w.bridge->ShowBanner({});
    w.bridge->HideBanner({});
    w.bridge->ClickYinsi({});
    w.bridge->sendID();
    // Opens the way for the first checkInit; the second call must then send nothing, so eight
    // calls leave seven texts.
    w.bridge->hasInit = false;
    // Set before checkInit, whose text is expected to carry "exit":"1".
    w.bridge->switches.forceToExit = true;
    w.bridge->checkInit();
    w.bridge->checkInit();  // once initialised, never again
    // Compares whole texts in the order sent, so an extra command, a changed order or a space in
    // the JSON fails.
    EXPECT_EQ(w.platform.nullHost().Sent(),
              (std::vector<std::string>{R"({"cmd":"6"})", R"({"cmd":"7"})", R"({"cmd":"10"})", R"({"cmd":"11"})",
                                        R"({"cmd":"20"})", R"({"cmd":"5"})", R"({"cmd":"2","exit":"1"})"}));
}

// What each answer releases. A close answer releases only the callback of its own kind;
// a video closed with flag "0" grants nothing and is reported as closed early.
TEST(AdsManagerInfo, AnswersReleaseOnlyTheCallbackOfTheirKind) {
    struct Case {
        const char* name;
        bool video, interstitial;  // what was asked for, video first
        std::vector<std::string> answers;
        // How often each callback must have run and how many early closes must have been reported
        // after the last answer.
        int videos, interstitials, closedEarly;
    };
    // Flag "0" differs by kind: it uses up a video's callback, so a later flag "1" pays nothing,
    // but leaves an interstitial's waiting. With both asked for, code "9" releases the
    // interstitial and code "8" the video, which gives 1, 1, 0.
    const std::vector<Case> cases = {
        {"a watched video pays once", true, false, {R"({"cmd":"8","flag":"1"})", R"({"cmd":"8","flag":"1"})"}, 1, 0, 0},
        {"a video closed early pays nothing, even after",
         true,
         false,
         {R"({"cmd":"8","flag":"0"})", R"({"cmd":"8","flag":"1"})"},
         0,
         0,
         1},
        {"an interstitial's close is not the video's", true, false, {R"({"cmd":"9","flag":"1"})"}, 0, 0, 0},
        {"an interstitial asked during a video keeps the video's reward",
         true,
         true,
         {R"({"cmd":"9","flag":"1"})", R"({"cmd":"8","flag":"1"})"},
         1,
         1,
         0},
        {"an interstitial closed with flag 0 keeps its callback",
         false,
         true,
         {R"({"cmd":"9","flag":"0"})", R"({"cmd":"9","flag":"1"})"},
         0,
         1,
         0},
        {"an unknown code does nothing", true, true, {R"({"cmd":"42","flag":"1"})"}, 0, 0, 0},
        {"no flag does nothing", true, false, {R"({"cmd":"8"})"}, 0, 0, 0},
        {"no command does nothing", true, false, {R"({"flag":"1"})"}, 0, 0, 0},
        {"a closed-early report with no video asked for says nothing",
         false,
         false,
         {R"({"cmd":"8","flag":"0"})"},
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeWorld w;
        // The video is asked for first, so that the interstitial request arrives while a video
        // callback is already waiting.
        if (c.video) w.Video();
        if (c.interstitial) w.Interstitial();
        for (const std::string& a : c.answers) w.Answer(a);
        EXPECT_EQ(w.videos, c.videos);
        EXPECT_EQ(w.interstitials, c.interstitials);
        EXPECT_EQ(w.log->Count("OnReviveAdClosedEarly"), c.closedEarly);
    }
}

// Whatever the host sends, the bridge logs one short line, keeps the callbacks it has
// and throws nothing.
TEST(AdsManagerInfo, AnswersThatAreNotAnObjectOfTextsAreLoggedAndIgnored) {
    // The 1 MiB text is well-formed JSON with a good command and flag, so only its size can get it
    // refused. The brackets are balanced too; they show that deep nesting does not exhaust the
    // stack.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "cmd=8&flag=1"},
        {"not an object", R"(["8","1"])"},
        {"numbers for texts", R"({"cmd":8,"flag":1})"},
        {"a nested value", R"({"cmd":"8","flag":{"v":"1"}})"},
        {"1 MiB", R"({"cmd":"8","flag":"1","pad":")" + std::string(1 << 20, 'x') + "\"}"},
        {"100,000 nested brackets", std::string(100000, '[') + std::string(100000, ']')},
        {"a lone quote", "\""},
        {"empty", ""},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        BridgeWorld w;
        w.Video();
        // Starts after the request, so the lines it holds come from handling the answer.
        Engine::LogCapture capture;
        EXPECT_NO_THROW(w.Answer(text));
        EXPECT_EQ(w.videos, 0);
        bool logged = false;
        for (const auto& line : capture.Lines()) {
            // Only lines that begin with this prefix count; other log lines are passed over.
            if (line.text.find("======================ReceiveJavaMessage erro ") != 0) continue;
            logged = true;
            EXPECT_LT(line.text.size(), 300u);  // a prefix, never the whole text
        }
        EXPECT_TRUE(logged);
        w.Answer(R"({"cmd":"8","flag":"1"})");
        EXPECT_EQ(w.videos, 1);  // the request still waits for its real answer
    }
}

TEST(AdsManagerInfo, ADroppedRequestAndAGoneBridgeReleaseNothing) {
    BridgeWorld w;
    const auto id = w.Video();
    EXPECT_TRUE(w.bridge->IsWaiting(id));
    EXPECT_TRUE(w.bridge->DropCallback(id));
    // The first drop emptied the slot, so the same id has nothing left to drop.
    EXPECT_FALSE(w.bridge->DropCallback(id));
    w.Answer(R"({"cmd":"8","flag":"1"})");
    EXPECT_EQ(w.videos, 0);

    // A newer request is not dropped by an older id.
    const auto newer = w.Video();
    EXPECT_FALSE(w.bridge->DropCallback(id));
    // Releases the waiting callback directly, with no text from the host.
    w.bridge->ReceiveVideoReward();
    EXPECT_EQ(w.videos, 1);
    EXPECT_FALSE(w.bridge->IsWaiting(newer));

    // An answer still queued when the bridge goes never reaches it.
    w.Video();
    // Goes to the host itself rather than through w.Answer, which would run a frame and deliver
    // the text while the bridge still lives.
    ASSERT_TRUE(w.platform.nullHost().Answer(R"({"cmd":"8","flag":"1"})"));
    // The bridge goes with its object, so w.bridge must not be used from here on.
    w.scene.Destroy(&w.bridge->gameObject());
    w.scene.Frame(1.0 / 60.0);
    w.scene.Frame(1.0 / 60.0);
    EXPECT_EQ(w.videos, 1);
    EXPECT_FALSE(w.platform.nullHost().Answer(R"({"cmd":"8","flag":"1"})"));  // nobody listens any more
}

// The switch-state answer: checked whole, then applied whole.
TEST(AdsManagerInfo, SwitchStateAnswersChangeTheSwitchesTogetherOrNotAtAll) {
    struct Case {
        const char* name;
        std::string body;
        // True when the body is accepted, which ApplySwitchState shows by returning an empty
        // error; a body may be accepted and still change nothing.
        bool usable;
        bool adShow, permanentBanner, forceToExit, autoVedio;
    };
    // In the example, the outer status 1 sets adShow, entry "1002" turns permanent_banner on, and
    // "1011" with status 0 clears forceToExit, which the test had set. In the row with one bad
    // entry, the good "1002" must not take effect either.
    const std::vector<Case> cases = {
        {"the example", R"({"status":1,"data":{"1002":{"status":1},"1011":{"status":0}}})", true, true, true, false,
         false},
        {"status 1 without data sets only adShow", R"({"status":1})", true, true, false, true, false},
        {"status as a text", R"({"status":"1","data":{"1014":{"status":"1"}}})", true, true, false, true, true},
        {"status 0 changes nothing", R"({"status":0,"data":{"1002":{"status":1}}})", true, false, false, true, false},
        {"no status changes nothing", R"({"data":{"1002":{"status":1}}})", true, false, false, true, false},
        {"an entry that is not an object", R"({"status":1,"data":{"1002":"on"}})", false, false, false, true, false},
        {"one bad entry spoils the others", R"({"status":1,"data":{"1002":{"status":1},"1011":{"status":[1]}}})", false,
         false, false, true, false},
        {"status of the wrong type", R"({"status":true})", false, false, false, true, false},
        {"data of the wrong type", R"({"status":1,"data":[1]})", false, false, false, true, false},
        {"not an object", R"([1,2])", false, false, false, true, false},
        {"not JSON", "<html>down</html>", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeWorld w;
        w.bridge->switches.forceToExit = true;  // so a clear shows
        const std::string error = w.bridge->ApplySwitchState(c.body);
        EXPECT_EQ(error.empty(), c.usable) << error;
        EXPECT_EQ(w.bridge->switches.adShow, c.adShow);
        EXPECT_EQ(w.bridge->switches.permanent_banner, c.permanentBanner);
        EXPECT_EQ(w.bridge->switches.forceToExit, c.forceToExit);
        EXPECT_EQ(w.bridge->switches.autoVedio, c.autoVedio);
    }
}

}  // namespace
}  // namespace TorvellaTest
