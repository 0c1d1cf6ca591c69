/*
 * Turns one screen's JSON file into live objects: BuildOverlay builds the layout, then the reader
 * for the file's "type" adds the screen's component and fills its fields by looking up elements by
 * path. Tile templates and tweens come before that reader, because fields name tweens by id;
 * buttons, labels and accent colours come after. The readers share the GameScreens and MenuObjects
 * passed in and write their new menu into them. A fault in the content leaves by exception to
 * BuildOverlay, which destroys the screen and restores both.
 */
#include "game/ui/Overlays.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/AuthoredTween.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "framework/menu/MenuDialog.h"
#include "framework/utility/ButtonClickSpamPrevention.h"
#include "game/themes/ThemeBuilder.h"
#include "game/ui/CurrencyCounter.h"
#include "game/ui/CurrencyPanel.h"
#include "game/ui/CurrencyRewardText.h"
#include "game/ui/GameScreens.h"
#include "game/ui/LevelSelectMenu.h"
#include "game/ui/LevelSelectTile.h"
#include "game/ui/MainMenu.h"
#include "game/ui/MainMenuButtonFill.h"
#include "game/ui/Menus.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/TCN.h"

namespace Zentrova::Torvella::UI {

namespace {

using Engine::JsonReader;

// Thrown once a part's own reader has put its lines in the errors: it only stops the
// building, adding no line of its own.
struct Stopped {};

// Rejects a misspelt or unsupported key instead of ignoring it. The object test comes first
// because items() also walks arrays, with indexes as keys, which would give a misleading message.
void CheckKeys(const JsonReader& r, std::initializer_list<std::string_view> known) {
    if (!r.json().is_object()) r.FailHere("an object");
    for (const auto& [key, value] : r.json().items()) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || k == key;
        if (!ok) r.Fail(key, "a known key", "an unknown key");
    }
}

// Walks one child name per turn: "Panel/Title" looks up "Panel", then "Title", after which the
// path is empty and the loop ends. A name that is not found makes the pointer null and the result
// null. An empty path returns the root itself.
Engine::GameObject* Find(Engine::GameObject& root, std::string_view path) {
    Engine::Transform* t = &root.transform();
    while (t && !path.empty()) {
        const size_t slash = path.find('/');
        t = t->Find(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return t ? &t->gameObject() : nullptr;
}

// The element at the path named by `key` (or by the reader itself when `key` is empty).
Engine::GameObject* At(const JsonReader& r, std::string_view key, Engine::GameObject& root) {
    // With an empty key the reader stands on the path string itself, which is how the array
    // helpers pass their entries.
    const std::string path = key.empty() ? r.AsString() : r.String(key);
    Engine::GameObject* o = Find(root, path);
    if (!o) {
        if (key.empty()) r.FailHere("the path of an element of the screen (\"" + path + "\" is not there)");
        r.Fail(key, "the path of an element of the screen", "\"" + path + "\", which is not there");
    }
    // Not null here: callers use the result unchecked, relying on the Fail calls above to leave by
    // exception.
    return o;
}

// Resolves a path to a component of type C. The words in `what` end the message, so "a button"
// reads as "the path of a button". Like At, it either returns a usable pointer or leaves by
// exception.
template <class C>
C* Part(const JsonReader& r, std::string_view key, Engine::GameObject& root, const char* what) {
    Engine::GameObject* o = At(r, key, root);
    C* c = o->GetComponent<C>();
    if (!c) {
        if (key.empty()) r.FailHere(std::string("the path of ") + what);
        r.Fail(key, std::string("the path of ") + what, "an element without one");
    }
    return c;
}

// The element at `path`, a key of `r` (the maps keyed by path: buttons, labels, fills).
template <class C>
C* PartAt(const JsonReader& r, const std::string& path, Engine::GameObject& root, const char* what) {
    // Here the path is the key and not the value, so a failure is reported at that key.
    Engine::GameObject* o = Find(root, path);
    if (!o) r.Fail(path, "the path of an element of the screen", "\"" + path + "\", which is not there");
    C* c = o->GetComponent<C>();
    if (!c) r.Fail(path, std::string("the path of ") + what, "an element without one");
    return c;
}

// Reads an array of paths into weak references, in file order. A missing key gives an empty list,
// so a caller that needs entries has to check the size, as ReadDialog does.
template <class C>
std::vector<Engine::Weak<C>> Parts(const JsonReader& r, std::string_view key, Engine::GameObject& root,
                                   const char* what) {
    std::vector<Engine::Weak<C>> out;
    if (!r.Has(key)) return out;
    // The empty key tells Part to read the path from the array entry itself.
    for (const JsonReader& e : r.Array(key)) out.emplace_back(Part<C>(e, "", root, what));
    return out;
}

// The same as Parts, for whole elements where no particular component is asked for.
std::vector<Engine::Weak<Engine::GameObject>> Objects(const JsonReader& r, std::string_view key,
                                                      Engine::GameObject& root) {
    std::vector<Engine::Weak<Engine::GameObject>> out;
    if (!r.Has(key)) return out;
    for (const JsonReader& e : r.Array(key)) out.emplace_back(At(e, "", root));
    return out;
}

using TweensById = std::map<std::string, std::vector<Engine::TweenAnimation*>, std::less<>>;

// Each tween lives on the element it moves, so an element's tweens are found on it.
TweensById AddTweens(const JsonReader& r, Engine::GameObject& root, Engine::ContentErrors& errors) {
    // Several tweens may share an id, so each id maps to a list in file order. TweenList hands out
    // the whole list and OneTween only its first entry.
    TweensById byId;
    if (!r.Has("tweens")) return byId;
    for (const JsonReader& entry : r.Array("tweens")) {
        std::optional<Engine::AuthoredTween> read = Engine::AuthoredTween::FromJson(entry, errors);
        // FromJson was given the errors to write to, so there is nothing to add here.
        if (!read) throw Stopped{};
        Engine::AuthoredTween& t = *read;
        Engine::GameObject* target = Find(root, t.target);
        if (!target) entry.Fail("target", "the path of an element of the screen", "\"" + t.target + "\"");
        // The path was relative to the screen's root. The component now sits on the target itself,
        // so the path is cleared to keep it from being looked up a second time from there.
        t.target.clear();
        byId[t.id].push_back(target->AddComponent<Engine::TweenAnimation>(t));
    }
    return byId;
}

// Expands ids to tweens. If two tweens carry the id "open", the single entry "open" adds both to
// the list. An unknown id fails at that entry.
std::vector<Engine::Weak<Engine::TweenAnimation>> TweenList(const JsonReader& r, std::string_view key,
                                                            const TweensById& byId) {
    std::vector<Engine::Weak<Engine::TweenAnimation>> out;
    if (!r.Has(key)) return out;
    for (const JsonReader& id : r.Array(key)) {
        auto found = byId.find(id.AsString());
        if (found == byId.end()) id.FailHere("the id of a tween of this screen");
        for (Engine::TweenAnimation* a : found->second) out.emplace_back(a);
    }
    return out;
}

// For a field that holds one tween: where several share the id, the first in the file is taken.
Engine::TweenAnimation* OneTween(const JsonReader& r, std::string_view key, const TweensById& byId) {
    const std::string id = r.String(key);
    auto found = byId.find(id);
    if (found == byId.end() || found->second.empty()) r.Fail(key, "the id of a tween of this screen", "\"" + id + "\"");
    return found->second.front();
}

// Adds the menu component to the screen's root and fills it. Only "content" is required; the score
// texts are set only when their keys are there, and the lists may stay empty.
void ReadMainMenu(const JsonReader& f, Engine::GameObject& root, const TweensById& tweens, GameScreens& screens,
                  MenuObjects& made) {
    CheckKeys(f, {"content", "HighScore", "LastScore", "enableOnClose", "fills", "openMainMenuAnimations"});
    auto* menu = root.AddComponent<MainMenu>();
    menu->content = At(f, "content", root);
    if (f.Has("HighScore")) menu->HighScore = Part<Engine::Text>(f, "HighScore", root, "a text");
    if (f.Has("LastScore")) menu->LastScore = Part<Engine::Text>(f, "LastScore", root, "a text");
    menu->enableOnClose = Objects(f, "enableOnClose", root);
    menu->openMainMenuAnimations = TweenList(f, "openMainMenuAnimations", tweens);
    menu->canvasGroup = root.GetComponent<Engine::CanvasGroup>();
    if (auto fills = f.OptionalChild("fills")) {
        // Each entry maps the path of an image to its fill kind, so "Play": "Levels" puts a fill
        // of type Levels on the element Play.
        for (const auto& [path, kind] : fills->Members()) {
            auto* image = PartAt<Engine::Image>(*fills, path, root, "an image");
            const std::string k = kind.AsString();
            using Fill = MainMenuButtonFill::FillType;
            // The word "NULL" keeps this starting value. Any other unknown word is an error, so a
            // typing mistake does not pass as Null.
            Fill type = Fill::Null;
            if (k == "Levels")
                type = Fill::Levels;
            else if (k == "Characters")
                type = Fill::Characters;
            else if (k != "NULL")
                fills->Fail(path, "Levels, Characters or NULL", "\"" + k + "\"");
            auto* fill = image->gameObject().AddComponent<MainMenuButtonFill>();
            fill->fillType = type;
            fill->image = image;
        }
    }
    // Hidden until the menu has opened: nothing of it shows before the first frame.
    if (Engine::GameObject* c = menu->content.Get()) c->SetActive(false);
    // Recorded twice: `made` reports to the caller and `screens` is the object the game reaches
    // the menus through. BuildOverlay resets both if a later step fails.
    made.mainMenu = menu;
    screens.mainMenu = menu;
}

// A tile of the level select, as a scene template: its look from content, its parts wired.
void RegisterTileTemplate(Engine::Scene& scene, const std::string& name, const JsonReader& t,
                          Engine::ContentErrors& errors) {
    // Runs in two phases: everything is read and tried once now, then a function is registered
    // that builds a tile each time the template is used.
    CheckKeys(t, {"layout", "text", "bg", "checkmark", "checkmarkAnimation", "textIncomplete", "textComplete"});
    // Checked now, built later for every tile: a fault shows at load, not at the first page.
    auto layout = std::make_shared<const nlohmann::json>(t.Child("layout").json());
    const std::string file = t.file();
    const std::string base = t.path() + "/layout";
    const std::string text = t.String("text"), bg = t.String("bg", ""), check = t.String("checkmark");
    // The animation is parsed once here, and every tile later gets its own copy.
    const std::optional<Engine::AuthoredTween> readTween =
        Engine::AuthoredTween::FromJson(t.Child("checkmarkAnimation"), errors);
    if (!readTween) throw Stopped{};
    const Engine::AuthoredTween checkTween = *readTween;
    // The fallback colours come from a default LevelSelectTile, so the defaults are kept in one
    // place, the class itself.
    const glm::vec4 textIncomplete = t.Color("textIncomplete", LevelSelectTile().textIncomplete);
    const glm::vec4 textComplete = t.Color("textComplete", LevelSelectTile().textComplete);
    {
        // One trial build, so a wrong path fails with the file now.
        Engine::GameObject* trial = Engine::UiBuilder::Build(JsonReader(*layout, file, base), scene, nullptr, errors);
        if (!trial) throw Stopped{};
        // The result is kept in a bool because the trial is destroyed before the failure is
        // raised; otherwise the exception would leave the trial in the scene.
        const bool ok = Find(*trial, text) && Find(*trial, check) && Find(*trial, checkTween.target) &&
                        Find(*trial, text)->GetComponent<Engine::Text>();
        scene.Destroy(trial);
        // Pending destroys are carried out at once only outside a frame. During a frame they are
        // left for the scene to handle.
        if (!scene.inFrame()) scene.DestroyPending();
        if (!ok) t.FailHere("a tile layout with the \"text\", \"checkmark\" and tween target paths in it");
    }
    // The function outlives the parsed document, which is local to BuildOverlay, so it captures by
    // value: strings, colours and tween are copied, and the shared pointer keeps its own copy of
    // the layout alive.
    scene.RegisterTemplate(name, [=](Engine::Scene& s, Engine::Transform* parent) -> Engine::GameObject* {
        // The trial build read this layout cleanly; a failure here is logged, not thrown mid-frame.
        Engine::ContentErrors late;
        Engine::GameObject* o = Engine::UiBuilder::Build(JsonReader(*layout, file, base), s, parent, late);
        for (const std::string& line : late.lines()) Engine::Log::Error(line);
        if (!o) return nullptr;
        auto* tile = o->AddComponent<LevelSelectTile>();
        tile->textID = Find(*o, text)->GetComponent<Engine::Text>();
        // With no "bg" given, the background is the image on the tile's own root.
        tile->bg = bg.empty() ? o->GetComponent<Engine::Image>() : Find(*o, bg)->GetComponent<Engine::Image>();
        tile->checkmark = Find(*o, check);
        tile->textIncomplete = textIncomplete;
        tile->textComplete = textComplete;
        // Captured values are const inside the function, and the target and autoPlay are changed
        // below, so each tile works on a copy.
        Engine::AuthoredTween tween = checkTween;
        Engine::GameObject* target = Find(*o, tween.target);
        // Cleared for the same reason as in AddTweens: the component is placed directly on its
        // target.
        tween.target.clear();
        // Overrides whatever the content says, so the checkmark does not animate merely because a
        // tile was created.
        tween.autoPlay = false;
        tile->checkmarkAnimation = target->AddComponent<Engine::TweenAnimation>(tween);
        if (auto* button = o->GetComponent<Engine::Button>()) {
            // The click handler holds the tile weakly and tests it on each click, so a tile that
            // is gone is skipped instead of being used.
            Engine::Weak<LevelSelectTile> weak(tile);
            button->onClick.Add([weak] {
                if (LevelSelectTile* t = weak.Get()) t->StartLevel();
            });
        }
        return o;
    });
}

// Fills the level select from its fields. Numbers and colours that are left out keep the values
// the component was created with, and the arrows, dots, animations and pages may be missing.
void ReadLevelSelect(const JsonReader& f, Engine::GameObject& root, const TweensById& tweens, GameScreens& screens,
                     MenuObjects& made) {
    CheckKeys(f,
              {"content", "scroll", "scrollBreakpoints", "SnapWhenSpeedBelow", "SnapRate", "levelTitle", "levelCounter",
               "EnableOnLevelStart", "leftArrow", "rightArrow", "PaginationDots", "PaginationIncomplete",
               "PaginationComplete", "closeButton", "pageCount", "animations", "pages", "tileTemplate"});
    auto* menu = root.AddComponent<LevelSelectMenu>();
    menu->content = At(f, "content", root);
    menu->scroll = Part<Engine::ScrollRect>(f, "scroll", root, "a scroll view");
    for (const JsonReader& x : f.Array("scrollBreakpoints")) menu->scrollBreakpoints.push_back(x.AsFloat());
    menu->SnapWhenSpeedBelow = f.Float("SnapWhenSpeedBelow", menu->SnapWhenSpeedBelow);
    menu->SnapRate = f.Float("SnapRate", menu->SnapRate);
    // Zero is refused and one is allowed: 0.25 and 1 pass, 0 and 1.5 fail. Written as a negated
    // range, the test would refuse a NaN too.
    if (!(menu->SnapRate > 0.0f && menu->SnapRate <= 1.0f)) f.At("SnapRate").FailHere("a share above 0 and at most 1");
    menu->levelTitle = Part<Engine::Text>(f, "levelTitle", root, "a text");
    menu->levelCounter = Part<Engine::Text>(f, "levelCounter", root, "a text");
    menu->EnableOnLevelStart = Objects(f, "EnableOnLevelStart", root);
    if (f.Has("leftArrow")) menu->leftArrow = At(f, "leftArrow", root);
    if (f.Has("rightArrow")) menu->rightArrow = At(f, "rightArrow", root);
    menu->PaginationDots = Parts<Engine::Image>(f, "PaginationDots", root, "an image");
    menu->PaginationIncomplete = f.Color("PaginationIncomplete", menu->PaginationIncomplete);
    menu->PaginationComplete = f.Color("PaginationComplete", menu->PaginationComplete);
    menu->closeButton = Part<Engine::Button>(f, "closeButton", root, "a button");
    menu->pageCount = f.Int("pageCount", menu->pageCount);
    menu->animations = TweenList(f, "animations", tweens);
    menu->canvasGroup = root.GetComponent<Engine::CanvasGroup>();
    // The name of a scene template, such as one registered by RegisterTileTemplate. All pages of
    // this menu share it and differ in their categoryID.
    const std::string tileTemplate = f.String("tileTemplate");
    if (f.Has("pages")) {
        for (const JsonReader& p : f.Array("pages")) {
            CheckKeys(p, {"path", "categoryID"});
            // The generator goes on the page element itself.
            auto* generator = At(p, "path", root)->AddComponent<LevelSelectTileGenerator>();
            generator->tileTemplate = tileTemplate;
            generator->categoryID = p.Int("categoryID");
        }
    }
    // Hidden at the end of the reading; the root, which holds the menu component, is not switched
    // off here unless "content" names the root.
    if (Engine::GameObject* c = menu->content.Get()) c->SetActive(false);
    made.levelSelect = menu;
    screens.levelSelect = menu;
}

// The smallest of the menus: both fields are required, and the pause menu starts hidden like the
// others.
void ReadPause(const JsonReader& f, Engine::GameObject& root, GameScreens& screens, MenuObjects& made) {
    CheckKeys(f, {"content", "closeButton"});
    auto* pause = root.AddComponent<PauseMenu>();
    pause->content = At(f, "content", root);
    pause->closeButton = Part<Engine::Button>(f, "closeButton", root, "a button");
    if (Engine::GameObject* c = pause->content.Get()) c->SetActive(false);
    made.pauseMenu = pause;
    screens.pauseMenu = pause;
}

// Wires the pieces seen during a run. Every piece is optional and independent of the others, and
// none is recorded in MenuObjects or GameScreens, so neither is passed in.
void ReadHud(const JsonReader& f, Engine::GameObject& root, const TweensById& tweens) {
    CheckKeys(f,
              {"coinPanel", "coinCounter", "coinPop", "rewardContent", "rewardText", "pauseButton", "currencyItems"});
    if (f.Has("coinPanel")) {
        Engine::GameObject* o = At(f, "coinPanel", root);
        // Checked at load, so a panel with nothing inside is reported with its file.
        if (o->transform().childCount() == 0) f.Fail("coinPanel", "an element with a child to show", "none");
        o->AddComponent<CurrencyPanel>();
    }
    if (f.Has("coinCounter")) {
        auto* text = Part<Engine::Text>(f, "coinCounter", root, "a text");
        // The counter is placed on the text's own element, and "coinPop" is read only when a
        // counter exists.
        auto* counter = text->gameObject().AddComponent<CurrencyCounter>();
        counter->_text = text;
        if (f.Has("coinPop")) counter->Animation = OneTween(f, "coinPop", tweens);
    }
    if (f.Has("rewardContent")) {
        Engine::GameObject* content = At(f, "rewardContent", root);
        auto* reward = content->AddComponent<CurrencyRewardText>();
        reward->content = content;
        // Once "rewardContent" is given, "rewardText" is required too.
        reward->currencyReward = Part<Engine::Text>(f, "rewardText", root, "a text");
        content->SetActive(false);
    }
    if (f.Has("pauseButton")) {
        Engine::GameObject* o = At(f, "pauseButton", root);
        if (o->transform().childCount() == 0) f.Fail("pauseButton", "an element with the button as its child", "none");
        o->AddComponent<PauseButton>();
        // The child count tested above is what makes GetChild(0) valid. Only the first child is
        // hidden; the element holding the PauseButton component is left as it was.
        o->transform().GetChild(0)->gameObject().SetActive(false);
    }
    for (const auto& item : Objects(f, "currencyItems", root))
        if (Engine::GameObject* o = item.Get()) o->AddComponent<MainMenuCurrencyItem>();
}

// Fills the framework's dialog. It is recorded in `made` only, as GameScreens is not passed to
// this reader.
void ReadDialog(const JsonReader& f, Engine::GameObject& root, MenuObjects& made) {
    CheckKeys(f, {"content", "title", "message", "answers", "labels"});
    auto* dialog = root.AddComponent<Framework::Menu::MenuDialog>();
    dialog->content = At(f, "content", root);
    dialog->title = Part<Engine::Text>(f, "title", root, "a text");
    dialog->message = Part<Engine::Text>(f, "message", root, "a text");
    dialog->answerButtons = Parts<Engine::Button>(f, "answers", root, "a button");
    dialog->answerLabels = Parts<Engine::Text>(f, "labels", root, "a text");
    // This also catches a missing "answers" key, which gives an empty list and is reported as 0.
    // One or four buttons fail in the same way.
    if (dialog->answerButtons.size() < 2 || dialog->answerButtons.size() > 3)
        f.Fail("answers", "two or three answer buttons", std::to_string(dialog->answerButtons.size()));
    // Both lists must have the same length: three buttons with two labels are refused, with 2
    // reported as the count found.
    if (dialog->answerLabels.size() != dialog->answerButtons.size())
        f.Fail("labels", "a label for every answer button", std::to_string(dialog->answerLabels.size()));
    dialog->canvasGroup = root.GetComponent<Engine::CanvasGroup>();
    if (Engine::GameObject* c = dialog->content.Get()) c->SetActive(false);
    made.dialog = dialog;
}

}  // namespace

// Returns true once the whole screen is wired. On false, `made` and the menu pointers in `screens`
// are as they were before the call, and the errors say why.
bool BuildOverlay(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file, GameScreens& screens,
                  MenuObjects& made, Engine::ContentErrors& errors) {
    const std::optional<nlohmann::json> document = Engine::Content::LoadChecked(file, errors);
    if (!document) return false;
    const JsonReader r(*document, Engine::Content::Name(file));
    Engine::GameObject* root = nullptr;
    // The keys and the type are checked before anything is built, so a file of an unknown type
    // creates no objects.
    const bool read = errors.Guard(r, [&] {
        CheckKeys(r, {"type", "layout", "tweens", "buttons", "accent", "labels", "templates", "fields"});
        const std::string type = r.String("type");
        if (type != "MainMenu" && type != "LevelSelectMenu" && type != "PauseMenu" && type != "Hud" &&
            type != "MenuDialog")
            r.Fail("type", "MainMenu, LevelSelectMenu, PauseMenu, Hud or MenuDialog", "\"" + type + "\"");
        const JsonReader layout = r.Child("layout");
        // A layout with its own "canvas" is built without a parent; any other is placed under the
        // shared menu canvas.
        root = Engine::UiBuilder::Build(layout, scene, layout.Has("canvas") ? nullptr : &canvas, errors);
    });
    if (!read || !root) return false;
    const std::string type = r.String("type");
    // Taken before any reader runs, so a failure brings back the menus made by earlier files
    // instead of clearing them.
    const MenuObjects before = made;
    const size_t linesBefore = errors.size();
    try {
        // Stands in for a missing "fields" so that the readers need no special case. It is static
        // so that it outlives the reader made over it. A Hud can be built from it, while the other
        // types fail on their required fields.
        static const nlohmann::json kNone = nlohmann::json::object();
        const std::optional<JsonReader> given = r.OptionalChild("fields");
        const JsonReader fields = given ? *given : JsonReader(kNone, r.file(), "/fields");
        if (auto templates = r.OptionalChild("templates"))
            for (const auto& [name, t] : templates->Members()) RegisterTileTemplate(scene, name, t, errors);
        // Needs the built root to find the targets, and has to come before the readers, which look
        // tweens up by id.
        const TweensById tweens = AddTweens(r, *root, errors);
        if (type == "MainMenu")
            ReadMainMenu(fields, *root, tweens, screens, made);
        else if (type == "LevelSelectMenu")
            ReadLevelSelect(fields, *root, tweens, screens, made);
        else if (type == "PauseMenu")
            ReadPause(fields, *root, screens, made);
        else if (type == "Hud")
            ReadHud(fields, *root, tweens);
        else
            ReadDialog(fields, *root, made);

        if (auto buttons = r.OptionalChild("buttons")) {
            for (const auto& [path, action] : buttons->Members()) {
                auto* button = PartAt<Engine::Button>(*buttons, path, *root, "a button");
                // Action turns the name in the file into the function to run. An empty result
                // means an unknown name, and the message then lists the accepted ones.
                std::optional<std::function<void()>> call = screens.Action(action.AsString());
                if (!call) buttons->Fail(path, GameScreens::ActionNames(), "\"" + action.AsString() + "\"");
                button->onClick.Add(std::move(*call));
                button->gameObject().AddComponent<ButtonClickSpamPrevention>();
            }
        }
        if (auto labels = r.OptionalChild("labels")) {
            for (const auto& [path, kind] : labels->Members()) {
                auto* text = PartAt<Engine::Text>(*labels, path, *root, "a text");
                // TCN is the only label kind accepted, so any other word is an error.
                if (kind.AsString() != "TCN") labels->Fail(path, "TCN", "\"" + kind.AsString() + "\"");
                text->gameObject().AddComponent<TCN>()->tile = text;
            }
        }
        // All paths are resolved into this list before the first graphic is registered. A wrong
        // path therefore fails before the theme builder has been given any graphic of a screen
        // about to be destroyed.
        std::vector<Engine::Graphic*> accent;
        for (const auto& g : Parts<Engine::Graphic>(r, "accent", *root, "a graphic")) accent.push_back(g.Get());
        // The theme's accent: the builder recolours these with every theme it applies.
        if (Themes::ThemeBuilder* builder = Themes::ThemeBuilder::instance.Get())
            for (Engine::Graphic* g : accent) builder->RegisterUiColor(g);
        return true;
    } catch (const Stopped&) {
    } catch (const Engine::ContentError& e) {
        errors.Add(e.what());
    } catch (const std::exception& e) {
        // These exceptions do not come from the content reader, so the place in the file is put in
        // front of their text.
        errors.Add(r.Where() + ": " + e.what());
    }
    // Nothing half-made stays behind.
    if (errors.size() == linesBefore) errors.Add(r.ErrorHere("a screen that can be built"));
    made = before;
    // These three are copied from the restored `made`, which relies on both objects having held
    // the same menus before the call.
    screens.mainMenu = made.mainMenu;
    screens.levelSelect = made.levelSelect;
    screens.pauseMenu = made.pauseMenu;
    // Destroyed only after the pointers are restored, so neither object still names a component of
    // this root.
    scene.Destroy(root);
    if (!scene.inFrame()) scene.DestroyPending();
    return false;
}

}  // namespace Zentrova::Torvella::UI
