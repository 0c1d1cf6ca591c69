#include "game/ui/Menus.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/localization/Localization.h"
#include "engine/render/TextMesh.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBuilder.h"
#include "framework/animation/AnimationContent.h"
#include "framework/animation/ZentrovaAnimationHandler.h"
#include "framework/animation/ZentrovaAnimator.h"
#include "framework/menu/MenuFront.h"
#include "framework/menu/MenuHighScore.h"
#include "framework/menu/MenuScreenManager.h"
#include "framework/menu/MenuSettings.h"
#include "framework/utility/ButtonClickSpamPrevention.h"
#include "framework/utility/FPS.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/ui/BackButton.h"
#include "game/ui/BtnCN.h"
#include "game/ui/GameScreens.h"
#include "game/ui/Lang.h"
#include "game/ui/LevelSelectMenu.h"
#include "game/ui/MainMenu.h"
#include "game/ui/Overlays.h"
#include "game/ui/SwitchLook.h"
#include "game/ui/TCN.h"

namespace Zentrova::Torvella::UI {

namespace {

using Engine::JsonReader;
using Framework::AnimationContent;
using Framework::ZentrovaAnimation;
using Framework::ZentrovaAnimator;
using namespace Framework::Menu;
using Gameplay::GameManager;

void CheckKeys(const JsonReader& r, std::initializer_list<std::string_view> known) {
    if (!r.json().is_object()) r.FailHere("an object");
    for (const auto& [key, value] : r.json().items()) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || k == key;
        if (!ok) r.Fail(key, "a known key", "an unknown key");
    }
}

// "Content/Card/Value" below `root`; fails naming the path when it is not there.
Engine::GameObject* Resolve(const JsonReader& r, std::string_view key, const std::string& path,
                            Engine::GameObject& root) {
    Engine::Transform* t = &root.transform();
    size_t start = 0;
    while (t && !path.empty()) {
        const size_t slash = path.find('/', start);
        const std::string_view part =
            std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        t = t->Find(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!t) r.Fail(key, "the path of an element of the screen", "\"" + path + "\", which is not there");
    return &t->gameObject();
}

template <class C>
C* ResolveComponent(const JsonReader& r, std::string_view key, Engine::GameObject& root, const char* what) {
    Engine::GameObject* o = Resolve(r, key, r.String(key), root);
    C* c = o->GetComponent<C>();
    if (!c) r.Fail(key, what, "an element without one");
    return c;
}

// The actions buttons can be wired to, by name: the screens object's actions.
std::function<void()> FindAction(const JsonReader& r, std::string_view key, const std::string& name,
                                 GameScreens* screens) {
    std::optional<std::function<void()>> call = screens->Action(name);
    if (!call) r.Fail(key, GameScreens::ActionNames(), "\"" + name + "\"");
    return std::move(*call);
}

std::vector<Engine::Weak<ZentrovaAnimation>> AnimationList(const JsonReader& r, std::string_view key,
                                                           Engine::GameObject& root) {
    std::vector<Engine::Weak<ZentrovaAnimation>> out;
    if (!r.Has(key)) return out;
    for (const JsonReader& p : r.Array(key)) {
        Engine::GameObject* o = Resolve(p, "", p.AsString(), root);
        auto* a = o->GetComponent<ZentrovaAnimation>();
        if (!a) p.FailHere("an element with an animation");
        out.emplace_back(a);
    }
    return out;
}

void ReadFront(const JsonReader& f, MenuFront& s, Engine::GameObject& root) {
    CheckKeys(f, {"ScoreName", "ScoreBestName", "scoreCurrent", "scoreBest"});
    s.ScoreName = f.String("ScoreName", s.ScoreName);
    s.ScoreBestName = f.String("ScoreBestName", s.ScoreBestName);
    if (f.Has("scoreCurrent")) s.scoreCurrent = ResolveComponent<Engine::Text>(f, "scoreCurrent", root, "a text");
    if (f.Has("scoreBest")) s.scoreBest = ResolveComponent<Engine::Text>(f, "scoreBest", root, "a text");
}

void ReadHighScore(const JsonReader& f, MenuHighScore& s, Engine::GameObject& root) {
    CheckKeys(f, {"highScoreValueText", "highScoreText", "newHighScoreTerm", "delayShareBox", "bestScoreStatName"});
    if (f.Has("highScoreValueText"))
        s.highScoreValueText = ResolveComponent<Engine::Text>(f, "highScoreValueText", root, "a text");
    if (f.Has("highScoreText")) s.highScoreText = ResolveComponent<Engine::Text>(f, "highScoreText", root, "a text");
    s.newHighScoreTerm = f.String("newHighScoreTerm", s.newHighScoreTerm);
    s.delayShareBox = f.Float("delayShareBox", s.delayShareBox);
    s.bestScoreStatName = f.String("bestScoreStatName", s.bestScoreStatName);
}

void ReadSettings(const JsonReader& f, MenuSettings& s, Engine::GameObject& root) {
    CheckKeys(f, {"SFX_toggle", "Music_toggle", "TwitterURL", "TwitterPage", "FacebookURL", "FacebookPage",
                  "sfxGroupName", "musicGroupName", "storedSwitches"});
    if (f.Has("SFX_toggle")) s.SFX_toggle = ResolveComponent<Engine::Toggle>(f, "SFX_toggle", root, "a toggle");
    if (f.Has("Music_toggle")) s.Music_toggle = ResolveComponent<Engine::Toggle>(f, "Music_toggle", root, "a toggle");
    s.TwitterURL = f.String("TwitterURL", "");
    s.TwitterPage = f.String("TwitterPage", "");
    s.FacebookURL = f.String("FacebookURL", "");
    s.FacebookPage = f.String("FacebookPage", "");
    s.sfxGroupName = f.String("sfxGroupName", s.sfxGroupName);
    s.musicGroupName = f.String("musicGroupName", s.musicGroupName);
    // Switch path -> settings key.
    if (auto stored = f.OptionalChild("storedSwitches")) {
        for (const auto& [path, key] : stored->Members()) {
            auto* toggle = Resolve(*stored, path, path, root)->GetComponent<Engine::Toggle>();
            if (!toggle) stored->Fail(path, "the path of a toggle", "an element without one");
            const std::string k = key.AsString();
            if (k.empty()) stored->Fail(path, "a settings key", "\"\"");
            s.storedSwitches.push_back({toggle, k});
        }
    }
}

// One screen file. Everything is read and checked before the screen joins the scene;
// a bad file leaves nothing behind.
MenuScreenBase* BuildScreen(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file,
                            const AnimationContent::CurveSet& curves, GameScreens* links, MenuObjects& made) {
    const nlohmann::json document = Engine::Content::Load(file);
    const JsonReader r(document, "content/" + file);
    CheckKeys(r, {"type", "content", "inAnimations", "inAnimationName", "outAnimations", "outAnimationName",
                  "hasDifferentMoveOut", "removeDelays", "includedInBreadcrumbs", "fields", "animations", "buttons",
                  "labels", "words", "switches", "onOpened", "layout"});
    const std::string type = r.String("type");
    if (type != "MenuFront" && type != "MenuHighScore" && type != "MenuSettings")
        r.Fail("type", "MenuFront, MenuHighScore or MenuSettings", "\"" + type + "\"");

    Engine::GameObject* root = Engine::UiBuilder::Build(r.Child("layout"), scene, &canvas);
    try {
        Engine::GameObject* content = Resolve(r, "content", r.String("content"), *root);
        // Hidden before any animator joins it: an animator works out its ends when its
        // object is first shown, and that must be the content's resting layout.
        content->SetActive(false);

        std::map<std::string, ZentrovaAnimator*, std::less<>> byId;
        std::vector<std::pair<ZentrovaAnimator*, JsonReader>> chains;
        if (r.Has("animations")) {
            for (const JsonReader& a : r.Array("animations")) {
                CheckKeys(a, {"path", "id", "entry", "startAnimations", "finishAnimations"});
                Engine::GameObject* target = Resolve(a, "path", a.String("path"), *root);
                const std::string id = a.String("id");
                if (byId.count(id)) a.Fail("id", "an id not used before in this screen", "\"" + id + "\"");
                auto entry = AnimationContent::ReadEntry(a.Child("entry"), curves, target);
                auto* animator = target->AddComponent<ZentrovaAnimator>(entry, id);
                byId[id] = animator;
                chains.emplace_back(animator, a);
            }
        }
        auto lookup = [&](const JsonReader& where) {
            auto found = byId.find(where.AsString());
            if (found == byId.end()) where.FailHere("the id of an animation of this screen");
            return found->second;
        };
        for (auto& [animator, a] : chains) {
            if (a.Has("startAnimations"))
                for (const JsonReader& id : a.Array("startAnimations"))
                    animator->animationWrapper->StartAnimations.emplace_back(lookup(id));
            if (a.Has("finishAnimations"))
                for (const JsonReader& id : a.Array("finishAnimations"))
                    animator->animationWrapper->FinishAnimations.emplace_back(lookup(id));
        }

        MenuScreenBase* screen = nullptr;
        const std::optional<JsonReader> fields = r.OptionalChild("fields");
        static const nlohmann::json kNoFields = nlohmann::json::object();
        const JsonReader noFields(kNoFields, r.file(), "/fields");
        if (type == "MenuFront") {
            auto* s = root->AddComponent<MenuFront>();
            ReadFront(fields ? *fields : noFields, *s, *root);
            made.front = s;
            screen = s;
        } else if (type == "MenuHighScore") {
            auto* s = root->AddComponent<MenuHighScore>();
            ReadHighScore(fields ? *fields : noFields, *s, *root);
            made.highScore = s;
            screen = s;
        } else {
            auto* s = root->AddComponent<MenuSettings>();
            ReadSettings(fields ? *fields : noFields, *s, *root);
            made.settings = s;
            screen = s;
        }
        screen->menuScreen = content;
        screen->inAnimations = AnimationList(r, "inAnimations", *root);
        screen->outAnimations = AnimationList(r, "outAnimations", *root);
        screen->inAnimationName = r.String("inAnimationName", "");
        screen->outAnimationName = r.String("outAnimationName", "");
        screen->hasDifferentMoveOut = r.Bool("hasDifferentMoveOut", false);
        screen->removeDelays = r.Bool("removeDelays", false);
        screen->includedInBreadcrumbs = r.Bool("includedInBreadcrumbs", true);

        if (r.Has("onOpened")) {
            std::vector<Engine::Weak<ZentrovaAnimator>> played;
            for (const JsonReader& id : r.Array("onOpened")) played.emplace_back(lookup(id));
            screen->menuOpened.Add([played] {
                for (const auto& a : played)
                    if (ZentrovaAnimator* animator = a.Get()) animator->DoAnimate();
            });
        }
        if (auto buttons = r.OptionalChild("buttons")) {
            for (const auto& [path, action] : buttons->Members()) {
                auto* button = Resolve(*buttons, path, path, *root)->GetComponent<Engine::Button>();
                if (!button) buttons->Fail(path, "the path of a button", "an element without one");
                button->onClick.Add(FindAction(*buttons, path, action.AsString(), links));
                button->gameObject().AddComponent<ButtonClickSpamPrevention>();
            }
        }
        if (auto labels = r.OptionalChild("labels")) {
            for (const auto& [path, kind] : labels->Members()) {
                Engine::GameObject* o = Resolve(*labels, path, path, *root);
                const std::string k = kind.AsString();
                if (k == "TCN") {
                    o->AddComponent<TCN>()->tile = o->GetComponent<Engine::Text>();
                } else {
                    labels->Fail(path, "TCN", "\"" + k + "\"");
                }
            }
        }
        if (r.Has("switches")) {
            for (const JsonReader& p : r.Array("switches")) {
                Engine::GameObject* o = Resolve(p, "", p.AsString(), *root);
                auto* toggle = o->GetComponent<Engine::Toggle>();
                Engine::Transform* knob = o->transform().Find("Knob");
                if (!toggle || !knob) p.FailHere("the path of a toggle with a \"Knob\" child");
                auto* look = o->AddComponent<SwitchLook>();
                look->knob = knob->gameObject().GetComponent<Engine::RectTransform>();
                look->travel = std::max(
                    0.0f, (o->GetComponent<Engine::RectTransform>()->sizeDelta().x - look->knob->sizeDelta().x) * 0.5f -
                              8.0f);
            }
        }
        if (auto words = r.OptionalChild("words")) {
            for (const auto& [path, key] : words->Members()) {
                auto* text = Resolve(*words, path, path, *root)->GetComponent<Engine::Text>();
                if (!text) words->Fail(path, "the path of a text", "an element without one");
                text->SetText(Lang::Instance().getWord(key.AsString()));
            }
        }
        return screen;
    } catch (...) {
        scene.Destroy(root);
        if (made.front && &made.front->gameObject() == root) made.front = nullptr;
        if (made.highScore && &made.highScore->gameObject() == root) made.highScore = nullptr;
        if (made.settings && &made.settings->gameObject() == root) made.settings = nullptr;
        throw;
    }
}

template <class T>
T* Ensure(Engine::Scene& scene, const char* name) {
    if (T::InstanceExists()) return T::Instance();
    return scene.CreateObject(name)->template AddComponent<T>();
}

}  // namespace

MenuObjects BuildMenusFrom(Engine::Scene& scene, const std::string& menusFile) {
    MenuObjects made;
    std::optional<JsonReader> menus;
    nlohmann::json document;
    try {
        document = Engine::Content::Load(menusFile);
        menus.emplace(document, "content/" + menusFile);
        CheckKeys(*menus, {"canvas", "curves", "localization", "overlays", "screens", "showFps"});
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string("Menus not built: ") + e.what());
        return made;
    }

