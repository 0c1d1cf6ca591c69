/*
 * Builds the challenges into a scene from content/challenges/manager.json: the manager with its
 * settings and game link, then a canvas holding the menu bar, the completion screen and the popup
 * of a run. BuildChallenges drives it all, and the three screens share BuildScreen, which loads a
 * file, builds its layout and animations, and passes them to a callback that fills the screen's
 * component. The helpers throw a ContentError at a wrong part, and BuildChallenges catches it
 * around each stage, reports it and goes on with what can still be built. The manager object comes
 * first, and the canvas must exist before a screen is placed on it.
 */
#include "game/ChallengesSetup.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/localization/TextFormat.h"
#include "engine/tween/AuthoredTween.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "framework/animation/AnimationContent.h"
#include "framework/animation/ZentrovaAnimationHandler.h"
#include "framework/animation/ZentrovaAnimator.h"
#include "framework/menu/MenuDialog.h"
#include "framework/saving/SaveManager.h"
#include "game/gameplay/GameManager.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"
#include "game/ui/MainMenu.h"
#include "modules/challenge/CallBackReplace.h"
#include "modules/challenge/ChallengeCanvas.h"
#include "modules/challenge/ChallengeCompletedAnimationStages.h"
#include "modules/challenge/ChallengeCompletedText.h"
#include "modules/challenge/ChallengeController.h"
#include "modules/challenge/ChallengeEndGameEventManager.h"
#include "modules/challenge/ChallengeManager.h"
#include "modules/challenge/ChallengeProgress.h"
#include "modules/challenge/ChallengeSettings.h"
#include "modules/challenge/IChallengeGame.h"
#include "modules/challenge/IChallengeModel.h"
#include "modules/challenge/InGameChallengePopup.h"
#include "modules/challenge/MenuChallengeBar.h"

