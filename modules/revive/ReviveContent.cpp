/*
 * Turns two JSON files into a working revive offer: one for the offer's data and the manager, and
 * the screen file it names. BuildRevive fills an inactive manager, then BuildScreen lays out the
 * interface, attaches the ReviveScreen component and resolves named elements, buttons and tweens
 * inside that layout. Errors gather in one shared list, and both functions compare its size before
 * and after their work to decide whether to go on. Manager and screen are linked, and the manager
 * activated, only when both halves succeed.
 */
#include "modules/revive/ReviveContent.h"

#include <functional>
#include <map>
#include <string_view>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/Fields.h"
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

using Engine::FieldContext;
using Engine::Fields;
using Engine::JsonReader;
using Section = std::optional<JsonReader>;

// What the screen's buttons can do, by name.
enum class Action { Video, Pay, Refuse, SendID };
constexpr std::pair<std::string_view, Action> kActions[] = {
    {"Video", Action::Video}, {"Pay", Action::Pay}, {"Refuse", Action::Refuse}, {"SendID", Action::SendID}};
Engine::EnumNames<Action> FieldEnumNames(Action) {
    return {kActions};
}

// The returned call holds the screen weakly, so a press that comes after the screen is destroyed
// does nothing.
std::function<void()> ActionCall(Action action, ReviveScreen& screen) {
    using Call = void (ReviveScreen::*)();
    // Indexed by the value of Action, so the order must match the enum: SendID is 3 and picks the
    // fourth entry, OnSendIDClick. A new action needs an entry here as well as in kActions.
    static constexpr Call calls[] = {&ReviveScreen::OnClickVideoButton, &ReviveScreen::OnClickAcceptRevive,
                                     &ReviveScreen::OnClickRefuseRevive, &ReviveScreen::OnSendIDClick};
    Engine::Weak<ReviveScreen> weak(&screen);
    const Call call = calls[static_cast<size_t>(action)];
    return [weak, call] {
        if (ReviveScreen* s = weak.Get()) (s->*call)();
    };
}

enum class ScreenType { ReviveScreen };
constexpr std::pair<std::string_view, ScreenType> kScreenTypes[] = {{"ReviveScreen", ScreenType::ReviveScreen}};
Engine::EnumNames<ScreenType> FieldEnumNames(ScreenType) {
    return {kScreenTypes};
}

// content/revive/revive.json
struct ReviveFile {
    ReviveData reviveData;
    Section manager;
    std::string screen;
    static const Fields<ReviveFile>& AuthoredFields() {
        static const Fields<ReviveFile> fields = Fields<ReviveFile>()
                                                     .Add("reviveData", &ReviveFile::reviveData)
                                                     .Add("manager", &ReviveFile::manager)
                                                     .Add("screen", &ReviveFile::screen, Engine::Required());
        return fields;
    }
};

// The screen file: its layout first, then what refers into it.
struct ScreenFile {
    ScreenType type = ScreenType::ReviveScreen;
    std::string content;
    std::string localization;
    // `fields` is kept unread at first because it refers to elements that exist only once `layout`
    // has been built.
    Section fields, layout;
    std::vector<std::pair<std::string, Action>> buttons;
    std::vector<Section> tweens;
    static const Fields<ScreenFile>& AuthoredFields() {
        using S = ScreenFile;
        static const Fields<S> fields = Fields<S>()
                                            .Add("type", &S::type, Engine::Required())
                                            .Add("content", &S::content, Engine::Required())
                                            .Add("localization", &S::localization)
                                            .Add("fields", &S::fields)
                                            .Add("buttons", &S::buttons)
                                            .Add("tweens", &S::tweens)
                                            .Add("layout", &S::layout, Engine::Required());
        return fields;
    }
};

// Resolves a reference inside the screen through the reader that authored fields use, so both
// follow the same lookup rules. Its callers run inside errors.Guard, which tells them whether the
// lookup failed.
template <class C>
C* Find(const JsonReader& at, const FieldContext& inScreen) {
    Engine::Weak<C> found;
    Engine::FieldValue<Engine::Weak<C>>::Read(at, found, inScreen);
    return found.Get();
}

