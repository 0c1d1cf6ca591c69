/*
 * Builds the game's menus from JSON content files and connects them to the game. BuildMenusFrom
 * reads the menus file, then makes the manager, the canvas, the overlays and the screens in that
 * order, because each step hangs its objects on earlier ones. BuildScreen turns one screen file
 * into objects, animators, a screen component and button actions. Content errors gather in one
 * shared list, so a broken screen does not keep the next from being tried, and the list is
 * reported as fatal at the end. The returned MenuObjects is how callers reach what was built.
 */
#include "game/ui/Menus.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/Fields.h"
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

using Engine::FieldContext;
using Engine::Fields;
using Section = std::optional<JsonReader>;

enum class ScreenType { MenuFront, MenuHighScore, MenuSettings };
constexpr std::pair<std::string_view, ScreenType> kScreenTypes[] = {{"MenuFront", ScreenType::MenuFront},
                                                                    {"MenuHighScore", ScreenType::MenuHighScore},
                                                                    {"MenuSettings", ScreenType::MenuSettings}};
// The parameter only selects the overload for this enum; its value is not used.
Engine::EnumNames<ScreenType> FieldEnumNames(ScreenType) {
    return {kScreenTypes};
}

enum class Label { TCN };
constexpr std::pair<std::string_view, Label> kLabels[] = {{"TCN", Label::TCN}};
Engine::EnumNames<Label> FieldEnumNames(Label) {
    return {kLabels};
}

// content/ui/menus.json
struct MenusFile {
    // Kept as an unread section: UiBuilder turns it into objects later, and its reader can still
    // say where in the file a fault lies.
    Section canvas;
    std::string curves;
    std::string localization;
    std::vector<std::string> overlays;
    std::vector<std::string> screens;
    bool showFps = false;

    static const Fields<MenusFile>& AuthoredFields() {
        using M = MenusFile;
        // Built once, on the first call, and shared by later ones. A menus file must have a canvas
        // and a list of screens; the other entries may be left out.
        static const Fields<M> fields = Fields<M>()
                                            .Add("canvas", &M::canvas, Engine::Required())
                                            .Add("curves", &M::curves)
                                            .Add("localization", &M::localization)
                                            .Add("overlays", &M::overlays)
                                            .Add("screens", &M::screens, Engine::Required())
                                            .Add("showFps", &M::showFps);
        return fields;
    }
};

// One animator of a screen: the element it animates, its id, its entry and what it chains.
struct AnimationEntry {
    // The id is how the other lists of the same screen file refer to this animator, so it must be
    // unique within the screen. It means nothing in other screen files.
    std::string path, id;
    Section entry;
    // Ids, not paths. They may name entries further down the file, since BuildScreen resolves them
    // only after making the animators.
    std::vector<std::string> startAnimations, finishAnimations;

    static const Fields<AnimationEntry>& AuthoredFields() {
        using A = AnimationEntry;
        static const Fields<A> fields = Fields<A>()
                                            .Add("path", &A::path, Engine::Required())
                                            .Add("id", &A::id, Engine::Required(), Engine::NonEmpty())
                                            .Add("entry", &A::entry, Engine::Required())
                                            .Add("startAnimations", &A::startAnimations)
                                            .Add("finishAnimations", &A::finishAnimations);
        return fields;
    }
};

// A screen file. The screen's own fields ("fields") and the base fields at the
// top level are read once the screen component exists.
struct ScreenFile {
    ScreenType type = ScreenType::MenuFront;
    std::string content;
    Section layout, fields;
    std::vector<AnimationEntry> animations;
    // Path of a button: the name of one of the screens object's actions.
    std::vector<std::pair<std::string, std::string>> buttons;
    std::vector<std::pair<std::string, Label>> labels;
    // Path of a text element, then the key of the word it shows.
    std::vector<std::pair<std::string, std::string>> words;
    // Paths of toggles, each of which needs a child called "Knob".
    std::vector<std::string> switches;
    // Ids of the animations to play each time the screen's menuOpened fires.
    std::vector<std::string> onOpened;