    if (menus->Has("localization")) Engine::Localization::Main().LoadFile(menus->String("localization"));
    Ensure<Framework::ZentrovaAnimationHandler>(scene, "ZentrovaAnimationHandler");
    made.manager = Ensure<MenuScreenManager>(scene, "MenuScreenManager");
    Engine::EventSystem::Of(scene);

    AnimationContent::CurveSet curves;
    try {
        if (menus->Has("curves")) {
            const std::string file = menus->String("curves");
            curves = AnimationContent::ReadCurves(JsonReader(Engine::Content::Load(file), "content/" + file));
        }
        Engine::GameObject* canvasObject =
            menus->Has("canvas") ? Engine::UiBuilder::Build(menus->Child("canvas"), scene) : nullptr;
        made.canvas = canvasObject ? canvasObject->GetComponent<Engine::Canvas>() : nullptr;
        if (!made.canvas) menus->Fail("canvas", "an element with a canvas", "none");
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string("Menus not built: ") + e.what());
        return made;
    }

    GameScreens* links = made.manager->gameObject().AddComponent<GameScreens>();
    made.screens = links;
    made.manager->gameObject().AddComponent<BackButton>();
    // The game's own screens first: the framework's screens (settings, the new best) draw
    // over the main menu.
    std::vector<JsonReader> overlays;
    try {
        if (menus->Has("overlays")) overlays = menus->Array("overlays");
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string("Menus have no overlays: ") + e.what());
    }
    for (const JsonReader& entry : overlays) {
        try {
            BuildOverlay(scene, made.canvas->transform(), entry.AsString(), *links, made);
        } catch (const Engine::ContentError& e) {
            Engine::Log::Error(std::string("Menu screen not built: ") + e.what());
        }
    }
    std::vector<JsonReader> screens;
    try {
        screens = menus->Array("screens");
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string("Menus have no screens: ") + e.what());
    }
    for (const JsonReader& entry : screens) {
        try {
            BuildScreen(scene, made.canvas->transform(), entry.AsString(), curves, links, made);
        } catch (const Engine::ContentError& e) {
            Engine::Log::Error(std::string("Menu screen not built: ") + e.what());
        }
    }
    links->highScore = made.highScore;
    links->settings = made.settings;
    if (made.highScore) {
        // The game's "OnGameEnd" carries no scores: the run's records in the store say
        // them (an endless run writes its score and the best before the chain runs).
        made.highScore->readBest = [] {
            return std::optional<int>(Engine::Storage::Current().Settings().GetInt("PPHighScore", 0));
        };
        made.highScore->readRunScore = []() -> std::optional<int> {
            const GameManager* gm = GameManager::instance;
            if (!gm || gm->gameMode != Gameplay::GameMode::Standard) return std::nullopt;
            return Engine::Storage::Current().Settings().GetInt("PPScore", 0);
        };
    }
    // The run's own score (in the scene) is there only in runs: the main menu shows the
    // scores itself.
    if (Level::ChunksManager* chunks = Level::ChunksManager::instance; chunks && chunks->scoreCounter) {
        Engine::GameObject* score = &chunks->scoreCounter->gameObject();
        if (made.mainMenu) made.mainMenu->enableOnClose.emplace_back(score);
        if (made.levelSelect) made.levelSelect->EnableOnLevelStart.emplace_back(score);
        if (made.mainMenu) score->SetActive(false);
    }

    if (menus->Bool("showFps", false)) scene.CreateObject("FPS")->AddComponent<Framework::Utility::Development::FPS>();
    return made;
}

MenuObjects BuildMenus(Engine::Scene& scene) {
    return BuildMenusFrom(scene, "ui/menus.json");
}

}  // namespace Zentrova::Torvella::UI