// The screen file; everything is checked before the screen joins the scene.
ReviveScreen* BuildScreen(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file,
                          Engine::ContentErrors& errors) {
    const std::optional<nlohmann::json> document = Engine::Content::LoadChecked(file, errors);
    if (!document) return nullptr;
    const JsonReader r(*document, Engine::Content::Name(file));
    ScreenFile sf;
    // A missing `type`, `content` or `layout` stops here, before an object is created; `layout`
    // can therefore be dereferenced below.
    if (!ScreenFile::AuthoredFields().Apply(r, sf, errors)) return nullptr;
    if (!sf.localization.empty()) {
        // Missing words show their terms: the screen still works.
        Engine::ContentErrors words;
        // Problems go to `words` rather than `errors`, so the caller does not count them against
        // the screen.
        Engine::Localization::Main().LoadFile(sf.localization, words);
        Engine::ContentReport::Of(scene).Tolerated(words, "its terms show in place of their texts");
    }
    Engine::GameObject* root = Engine::UiBuilder::Build(*sf.layout, scene, &canvas, errors);
    if (!root) return nullptr;
    // Counted after the layout is built: a line added from here on, by a field, a button or a
    // tween, drops the whole screen at the end.
    const size_t before = errors.size();
    const FieldContext inScreen{errors, nullptr, root};
    ReviveScreen* screen = nullptr;
    errors.Guard(r, [&] {
        Engine::GameObject* content = Find<Engine::GameObject>(r.At("content"), inScreen);
        // Hidden before the screen component is added, so the offer does not show as soon as it is
        // built.
        content->SetActive(false);
        screen = root->AddComponent<ReviveScreen>();
        screen->menuScreen = content;
        screen->includedInBreadcrumbs = false;
        if (sf.fields) ReviveScreen::AuthoredFields().Apply(*sf.fields, *screen, inScreen);
        // The file may leave the countdown out, so the reference is tested first; when present it
        // starts hidden.
        if (Engine::GameObject* countdown = screen->countdownAnimation.Get()) countdown->SetActive(false);
        for (const auto& entry : sf.buttons) {
            const JsonReader at = r.At("buttons").At(entry.first);
            const Action action = entry.second;
            // Each button has its own guard, so one bad name is noted and the remaining buttons
            // are still checked in the same pass.
            errors.Guard(at, [&] {
                // The element's name is the entry's key, so it is wrapped as a JSON string to suit
                // Find; file and path come from the entry, so an error points there.
                auto* button =
                    Find<Engine::Button>(JsonReader(nlohmann::json(entry.first), at.file(), at.path()), inScreen);
                button->onClick.Add(ActionCall(action, *screen));
                button->gameObject().AddComponent<ButtonClickSpamPrevention>();
            });
        }
        // Read once the layout exists: it names the interface properties they animate.
        for (const Section& t : sf.tweens) {
            std::optional<Engine::AuthoredTween> tween = Engine::AuthoredTween::FromJson(*t, errors);
            if (!tween) continue;
            // The tween lives on the element it moves, so a query on an element (the
            // countdown's) finds its own tweens.
            const JsonReader target = t->Has("target") ? t->At("target") : *t;
            Engine::GameObject* on = nullptr;
            if (!errors.Guard(target, [&] { on = Find<Engine::GameObject>(target, inScreen); })) continue;
            tween->target.clear();
            on->AddComponent<Engine::TweenAnimation>(std::move(*tween));
        }
    });
    // Success means no new lines, not an empty list, because the caller's earlier errors may be in
    // it too.
    if (errors.size() == before) return screen;
    scene.Destroy(root);
    return nullptr;
}

}  // namespace

Engine::EnumNames<ReviveOverride> FieldEnumNames(ReviveOverride) {
    static constexpr std::pair<std::string_view, ReviveOverride> names[] = {
        {"No", ReviveOverride::No},
        {"YesVideo", ReviveOverride::YesVideo},
        {"YesCurrency", ReviveOverride::YesCurrency}};
    return {names};
}

const Engine::Fields<ReviveData>& ReviveData::AuthoredFields() {
    using D = ReviveData;
    // Built on the first call and shared afterwards. ReviveTimer alone has a range: 600 passes,
    // while 0 and 600.5 are refused. The fields are optional, so an omitted timer stays at 5.
    static const Engine::Fields<D> fields =
        Engine::Fields<D>()
            .Add("OfferVideoForRevive", &D::OfferVideoForRevive)
            .Add("ReviveTimer", &D::ReviveTimer,
                 Engine::Expect{"seconds above 0 and at most 600", [](float t) { return t > 0.0f && t <= 600.0f; }})
            .Add("EnableHighscoreRevive", &D::EnableHighscoreRevive)
            .Add("MinimumHighscore", &D::MinimumHighscore)
            .Add("PercentFromHighscore", &D::PercentFromHighscore)
            .Add("EnableChallengeRevive", &D::EnableChallengeRevive)
            .Add("MinimumChallenge", &D::MinimumChallenge)
            .Add("PercentFromXValueChallenge", &D::PercentFromXValueChallenge)
            .Add("PercentFromZValueChallenge", &D::PercentFromZValueChallenge);
    return fields;
}

ReviveObjects BuildRevive(Engine::Scene& scene, Engine::Transform& canvas, Engine::ContentErrors& errors,
                          const std::string& file) {
    const std::optional<nlohmann::json> document = Engine::Content::LoadChecked(file, errors);
    if (!document) return {};
    ReviveFile rf;
    // The baseline for this build: starting at 2 lines and still at 2 after the manager's fields
    // means this file added none.
    const size_t before = errors.size();
    if (!ReviveFile::AuthoredFields().Apply(JsonReader(*document, Engine::Content::Name(file)), rf, errors)) return {};
    Engine::GameObject* managerObject = scene.CreateObject("ReviveManager");
    // Inactive while it is filled, so the manager does not run with fields unset or without its
    // screen.
    managerObject->SetActive(false);
    auto* manager = managerObject->AddComponent<ReviveManager>();
    manager->reviveData = rf.reviveData;
    manager->reviveUIData.UITemplate = rf.screen;
    if (rf.manager) ReviveManager::AuthoredFields().Apply(*rf.manager, *manager, errors);
    // A bad manager field skips the screen altogether, since the manager is then discarded anyway.
    ReviveScreen* screen = errors.size() == before ? BuildScreen(scene, canvas, rf.screen, errors) : nullptr;
    if (!screen) {
        // BuildScreen has already destroyed its own root on failure, so the manager's object is
        // what remains to remove.
        scene.Destroy(managerObject);
        return {};
    }
    manager->reviveUIInstance = &screen->gameObject();
    manager->reviveScreen = screen;
    managerObject->SetActive(true);
    return {manager, screen};
}

}  // namespace Zentrova::Module::Revive