    static const Fields<ScreenFile>& AuthoredFields() {
        using S = ScreenFile;
        // The base class's fields are included so that their names are accepted at the top level.
        // No screen component exists while this table is applied, hence the null target;
        // BuildScreen reads their values once it has made one.
        static const Fields<S> fields =
            Fields<S>()
                .Add("type", &S::type, Engine::Required())
                .Add("content", &S::content, Engine::Required())
                .Add("layout", &S::layout, Engine::Required())
                .Add("fields", &S::fields)
                .Add("animations", &S::animations)
                .Add("buttons", &S::buttons)
                .Add("labels", &S::labels)
                .Add("words", &S::words)
                .Add("switches", &S::switches)
                .Add("onOpened", &S::onOpened)
                .Include([](S&) -> MenuScreenBase* { return nullptr; }, MenuScreenBase::AuthoredFields());
        return fields;
    }
};

// Reads the value at `at` the way a field of type Weak is read, so a path here follows the same
// rules as one in a field table. Callers use the result without a null check, inside errors.Guard.
template <class C>
C* Find(const JsonReader& at, const FieldContext& inScreen) {
    Engine::Weak<C> found;
    Engine::FieldValue<Engine::Weak<C>>::Read(at, found, inScreen);
    return found.Get();
}

// One screen file. Everything is read and checked before the screen joins the scene;
// a bad file leaves nothing behind and says what is wrong in `errors`.
MenuScreenBase* BuildScreen(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file,
                            const AnimationContent::CurveSet& curves, GameScreens* links, MenuObjects& made,
                            Engine::ContentErrors& errors) {
    const std::optional<nlohmann::json> document = Engine::Content::LoadChecked(file, errors);
    if (!document) return nullptr;
    const JsonReader r(*document, Engine::Content::Name(file));
    // The error list is shared with the files read before this one, so the screen is judged by
    // growth, not by emptiness. If earlier files left 2 errors, this screen is good when the count
    // is still 2 at the end.
    const size_t before = errors.size();
    ScreenFile sf;
    if (!ScreenFile::AuthoredFields().Apply(r, sf, errors)) return nullptr;

    Engine::GameObject* root = Engine::UiBuilder::Build(*sf.layout, scene, &canvas, errors);
    if (!root) return nullptr;
    const FieldContext inScreen{errors, &curves, root};
    MenuScreenBase* screen = nullptr;
    // A failure inside ends up in `errors` and control continues after the guard, so the clean-up
    // below is reached in either case. Smaller guards inside let one bad entry be recorded while
    // the rest are still checked.
    errors.Guard(r, [&] {
        Engine::GameObject* content = Find<Engine::GameObject>(r.At("content"), inScreen);
        // Hidden before any animator joins it: an animator works out its ends when its
        // object is first shown, and that must be the content's resting layout.
        content->SetActive(false);

        std::map<std::string, ZentrovaAnimator*, std::less<>> byId;
        // Runs parallel to sf.animations: entries[i] is the place in the file that
        // sf.animations[i] came from, needed for error messages that point there.
        const std::vector<JsonReader> entries =
            r.Has("animations") ? r.At("animations").Elements() : std::vector<JsonReader>{};
        for (size_t i = 0; i < sf.animations.size(); ++i) {
            const AnimationEntry& a = sf.animations[i];
            const JsonReader at = entries[i];
            // The first animator keeps the id; the duplicate is reported and gets no component.
            if (byId.count(a.id)) {
                errors.Add(at.At("id").ErrorHere("an id not used before in this screen"));
                continue;
            }
            Engine::GameObject* target = nullptr;
            if (!errors.Guard(at, [&] { target = Find<Engine::GameObject>(at.At("path"), inScreen); })) continue;
            auto entry = AnimationContent::ReadEntry(*a.entry, curves, target, errors);
            // A wrong entry still gets its animator (the screen is dropped anyway), so
            // what names it reads without a second error.
            if (!entry) {
                entry = std::make_shared<Framework::ZentrovaAnimationWrapper>();
                entry->objectToLerp = target;
            }
            byId[a.id] = target->AddComponent<ZentrovaAnimator>(entry, a.id);
        }
        // Turns an id in the file into its animator. FailHere does not return, so the last line is
        // reached only with a valid entry; callers wrap each lookup in a guard to go on with the
        // next id.
        auto lookup = [&](const JsonReader& where) -> ZentrovaAnimator* {
            auto found = byId.find(where.AsString());
            if (found == byId.end()) where.FailHere("the id of an animation of this screen");
            return found->second;
        };
        // A second pass, because an animation may chain to one listed after it: entry 0 can start
        // entry 1 only once both are in byId. Entries whose element was not found above have no
        // animator and are skipped.
        for (size_t i = 0; i < sf.animations.size(); ++i) {
            auto found = byId.find(sf.animations[i].id);
            if (found == byId.end()) continue;
            for (const char* key : {"startAnimations", "finishAnimations"}) {
                if (!entries[i].Has(key)) continue;
                auto& list = std::string_view(key) == "startAnimations"
                                 ? found->second->animationWrapper->StartAnimations
                                 : found->second->animationWrapper->FinishAnimations;
                for (const JsonReader& id : entries[i].At(key).Elements())
                    errors.Guard(id, [&] { list.emplace_back(lookup(id)); });
            }
        }

        static const nlohmann::json kNoFields = nlohmann::json::object();
        // A screen without "fields" reads from an empty object, so its type's table is applied all
        // the same and any complaint points at "/fields". The empty object is static and so
        // outlives the reader made from it.
        const JsonReader screenFields = sf.fields ? *sf.fields : JsonReader(kNoFields, r.file(), "/fields");
        // The component has to exist before its fields can be read into it. Each case also records
        // the screen in `made`, which the clean-up at the end has to undo for a bad file.
        switch (sf.type) {
            case ScreenType::MenuFront: {
                auto* s = root->AddComponent<MenuFront>();
                MenuFront::AuthoredFields().Apply(screenFields, *s, inScreen);
                made.front = s;
                screen = s;
                break;
            }
            case ScreenType::MenuHighScore: {
                auto* s = root->AddComponent<MenuHighScore>();
                MenuHighScore::AuthoredFields().Apply(screenFields, *s, inScreen);
                made.highScore = s;
                screen = s;
                break;
            }
            case ScreenType::MenuSettings: {
                auto* s = root->AddComponent<MenuSettings>();
                MenuSettings::AuthoredFields().Apply(screenFields, *s, inScreen);
                made.settings = s;
                screen = s;
                break;
            }
        }
        screen->menuScreen = content;
        // Only the names the base table knows are taken here, since the top level also holds
        // entries such as "layout" and "buttons" that were handled through ScreenFile.
        MenuScreenBase::AuthoredFields().ApplyKnown(r, *screen, inScreen);

        if (!sf.onOpened.empty()) {
            // Copied into the callback, which outlives this function. The references are weak, so
            // an animator destroyed in the meantime is skipped.
            std::vector<Engine::Weak<ZentrovaAnimator>> played;
            for (const JsonReader& id : r.At("onOpened").Elements())
                errors.Guard(id, [&] { played.emplace_back(lookup(id)); });
            screen->menuOpened.Add([played] {
                for (const auto& a : played)
                    if (ZentrovaAnimator* animator = a.Get()) animator->DoAnimate();
            });
        }
        for (const auto& button : sf.buttons) {
            const std::string& path = button.first;
            const JsonReader at = r.At("buttons").At(path);
            errors.Guard(at, [&] {
                // Looked up by name while building, so a misspelt action is reported now, with the
                // list of valid names, and not when a player presses the button.
                std::optional<std::function<void()>> call = links->Action(button.second);
                if (!call) at.FailHere(GameScreens::ActionNames());
                // The path is a key in the file, while Find reads a value. The key is therefore
                // wrapped in a JSON string that borrows the entry's file and position for error
                // messages; the temporary lives until Find has returned.
                auto* b = Find<Engine::Button>(JsonReader(nlohmann::json(path), at.file(), at.path()), inScreen);
                b->onClick.Add(std::move(*call));
                b->gameObject().AddComponent<ButtonClickSpamPrevention>();
            });
        }
        for (const auto& labelled : sf.labels) {
            const std::string& path = labelled.first;
            const Label label = labelled.second;
            const JsonReader at = r.At("labels").At(path);
            errors.Guard(at, [&] {
                Engine::GameObject* o =
                    Find<Engine::GameObject>(JsonReader(nlohmann::json(path), at.file(), at.path()), inScreen);
                if (label == Label::TCN) o->AddComponent<TCN>()->tile = o->GetComponent<Engine::Text>();
            });
        }
        const std::vector<JsonReader> switches =
            r.Has("switches") ? r.At("switches").Elements() : std::vector<JsonReader>{};
        for (const JsonReader& p : switches) {
            errors.Guard(p, [&] {
                Engine::GameObject* o = Find<Engine::GameObject>(p, inScreen);
                auto* toggle = o->GetComponent<Engine::Toggle>();
                Engine::Transform* knob = o->transform().Find("Knob");
                if (!toggle || !knob) p.FailHere("the path of a toggle with a \"Knob\" child");
                auto* look = o->AddComponent<SwitchLook>();
                look->knob = knob->gameObject().GetComponent<Engine::RectTransform>();
                // How far the knob moves from the middle to either side: half the spare width less
                // a margin of 8, and never negative. A toggle 120 wide with a knob of 50 gives
                // (120 - 50) * 0.5 - 8 = 27; one 60 wide would give -3 and so gets 0.
                look->travel = std::max(
                    0.0f, (o->GetComponent<Engine::RectTransform>()->sizeDelta().x - look->knob->sizeDelta().x) * 0.5f -
                              8.0f);
            });
        }
        for (const auto& word : sf.words) {
            const std::string& path = word.first;
            const std::string& key = word.second;
            const JsonReader at = r.At("words").At(path);
            errors.Guard(at, [&] {
                auto* text = Find<Engine::Text>(JsonReader(nlohmann::json(path), at.file(), at.path()), inScreen);
                // Written once, while the screen is built; nothing here refreshes it later.
                text->SetText(Lang::Instance().getWord(key));
            });
        }
    });
    // Unchanged count: nothing in this file was reported, so the finished screen is handed out.
    if (errors.size() == before) return screen;
    // A bad screen leaves nothing behind.
    scene.Destroy(root);
    // BuildScreen filled one of these slots before it knew the screen was bad. The comparison with
    // root clears only a slot that belongs to this file and leaves the screens of other files
    // alone.
    if (made.front && &made.front->gameObject() == root) made.front = nullptr;
    if (made.highScore && &made.highScore->gameObject() == root) made.highScore = nullptr;
    if (made.settings && &made.settings->gameObject() == root) made.settings = nullptr;
    return nullptr;
}

