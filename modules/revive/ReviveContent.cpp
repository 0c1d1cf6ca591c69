#include "modules/revive/ReviveContent.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string_view>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/localization/Localization.h"
#include "engine/tween/AuthoredTween.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "framework/utility/ButtonClickSpamPrevention.h"
#include "modules/revive/ReviveManager.h"
#include "modules/revive/ReviveScreen.h"

namespace Zentrova::Module::Revive {

namespace {

using Engine::JsonReader;

void CheckKeys(const JsonReader& r, std::initializer_list<std::string_view> known) {
    if (!r.json().is_object()) r.FailHere("an object");
    for (const auto& [key, value] : r.json().items()) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || k == key;
        if (!ok) r.Fail(key, "a known key", "an unknown key");
    }
}

Engine::GameObject* Resolve(const JsonReader& r, std::string_view key, const std::string& path,
                            Engine::GameObject& root) {
    Engine::Transform* t = &root.transform();
    size_t start = 0;
    while (t && !path.empty()) {
        const size_t slash = path.find('/', start);
        t = t->Find(
            std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!t) r.Fail(key, "the path of an element of the screen", "\"" + path + "\", which is not there");
    return &t->gameObject();
}

template <class C>
C* ResolveComponent(const JsonReader& r, std::string_view key, Engine::GameObject& root, const char* what) {
    C* c = Resolve(r, key, r.String(key), root)->GetComponent<C>();
    if (!c) r.Fail(key, what, "an element without one");
    return c;
}

void ReadData(const JsonReader& r, ReviveData& d) {
    CheckKeys(
        r, {"OfferVideoForRevive", "ReviveTimer", "EnableHighscoreRevive", "MinimumHighscore", "PercentFromHighscore",
            "EnableChallengeRevive", "MinimumChallenge", "PercentFromXValueChallenge", "PercentFromZValueChallenge"});
    d.OfferVideoForRevive = r.Bool("OfferVideoForRevive", d.OfferVideoForRevive);
    d.ReviveTimer = r.Float("ReviveTimer", d.ReviveTimer);
    if (!(d.ReviveTimer > 0.0f) || d.ReviveTimer > 600.0f)
        r.Fail("ReviveTimer", "seconds above 0 and at most 600", std::to_string(d.ReviveTimer));
    d.EnableHighscoreRevive = r.Bool("EnableHighscoreRevive", d.EnableHighscoreRevive);
    d.MinimumHighscore = r.Int("MinimumHighscore", d.MinimumHighscore);
    d.PercentFromHighscore = r.Float("PercentFromHighscore", d.PercentFromHighscore);
    d.EnableChallengeRevive = r.Bool("EnableChallengeRevive", d.EnableChallengeRevive);
    d.MinimumChallenge = r.Int("MinimumChallenge", d.MinimumChallenge);
    d.PercentFromXValueChallenge = r.Float("PercentFromXValueChallenge", d.PercentFromXValueChallenge);
    d.PercentFromZValueChallenge = r.Float("PercentFromZValueChallenge", d.PercentFromZValueChallenge);
}

void ReadManager(const JsonReader& r, ReviveManager& m) {
    CheckKeys(r, {"enableAdButton", "LoggingEnabled", "CanReviveOverride"});
    m.enableAdButton = r.Bool("enableAdButton", m.enableAdButton);
    m.LoggingEnabled = r.Bool("LoggingEnabled", m.LoggingEnabled);
    const std::string o = r.String("CanReviveOverride", "No");
    if (o == "No")
        m.CanReviveOverride = ReviveOverride::No;
    else if (o == "YesVideo")
        m.CanReviveOverride = ReviveOverride::YesVideo;
    else if (o == "YesCurrency")
        m.CanReviveOverride = ReviveOverride::YesCurrency;
    else
        r.Fail("CanReviveOverride", "No, YesVideo or YesCurrency", "\"" + o + "\"");
}

void ReadFields(const JsonReader& f, ReviveScreen& s, Engine::GameObject& root) {
    CheckKeys(f, {"VideoButton", "VideoButtonFill", "YesButton", "YesButtonFill", "YesButtonPrice",
                  "countdownAnimation", "sendID", "StatusText", "StatusBarText", "StatusSlider", "nonResponsiveTime"});
    auto object = [&](const char* key, Engine::Weak<Engine::GameObject>& out) {
        if (f.Has(key)) out = Resolve(f, key, f.String(key), root);
    };
    object("VideoButton", s.VideoButton);
    object("YesButton", s.YesButton);
    object("countdownAnimation", s.countdownAnimation);
    if (f.Has("VideoButtonFill"))
        s.VideoButtonFill = ResolveComponent<Engine::Image>(f, "VideoButtonFill", root, "an image");
    if (f.Has("YesButtonFill")) s.YesButtonFill = ResolveComponent<Engine::Image>(f, "YesButtonFill", root, "an image");
    if (f.Has("YesButtonPrice")) s.YesButtonPrice = ResolveComponent<Engine::Text>(f, "YesButtonPrice", root, "a text");
    if (f.Has("sendID")) s.sendID = ResolveComponent<Engine::Button>(f, "sendID", root, "a button");
    if (f.Has("StatusText")) s.StatusText = ResolveComponent<Engine::Text>(f, "StatusText", root, "a text");
    if (f.Has("StatusBarText")) s.StatusBarText = ResolveComponent<Engine::Text>(f, "StatusBarText", root, "a text");
    if (f.Has("StatusSlider")) s.StatusSlider = ResolveComponent<Engine::Slider>(f, "StatusSlider", root, "a slider");
    s.nonResponsiveTime = f.Float("nonResponsiveTime", s.nonResponsiveTime);
    if (s.nonResponsiveTime < 0.0f)
        f.Fail("nonResponsiveTime", "seconds of at least 0", std::to_string(s.nonResponsiveTime));
}

std::function<void()> FindAction(const JsonReader& r, std::string_view key, const std::string& name,
                                 ReviveScreen& screen) {
    using Call = void (ReviveScreen::*)();
    static const std::map<std::string, Call, std::less<>> calls = {
        {"Video", &ReviveScreen::OnClickVideoButton},
        {"Pay", &ReviveScreen::OnClickAcceptRevive},
        {"Refuse", &ReviveScreen::OnClickRefuseRevive},
        {"SendID", &ReviveScreen::OnSendIDClick},
    };
    auto found = calls.find(name);
    if (found == calls.end()) r.Fail(key, "Video, Pay, Refuse or SendID", "\"" + name + "\"");
    Engine::Weak<ReviveScreen> weak(&screen);
    const Call call = found->second;
    return [weak, call] {
        if (ReviveScreen* s = weak.Get()) (s->*call)();
    };
}

// The screen file; everything is checked before the screen joins the scene.
ReviveScreen* BuildScreen(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file) {
    const nlohmann::json document = Engine::Content::Load(file);
    const JsonReader r(document, "content/" + file);
    CheckKeys(r, {"type", "content", "localization", "fields", "buttons", "tweens", "layout"});
    if (r.String("type") != "ReviveScreen") r.Fail("type", "ReviveScreen", "\"" + r.String("type") + "\"");
    if (r.Has("localization")) Engine::Localization::Main().LoadFile(r.String("localization"));
    Engine::GameObject* root = Engine::UiBuilder::Build(r.Child("layout"), scene, &canvas);
    try {
        Engine::GameObject* content = Resolve(r, "content", r.String("content"), *root);
        content->SetActive(false);
        auto* screen = root->AddComponent<ReviveScreen>();
        screen->menuScreen = content;
        screen->includedInBreadcrumbs = false;
        if (auto f = r.OptionalChild("fields")) ReadFields(*f, *screen, *root);
        if (Engine::GameObject* countdown = screen->countdownAnimation.Get()) countdown->SetActive(false);
        if (auto buttons = r.OptionalChild("buttons")) {
            for (const auto& [path, action] : buttons->Members()) {
                auto* button = Resolve(*buttons, path, path, *root)->GetComponent<Engine::Button>();
                if (!button) buttons->Fail(path, "the path of a button", "an element without one");
                button->onClick.Add(FindAction(*buttons, path, action.AsString(), *screen));
                button->gameObject().AddComponent<ButtonClickSpamPrevention>();
            }
        }
        if (r.Has("tweens")) {
            for (const JsonReader& t : r.Array("tweens")) {
                Engine::AuthoredTween tween = Engine::AuthoredTween::FromJson(t);
                // The tween lives on the element it moves, so a query on an element (the
                // countdown's) finds its own tweens.
                Engine::GameObject* target = Resolve(t, "target", tween.target, *root);
                tween.target.clear();
                target->AddComponent<Engine::TweenAnimation>(std::move(tween));
            }
        }
        return screen;
    } catch (...) {
        scene.Destroy(root);
        throw;
    }
}

}  // namespace

ReviveObjects BuildRevive(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file) {
    ReviveObjects made;
    Engine::GameObject* managerObject = nullptr;
    try {
        const nlohmann::json document = Engine::Content::Load(file);
        const JsonReader r(document, "content/" + file);
        CheckKeys(r, {"reviveData", "manager", "screen"});
        ReviveData data;
        if (auto d = r.OptionalChild("reviveData")) ReadData(*d, data);
        const std::string screenFile = r.String("screen");
        managerObject = scene.CreateObject("ReviveManager");
        managerObject->SetActive(false);
        auto* manager = managerObject->AddComponent<ReviveManager>();
        manager->reviveData = data;
        manager->reviveUIData.UITemplate = screenFile;
        if (auto m = r.OptionalChild("manager")) ReadManager(*m, *manager);
        ReviveScreen* screen = BuildScreen(scene, canvas, screenFile);
        manager->reviveUIInstance = &screen->gameObject();
        manager->reviveScreen = screen;
        managerObject->SetActive(true);
        made.manager = manager;
        made.screen = screen;
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string("Revive not built: ") + e.what());
        if (managerObject) scene.Destroy(managerObject);
        return {};
    }
    return made;
}

}  // namespace Zentrova::Module::Revive