namespace Zentrova::Torvella {

namespace {

// The readers below collect their lines; here a wrong part goes to the handler of the
// screen it belongs to, which logs it and leaves that screen out.
void ThrowIfAny(const Engine::ContentErrors& errors) {
    // Joins the collected lines into one exception, so a file with several mistakes still reports
    // them together. An empty list passes through.
    if (!errors.empty()) throw Engine::ContentError(errors.Text());
}

using Engine::JsonReader;
using Framework::AnimationContent;
using Framework::ZentrovaAnimator;
using Gameplay::GameManager;
using namespace Module::Challenge;

// Relative to the content folder, as Content::Load takes it. Readers get the name with "content/"
// in front, so that error lines name the whole path.
constexpr const char* kManagerFile = "challenges/manager.json";

// The game's answers to what the challenges ask of it.
class ChallengeGameLink : public Engine::Component, public IChallengeGame {
public:
    // Looks the game manager up at each call instead of keeping a pointer, so the answer follows
    // whichever instance is current. Without one, this and the two answers below are false.
    bool ChallengesEnabled() const override {
        const GameManager* gm = GameManager::instance;
        return gm && gm->challengesEnabled;
    }
    bool RunInProgress() const override {
        const GameManager* gm = GameManager::instance;
        return gm && gm->gameStarted;
    }
    // True for every mode other than Standard, so a mode added to the enum counts as preset until
    // this test changes.
    bool PresetMode() const override {
        const GameManager* gm = GameManager::instance;
        return gm && gm->gameMode != Gameplay::GameMode::Standard;
    }
    // No value while there is no theme builder or it has no current theme; the caller must have a
    // color of its own for that case.
    std::optional<glm::vec4> ThemeAccent() const override {
        const Themes::ThemeBuilder* builder = Themes::ThemeBuilder::instance;
        if (!builder || !builder->currentTheme) return std::nullopt;
        return builder->currentTheme->levelCompleteColor;
    }

protected:
    // Registers under the interface, not the concrete class, so the challenge module can find the
    // game without knowing this type.
    void Awake() override { Engine::Provide<IChallengeGame>(*this, this); }
};

// Turns a misspelled key into an error. Since most fields are optional, "progresBar" would
// otherwise just read as an absent "progressBar". A key newly read from a file must be added to
// its list as well.
void CheckKeys(const JsonReader& r, std::initializer_list<std::string_view> known) {
    if (!r.json().is_object()) r.FailHere("an object");
    for (const auto& [key, value] : r.json().items())
        if (std::find(known.begin(), known.end(), key) == known.end()) r.Fail(key, "a known key", "an unknown key");
}

// "Panel/Done/Title" below `root`; fails naming the path when it is not there.
Engine::GameObject* Resolve(const JsonReader& r, std::string_view key, const std::string& path,
                            Engine::GameObject& root) {
    // Goes down one name at a time: "Panel/Done/Title" finds "Panel" (0 to 5), then "Done" (6 to
    // 10), then "Title" (11 to the end). An empty path skips the loop and gives the root itself.
    Engine::Transform* t = &root.transform();
    size_t start = 0;
    while (t && !path.empty()) {
        const size_t slash = path.find('/', start);
        t = t->Find(
            std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        // Must leave before the next line: after the last name slash is npos, and npos + 1 wraps
        // to 0, which would start the path again from its first name.
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!t) r.Fail(key, "the path of an element of the screen", "\"" + path + "\", which is not there");
    return &t->gameObject();
}

template <class C>
C* ResolveComponent(const JsonReader& r, std::string_view key, Engine::GameObject& root, const char* what) {
    // The key must be present here; callers with an optional field test Has first. The result is
    // never null, because a missing element and a missing component both fail.
    C* c = Resolve(r, key, r.String(key), root)->GetComponent<C>();
    if (!c) r.Fail(key, what, "an element without one");
    return c;
}

// The number labels: "{N}" of their term becomes the number of the challenge done, or
// of the next one.
template <class Callback>
void NumberLabels(const JsonReader& fields, std::string_view key, Engine::GameObject& root) {
    if (!fields.Has(key)) return;
    for (const JsonReader& p : fields.Array(key)) {
        // The key is empty because the path is the array entry itself, not a member of it.
        Engine::GameObject* o = Resolve(p, "", p.AsString(), root);
        // The replacement works on a term's text, so a label without a LocalizedText is refused
        // here instead of showing "{N}" or nothing at run time.
        if (!o->GetComponent<Engine::LocalizedText>()) p.FailHere("the path of a text with a term");
        auto* replace = o->AddComponent<CallBackReplace>();
        replace->callbackList.push_back({"{N}", std::make_shared<Callback>()});
    }
}

// A screen of the challenge canvas as content describes it: its layout and its
// animations by id, the layout hidden before any animator joins it (an animator works
// out its ends from the resting layout the first time it shows).
struct BuiltScreen {
    Engine::GameObject* root = nullptr;
    std::map<std::string, ZentrovaAnimator*, std::less<>> animations;

    // An absent key gives null, so a screen may do without that animation, while an id that
    // matches none is an error. Call it only after ReadAnimations has filled the map.
    ZentrovaAnimator* Animation(const JsonReader& r, std::string_view key) const {
        if (!r.Has(key)) return nullptr;
        auto found = animations.find(r.String(key));
        if (found == animations.end())
            r.Fail(key, "the id of an animation of this screen", "\"" + r.String(key) + "\"");
        return found->second;
    }
};

void ReadAnimations(const JsonReader& r, const AnimationContent::CurveSet& curves, BuiltScreen& screen) {
    if (!r.Has("animations")) return;
    // Links are made in a second pass, once every id is known, so an entry may name a later one:
    // "in" can list "glow" in finishAnimations although "glow" comes after it in the array.
    std::vector<std::pair<ZentrovaAnimator*, JsonReader>> chains;
    for (const JsonReader& a : r.Array("animations")) {
        CheckKeys(a, {"path", "id", "entry", "startAnimations", "finishAnimations"});
        Engine::GameObject* target = Resolve(a, "path", a.String("path"), *screen.root);
        const std::string id = a.String("id");
        // A second use of an id would replace the first in the map, and every link to it would
        // silently go to the later animator.
        if (screen.animations.count(id)) a.Fail("id", "an id not used before in this screen", "\"" + id + "\"");
        Engine::ContentErrors errors;
        auto entry = AnimationContent::ReadEntry(a.Child("entry"), curves, target, errors);
        // Checked before the component is added, so an entry with errors never becomes an
        // animator.
        ThrowIfAny(errors);
        auto* animator = target->AddComponent<ZentrovaAnimator>(std::move(entry), id);
        screen.animations[id] = animator;
        chains.emplace_back(animator, a);
    }
    // Ids resolve within this screen only; an animation of another screen cannot be linked.
    auto lookup = [&](const JsonReader& where) {
        auto found = screen.animations.find(where.AsString());
        if (found == screen.animations.end()) where.FailHere("the id of an animation of this screen");
        return found->second;
    };
    // Links are appended in the order of the file, to whatever the wrapper already holds.
    for (auto& [animator, a] : chains) {
        if (a.Has("startAnimations"))
            for (const JsonReader& id : a.Array("startAnimations"))
                animator->animationWrapper->StartAnimations.emplace_back(lookup(id));
        if (a.Has("finishAnimations"))
            for (const JsonReader& id : a.Array("finishAnimations"))
                animator->animationWrapper->FinishAnimations.emplace_back(lookup(id));
    }
}

// Builds the screen of `file` on the canvas, hands it to `finish` to take its fields,
// and leaves nothing behind when anything in the file is wrong.
template <class Finish>
void BuildScreen(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file,
                 std::initializer_list<std::string_view> keys, bool startHidden, Finish&& finish) {
    // Kept as a local for the whole function, because the reader and the child readers handed to
    // finish work on it.
    const nlohmann::json document = Engine::Content::Load(file);
    const JsonReader r(document, "content/" + file);
    CheckKeys(r, keys);
    AnimationContent::CurveSet curves;
    // Without the key the set stays empty and is still passed to ReadAnimations. The curves are
    // read before anything is built, so a bad curve file costs no cleanup.
    if (r.Has("curves")) {
        const std::string curveFile = r.String("curves");
        Engine::ContentErrors errors;
        curves =
            AnimationContent::ReadCurves(JsonReader(Engine::Content::Load(curveFile), "content/" + curveFile), errors);
        ThrowIfAny(errors);
    }
    BuiltScreen screen;
    Engine::ContentErrors layoutErrors;
    screen.root = Engine::UiBuilder::Build(r.Child("layout"), scene, &canvas, layoutErrors);
    ThrowIfAny(layoutErrors);
    try {
        if (startHidden) screen.root->SetActive(false);
        ReadAnimations(r, curves, screen);
        // Stands in for an absent "fields": an empty object, so every Has is false and CheckKeys
        // passes, and finish needs no special case. Static, so it outlives each reader made on it.
        static const nlohmann::json kNone = nlohmann::json::object();
        const JsonReader fields = r.Has("fields") ? r.Child("fields") : JsonReader(kNone, r.file(), "/fields");
        finish(r, fields, screen);
    } catch (...) {
        scene.Destroy(screen.root);
        throw;
    }
}

// The completion screen (content/ui/challenge_complete.json) and the chain link that
// shows it.
void BuildEndScreen(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file) {
    Engine::GameObject* root = nullptr;
    BuildScreen(
        scene, canvas, file,
        {"curves", "stage1", "stage2", "stage3", "delay_before_2", "delay_before_3", "fields", "animations", "layout"},
        true, [&](const JsonReader& r, const JsonReader& fields, BuiltScreen& screen) {
            // Carried out of the callback for the link below, which is made only when BuildScreen
            // returns.
            root = screen.root;
            auto* stages = root->AddComponent<ChallengeCompletedAnimationStages>();
            stages->stage1 = screen.Animation(r, "stage1");
            stages->stage2 = screen.Animation(r, "stage2");
            stages->stage3 = screen.Animation(r, "stage3");
            // The component's own value is the fallback, and a negative delay counts as none: -2
            // becomes 0.
            stages->delay_before_2 = std::max(0.0f, r.Float("delay_before_2", stages->delay_before_2));
            stages->delay_before_3 = std::max(0.0f, r.Float("delay_before_3", stages->delay_before_3));

            auto* texts = root->AddComponent<ChallengeCompletedText>();
            CheckKeys(fields, {"completedChallengeText", "descriptionCompletedText", "newChallengeText",
                               "descriptionNewText", "textReward", "completedNumber", "newNumber"});
            // Each text is optional and its pointer keeps its initial value when the key is
            // absent; a key that is present must lead to an element with the right component.
            if (fields.Has("completedChallengeText"))
                texts->completedChallengeText = ResolveComponent<Engine::LocalizedText>(
                    fields, "completedChallengeText", *root, "a text with a term");
            if (fields.Has("newChallengeText"))
                texts->newChallengeText =
                    ResolveComponent<Engine::LocalizedText>(fields, "newChallengeText", *root, "a text with a term");
            if (fields.Has("descriptionCompletedText"))
                texts->descriptionCompletedText =
                    ResolveComponent<Engine::Text>(fields, "descriptionCompletedText", *root, "a text");
            if (fields.Has("descriptionNewText"))
                texts->descriptionNewText =
                    ResolveComponent<Engine::Text>(fields, "descriptionNewText", *root, "a text");
            if (fields.Has("textReward"))
                texts->textReward = ResolveComponent<Engine::Text>(fields, "textReward", *root, "a text");
            // The two lists differ only in the callback that supplies the number: the challenge
            // just completed, or the next one.
            NumberLabels<LocalizationCompletedChallenge>(fields, "completedNumber", *root);
            NumberLabels<LocalizationNewChallenge>(fields, "newNumber", *root);
        });
    // The link sits on an object of its own, since the screen's root starts inactive. If the
    // screen fails, the exception passes this point and no link with an empty endScreen is left in
    // the chain.
    Engine::GameObject* link = scene.CreateObject("ChallengeEndGameEventManager");
    link->AddComponent<ChallengeEndGameEventManager>()->endScreen = root;
}

// The banner of a target reached during a run (content/ui/challenge_popup.json): a
// view of the chain, on an object that stays active (its first child is the banner).
void BuildPopup(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file) {
    BuildScreen(scene, canvas, file,
                {"curves", "moveInAnimation", "moveOutAnimation", "disableAfterTime", "fields", "animations", "layout"},
                false, [&](const JsonReader& r, const JsonReader& fields, BuiltScreen& screen) {
                    // Checked before the component is added, as the popup relies on that first
                    // child. Failing here makes BuildScreen remove the layout again.
                    if (screen.root->transform().children().empty())
                        r.Fail("layout", "a popup with its banner as first child", "none");
                    auto* popup = screen.root->AddComponent<InGameChallengePopup>();
                    popup->moveInAnimation = screen.Animation(r, "moveInAnimation");
                    popup->moveOutAnimation = screen.Animation(r, "moveOutAnimation");
                    popup->disableAfterTime = std::max(0.0f, r.Float("disableAfterTime", popup->disableAfterTime));
                    CheckKeys(fields, {"description", "number"});
                    if (fields.Has("description"))
                        popup->description =
                            ResolveComponent<Engine::Text>(fields, "description", *screen.root, "a text");
                    // The number of the challenge whose target was reached: the one after those done.
                    NumberLabels<LocalizationNewChallenge>(fields, "number", *screen.root);
                });
}

// The current challenge on the main menu (content/ui/challenge_bar.json), under
// `parent`: when that is the menu, the menu's opening and closing move it (its tweens
// are the menu's); elsewhere it follows the menu's events with its own.
MenuChallengeBar* BuildBar(Engine::Scene& scene, Engine::Transform& parent, const std::string& file,
                           bool followsParent) {
    // Set inside the callback. A failure leaves by exception, so the pointer returned is never
    // null and never that of a destroyed bar.
    MenuChallengeBar* bar = nullptr;
    // The allowed keys leave out "curves" and "animations", so those steps of BuildScreen do
    // nothing here; the bar moves by "tweens" instead.
    BuildScreen(
        scene, parent, file, {"fields", "tweens", "layout"}, false,
        [&](const JsonReader& r, const JsonReader& fields, BuiltScreen& screen) {
            Engine::GameObject& root = *screen.root;
            bar = root.AddComponent<MenuChallengeBar>();
            bar->alwaysActive = followsParent;
            CheckKeys(fields, {"smallBar", "largeBar", "challengeNumberText", "smallChallengeNumberText",
                               "challengeDescriptionText", "smallChallengeDescriptionText", "challengeProgressText",
                               "progressBar", "progressFill", "skipButton", "expandButton", "collapseButton",
                               "disableOnAllChallengesComplete", "enableOnAllChallengesComplete", "progressTextColor2",
                               "progressBarSpeed", "progressBarDelay"});
            // This helper and the next give null for an absent key and throw for a wrong one, so
            // the bar has to cope with any of these pointers being null.
            auto rect = [&](std::string_view key) {
                return fields.Has(key) ? ResolveComponent<Engine::RectTransform>(fields, key, root, "an element")
                                       : nullptr;
            };
            auto term = [&](std::string_view key) {
                return fields.Has(key)
                           ? ResolveComponent<Engine::LocalizedText>(fields, key, root, "a text with a term")
                           : nullptr;
            };
            // Weak references, so the bar does not keep these elements alive. An absent key gives
            // an empty list.
            auto objects = [&](std::string_view key) {
                std::vector<Engine::Weak<Engine::GameObject>> out;
                if (fields.Has(key))
                    for (const JsonReader& p : fields.Array(key)) out.emplace_back(Resolve(p, "", p.AsString(), root));
                return out;
            };
            bar->smallBar = rect("smallBar");
            bar->largeBar = rect("largeBar");
            bar->challengeNumberText = term("challengeNumberText");
            bar->smallChallengeNumberText = term("smallChallengeNumberText");
            // A description shows the challenge's own term, so a plain text gets one to follow.
            auto description = [&](std::string_view key) -> Engine::LocalizedText* {
                if (!fields.Has(key)) return nullptr;
                Engine::GameObject& o = ResolveComponent<Engine::Text>(fields, key, root, "a text")->gameObject();
                auto* localized = o.GetComponent<Engine::LocalizedText>();
                // Reuses the element's own LocalizedText when there is one, so that two of them
                // never compete for the same text.
                return localized ? localized : o.AddComponent<Engine::LocalizedText>();
            };
            bar->challengeDescriptionText = description("challengeDescriptionText");
            bar->smallChallengeDescriptionText = description("smallChallengeDescriptionText");
            if (fields.Has("challengeProgressText"))
                bar->challengeProgressText =
                    ResolveComponent<Engine::Text>(fields, "challengeProgressText", root, "a text");
            if (fields.Has("progressBar"))
                bar->progressBar = ResolveComponent<Engine::Slider>(fields, "progressBar", root, "a slider");
            if (fields.Has("progressFill"))
                bar->progressFill = ResolveComponent<Engine::Image>(fields, "progressFill", root, "an image");
            bar->disableOnAllChallengesComplete = objects("disableOnAllChallengesComplete");
            bar->enableOnAllChallengesComplete = objects("enableOnAllChallengesComplete");
            bar->progressTextColor2 = fields.Color("progressTextColor2", bar->progressTextColor2);
            // Speed and delay fall back to the bar's defaults and are held at 0 or above.
            bar->progressBarSpeed = std::max(0.0f, fields.Float("progressBarSpeed", bar->progressBarSpeed));
            bar->progressBarDelay = std::max(0.0f, fields.Float("progressBarDelay", bar->progressBarDelay));
            bar->skipButtonToggleEvent = "MenuChallengeBarSkip";
            if (fields.Has("skipButton")) {
                auto* skip = ResolveComponent<Engine::Button>(fields, "skipButton", root, "a button");
                bar->skipButton = skip;
                // Capturing the bar as a plain pointer works because the button is found at or
                // below the root that carries the bar, so both belong to the same tree. The same
                // holds for the two buttons below.
                skip->onClick.Add([bar] { bar->OnSkipPressed(); });
            }
            if (fields.Has("expandButton"))
                ResolveComponent<Engine::Button>(fields, "expandButton", root, "a button")->onClick.Add([bar] {
                    bar->SetLargeBar(true);
                });
            if (fields.Has("collapseButton"))
                ResolveComponent<Engine::Button>(fields, "collapseButton", root, "a button")->onClick.Add([bar] {
                    bar->SetLargeBar(false);
                });
            // Unlike the fields, these are read one by one with a fresh error list, so the first
            // bad entry ends the build.
            if (r.Has("tweens"))
                for (const JsonReader& entry : r.Array("tweens")) {
                    Engine::ContentErrors errors;
                    std::optional<Engine::AuthoredTween> read = Engine::AuthoredTween::FromJson(entry, errors);
                    ThrowIfAny(errors);
                    // Covers a reader that gives no tween and no error line either; the value is
                    // dereferenced next.
                    if (!read) entry.FailHere("a tween");
                    Engine::AuthoredTween t = std::move(*read);
                    // The authored path is looked up from the bar's root. It is then cleared, as
                    // the component is added straight to the element found.
                    Engine::GameObject* target = Resolve(entry, "target", t.target, root);
                    t.target.clear();
                    auto* tween = target->AddComponent<Engine::TweenAnimation>(t);
                    // On the menu's content the tweens are left to the menu. Elsewhere nothing
                    // else would play them, so the bar keeps its own list.
                    if (!followsParent) bar->openAnimations.emplace_back(tween);
                }
        });
    return bar;
}

// The bar sits on the main menu's content, so it comes and goes with the menu (and
// under the menu's dialog); without a main menu it follows the menu's events on the
// challenge canvas. Its layout is the one the player last chose.
void PlaceBar(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file) {
    UI::MainMenu* menu = UI::MainMenu::instance;
    // Null both without a main menu and when the menu has no content; either way the bar goes on
    // the canvas and followsParent is false.
    Engine::GameObject* content = menu ? menu->content.Get() : nullptr;
    MenuChallengeBar* bar = BuildBar(scene, content ? content->transform() : canvas, file, content != nullptr);
    using Saving = Framework::Saving::SaveManager;
    // Read only when a choice has been saved, so the bar keeps its own default for a player who
    // never made one.
    if (Saving::Exists(UI::MainMenu::MainMenu_ChallengesExpanded))
        bar->largeBarEnabled = Saving::Load<bool>(UI::MainMenu::MainMenu_ChallengesExpanded);
    // Finds the menu when the layout changes, not now, so the callback holds no pointer to a menu
    // that may be gone by then. Without a menu the change is not passed on.
    bar->onLayoutChanged = [](bool large) {
        if (UI::MainMenu* m = UI::MainMenu::instance) m->SetChallengesExpanded(large);
    };
}

// The skip question in the game's dialog, in the player's language: "Buy" pays.
void AskToSkip(const std::string& title, const std::string& message,
               std::function<void(const std::string& buttonPressed)> answer) {
    Framework::Menu::MenuDialog* dialog = Framework::Menu::MenuDialog::instance;
    const ChallengeManager* manager = Engine::FindService<ChallengeManager>();
    // All three are needed: the dialog to ask with, the manager and its controller for the number
    // and the price. Otherwise the given title and message go to the log and answer is not called.
    if (!dialog || !manager || !manager->challengeController) {
        Engine::Log::Warning("Challenge skip: no dialog to ask " + title + " (" + message + ")");
        return;
    }
    // Leaves a dialog already on screen alone: this question is dropped and answer is not called,
    // so pressing skip again cannot stack a second one.
    if (dialog->IsShown()) return;
    const Engine::Localization& words = Engine::Localization::Main();
    const IChallengeModel* model = manager->GetCurrentChallenge();
    const std::string number = std::to_string(model ? model->GetChallengeNumber() : 0);
    const std::string price = std::to_string(manager->challengeController->GetChallengePrice());
    const std::string buy = words.Translate("Buy");
    // The number and price go into the translated texts: with challenge 7 at a price of 50, "{N}"
    // in the title becomes "7" and "{P}" in the message becomes "50". The number is 0 when there
    // is no current challenge.
    dialog->Ask(Engine::TextFormat::ReplaceAll(words.Translate("ChallengeSkipTitle"), "{N}", number),
                Engine::TextFormat::ReplaceAll(words.Translate("ChallengeSkipMessage"), "{P}", price),
                {buy, words.Translate("Cancel")}, [answer = std::move(answer), buy](const std::string& pressed) {
                    // The dialog reports the label pressed, which is in the player's language,
                    // while the caller expects the fixed words. Anything but the "Buy" label
                    // counts as "Cancel". The label is captured by value because the press comes
                    // after this function has returned.
                    answer(pressed == buy ? "Buy" : "Cancel");
                });
}

}  // namespace

void BuildChallenges(Engine::Scene& scene) {
    // Declared outside the try, and before the reader, because the reader is used on this document
    // down to the end of the function.
    nlohmann::json document;
    std::optional<JsonReader> r;
    try {
        document = Engine::Content::Load(kManagerFile);
        r.emplace(document, std::string("content/") + kManagerFile);
        CheckKeys(*r, {"settings", "localization", "useLocalization", "allowChallengeTesting", "challengeIndex",
                       "challengeIteration", "canvas", "endScreen", "popup", "bar"});
    } catch (const Engine::ContentError& e) {
        // The only failure that stops everything: without this document there is nothing to say
        // what to build.
        Engine::ContentReport::Of(scene).Tolerated(e, "the challenges are not built");
        return;
    }
    std::shared_ptr<ChallengeSettings> settings;
    try {
        settings = ChallengeSettings::Load(r->String("settings", ChallengeSettings::kDefaultFile));
    } catch (const Engine::ContentError& e) {
        // The settings pointer stays null and the build goes on, so the manager is still created,
        // with no settings.
        Engine::ContentReport::Of(scene).Tolerated(e, "no challenges run");
    }
    if (r->Has("localization")) {
        Engine::ContentErrors words;
        Engine::Localization::Main().LoadFile(r->String("localization"), words);
        // Bad words are reported but do not stop the build.
        Engine::ContentReport::Of(scene).Tolerated(words, "the challenges' labels show their terms");
    }

    Engine::GameObject* managerObject = scene.CreateObject("ChallengeManager");
    // Added before the manager, so the component that answers for the game is already on the
    // object when the manager joins it.
    managerObject->AddComponent<ChallengeGameLink>();
    auto* manager = managerObject->AddComponent<ChallengeManager>(settings);
    // The chain's entry of the progress screen registers on its first frame.
    managerObject->AddComponent<ChallengeProgress>();
    try {
        // Each current value is passed as the fallback, so every one of these keys may be left
        // out.
        manager->useLocalization = r->Bool("useLocalization", manager->useLocalization);
        manager->allowChallengeTesting = r->Bool("allowChallengeTesting", manager->allowChallengeTesting);
        manager->challengeIndex = r->Int("challengeIndex", manager->challengeIndex);
        manager->challengeIteration = r->Int("challengeIteration", manager->challengeIteration);
    } catch (const Engine::ContentError& e) {
        Engine::ContentReport::Of(scene).Tolerated(e, "the challenge manager keeps its defaults");
    }

    Engine::GameObject* canvas = nullptr;
    try {
        // The animators' handler is made only when none exists, so one already set up by another
        // part of the game is shared.
        if (!Framework::ZentrovaAnimationHandler::InstanceExists())
            scene.CreateObject("ZentrovaAnimationHandler")->AddComponent<Framework::ZentrovaAnimationHandler>();
        Engine::ContentErrors errors;
        canvas = r->Has("canvas") ? Engine::UiBuilder::Build(r->Child("canvas"), scene, nullptr, errors) : nullptr;
        ThrowIfAny(errors);
        // A manager file without "canvas" is allowed: the manager runs without any screens, and
        // nothing is reported.
        if (!canvas) return;
        canvas->AddComponent<ChallengeCanvas>();
    } catch (const Engine::ContentError& e) {
        Engine::ContentReport::Of(scene).Tolerated(e, "the challenge screens are not built");
        return;
    }
    // Each screen on its own: one that cannot be built leaves the other.
    const std::pair<const char*, void (*)(Engine::Scene&, Engine::Transform&, const std::string&)> screens[] = {
        {"endScreen", &BuildEndScreen}, {"popup", &BuildPopup}};
    // Has its own try, since a broken bar must not take the completion screen and the popup with
    // it.
    try {
        if (r->Has("bar")) PlaceBar(scene, canvas->transform(), r->String("bar"));
    } catch (const Engine::ContentError& e) {
        Engine::ContentReport::Of(scene).Tolerated(e, "the challenge bar is not built");
    }
    // Set only once the canvas exists; both early returns above leave the manager without this
    // prompt.
    manager->skipPrompt = AskToSkip;
    for (const auto& [key, build] : screens) {
        // The try is inside the loop, so a fault in "endScreen" is reported under that key and
        // "popup" is still built. An absent key skips its screen silently.
        try {
            if (r->Has(key)) build(scene, canvas->transform(), r->String(key));
        } catch (const Engine::ContentError& e) {
            Engine::ContentReport::Of(scene).Tolerated(
                e, std::string("the challenge screen of \"") + key + "\" is not built");
        }
    }
}

}  // namespace Zentrova::Torvella