template <class T>
T* Ensure(Engine::Scene& scene, const char* name) {
    // An instance already there is reused, whatever its object is called; the name matters only
    // for a new one.
    if (T::InstanceExists()) return T::Instance();
    return scene.CreateObject(name)->template AddComponent<T>();
}

}  // namespace

MenuObjects BuildMenusFrom(Engine::Scene& scene, const std::string& menusFile) {
    // The menus are how a player starts a run: anything wrong in them stops
    // the program once the game is built. A broken menu file leaves the game
    // without menus (a tap then starts the run), a broken screen without that screen.
    MenuObjects made;
    // One list for the canvas, the curves, the overlays and the screens. It also decides the fate
    // of each screen, so errors that should not count as fatal must not go into it.
    Engine::ContentErrors errors;
    Engine::ContentReport& report = Engine::ContentReport::Of(scene);
    const std::optional<nlohmann::json> document = Engine::Content::LoadChecked(menusFile, errors);
    MenusFile file;
    if (!document ||
        !MenusFile::AuthoredFields().Apply(JsonReader(*document, Engine::Content::Name(menusFile)), file, errors)) {
        report.Fatal(errors);
        return made;
    }

    if (!file.localization.empty()) {
        // Missing texts show their terms: the menus still work.
        Engine::ContentErrors words;
        // Collected in a list of its own, because whatever lands in `errors` is reported as fatal.
        Engine::Localization::Main().LoadFile(file.localization, words);
        report.Tolerated(words, "its terms show in place of their texts");
    }
    Ensure<Framework::ZentrovaAnimationHandler>(scene, "ZentrovaAnimationHandler");
    made.manager = Ensure<MenuScreenManager>(scene, "MenuScreenManager");
    Engine::EventSystem::Of(scene);

    // Stays empty when the file names no curves. If the curves fail to load, the error is noted
    // and building goes on, so that faults in the screens come to light in the same start.
    AnimationContent::CurveSet curves;
    if (!file.curves.empty())
        if (std::optional<nlohmann::json> j = Engine::Content::LoadChecked(file.curves, errors))
            curves = AnimationContent::ReadCurves(JsonReader(*j, Engine::Content::Name(file.curves)), errors);
    Engine::GameObject* canvasObject = Engine::UiBuilder::Build(*file.canvas, scene, nullptr, errors);
    made.canvas = canvasObject ? canvasObject->GetComponent<Engine::Canvas>() : nullptr;
    // A null object has already left its errors from Build; this adds one for a layout that was
    // built but has no canvas on it.
    if (canvasObject && !made.canvas) errors.Add(file.canvas->ErrorHere("an element with a canvas", "one without"));
    if (!made.canvas) {
        report.Fatal(errors);
        // The manager is already set at this point, so a result can have a manager and still no
        // canvas.
        return made;
    }

    // Made before the overlays and screens, which need it: BuildScreen asks it for the action
    // behind each button.
    GameScreens* links = made.manager->gameObject().AddComponent<GameScreens>();
    made.screens = links;
    made.manager->gameObject().AddComponent<BackButton>();
    // The game's own screens first: the framework's screens (settings, the new best) draw
    // over the main menu.
    for (const std::string& overlay : file.overlays)
        BuildOverlay(scene, made.canvas->transform(), overlay, *links, made, errors);
    // The result is not needed: a good screen has put itself into `made`, and a bad one has left
    // its errors.
    for (const std::string& screen : file.screens)
        BuildScreen(scene, made.canvas->transform(), screen, curves, links, made, errors);
    // Only now is it known which of the two survived; a screen that is absent or was dropped is
    // passed on as null.
    links->highScore = made.highScore;
    links->settings = made.settings;
    if (made.highScore) {
        // The game's "OnGameEnd" carries no scores: the run's records in the store say
        // them (an endless run writes its score and the best before the chain runs).
        made.highScore->readBest = [] {
            // Always a value: with no record stored yet the best is 0.
            return std::optional<int>(Engine::Storage::Current().Settings().GetInt("PPHighScore", 0));
        };
        made.highScore->readRunScore = []() -> std::optional<int> {
            const GameManager* gm = GameManager::instance;
            // Outside the standard mode there is no run score to show. An empty result says so,
            // which a 0 could not, as 0 is also a possible score.
            if (!gm || gm->gameMode != Gameplay::GameMode::Standard) return std::nullopt;
            return Engine::Storage::Current().Settings().GetInt("PPScore", 0);
        };
    }
    // The run's own score (in the scene) is there only in runs: the main menu shows the
    // scores itself.
    if (Level::ChunksManager* chunks = Level::ChunksManager::instance; chunks && chunks->scoreCounter) {
        Engine::GameObject* score = &chunks->scoreCounter->gameObject();
        // Registered with both menus, since a run can start from either: the main menu shows it
        // when it closes into a run, the level select has its own list for a level's start.
        if (made.mainMenu) made.mainMenu->enableOnClose.emplace_back(score);
        if (made.levelSelect) made.levelSelect->EnableOnLevelStart.emplace_back(score);
        // Hidden until a run starts. Without a main menu it stays on, because there would be no
        // closing of that menu to show it again.
        if (made.mainMenu) score->SetActive(false);
    }

    if (file.showFps) scene.CreateObject("FPS")->AddComponent<Framework::Utility::Development::FPS>();
    // Reported after every overlay and screen has had its turn, so a single start names the faults
    // of all the broken files together.
    report.Fatal(errors);
    return made;
}

MenuObjects BuildMenus(Engine::Scene& scene) {
    return BuildMenusFrom(scene, "ui/menus.json");
}

}  // namespace Zentrova::Torvella::UI
