/*
 * Puts the preset levels and the climb into a scene, and can check a level option ahead of that.
 * BuildLevels loads the settings, registers their templates, adds the two managers on objects of
 * their own and connects the climb's panel. Its helpers add to one shared error list and return
 * early instead of stopping the build, so a single report can cover faults from several content
 * files. CheckLevelOption reads the settings in a scene that lives only for the call.
 */
#include "game/level_manager/LevelsSetup.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/ContentSource.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/AuthoredTween.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/gameplay/AutoplayBot.h"
#include "game/level/FireballBlock.h"
#include "game/level_manager/LevelManager.h"
#include "game/level_manager/LevelingManager.h"
#include "game/themes/TemplateLibrary.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"

namespace Zentrova::Torvella {

namespace {

const char* kPanelFile = "levels/leveling_panel.json";

// content/levels/leveling_panel.json: the interface ("panel"), where its
// parts are ("parts", the leveling manager's references) and the two tweens.
struct PanelFile {
    // The tweens are read once the panel exists: its interface names the
    // properties they animate.
    std::optional<Engine::JsonReader> panel, parts, panelAnimation, levelupCircleAnimation;

    // When these fields cannot be applied, BuildPanel returns before it has built any element.
    static const Engine::Fields<PanelFile>& AuthoredFields() {
        using P = PanelFile;
        static const Engine::Fields<P> fields =
            Engine::Fields<P>()
                .Add("panel", &P::panel, Engine::Required())
                .Add("parts", &P::parts, Engine::Required())
                .Add("panelAnimation", &P::panelAnimation, Engine::Required())
                .Add("levelupCircleAnimation", &P::levelupCircleAnimation, Engine::Required());
        return fields;
    }
};

// The result is never null: when loading fails the caller gets default settings and can go on to
// the other content, while the fault stays in the error list.
std::shared_ptr<const Level::LevelSettings> LoadSettings(Engine::ContentErrors& errors) {
    if (auto settings = Level::LevelSettings::Load(Level::LevelSettings::kDefaultFile, errors)) return settings;
    return std::make_shared<Level::LevelSettings>();
}

void RegisterTemplates(Engine::Scene& scene, const Level::LevelSettings& settings, Engine::ContentErrors& errors) {
    // Settings may name no template file; that is not an error.
    if (settings.templates.empty()) return;
    Themes::ThemeBuilder* builder = Themes::ThemeBuilder::instance.Get();
    // The templates are read against the current theme, or against the fallback when there is no
    // builder or it has no theme yet.
    std::shared_ptr<Themes::Theme> theme =
        builder && builder->currentTheme ? builder->currentTheme : Themes::Theme::Fallback();
    Themes::TemplateLibrary library;
    if (!library.AddFile(settings.templates, *theme, errors)) return;
    // The fireball's name is registered once more below, with a builder of its own that adds the
    // component.
    library.Register(scene);
    // The fireball block carries its fire keeper, which content cannot name.
    if (!settings.fireball.empty() && library.Has(settings.fireball))
        scene.RegisterTemplate(settings.fireball,
                               [library, name = settings.fireball](Engine::Scene& s, Engine::Transform* parent) {
                                   // Builds from the captured copy of the library, because the
                                   // local one is gone by the time a block is made. A failed build
                                   // is passed on as null.
                                   Engine::GameObject* o = library.Build(name, s, parent);
                                   if (o) o->AddComponent<Level::FireballBlock>();
                                   return o;
                               });
}

// The climb's panel: the interface, the manager's references into it and the two tweens.
void BuildPanel(Engine::Scene& scene, LevelingManager& leveling, Engine::ContentErrors& errors) {
    // Without the panel the manager's references stay empty; its methods check each one before
    // use, so the climb can still count levels.
    std::optional<nlohmann::json> j = Engine::Content::LoadChecked(kPanelFile, errors);
    if (!j) return;
    PanelFile file;
    if (!PanelFile::AuthoredFields().Apply(Engine::JsonReader(*j, Engine::Content::Name(kPanelFile)), file, errors))
        return;
    // The interface has to exist first: the part references and the tween targets below are looked
    // up from its root.
    Engine::GameObject* root = Engine::UiBuilder::Build(*file.panel, scene, nullptr, errors);
    if (!root) return;
    const Engine::FieldContext inPanel{errors, nullptr, root};
    // The tweens are added only when the manager's references could be applied.
    if (!LevelingManager::AuthoredFields().Apply(*file.parts, leveling, inPanel)) return;
    // Each tween sits on the element it names.
    auto tween = [&](const Engine::JsonReader& at) -> Engine::TweenAnimation* {
        std::optional<Engine::AuthoredTween> t = Engine::AuthoredTween::FromJson(at, errors);
        if (!t) return nullptr;
        // Checked here so that a missing target gets an error that says what is expected, before
        // the path is read.
        if (!at.Has("target")) {
            errors.Add(at.ErrorAt("target", "the path of an element of the panel", "nothing (missing)"));
            return nullptr;
        }
        Engine::Weak<Engine::GameObject> target;
        const Engine::JsonReader path = at.At("target");
        if (!errors.Guard(path,
                          [&] { Engine::FieldValue<Engine::Weak<Engine::GameObject>>::Read(path, target, inPanel); }))
            return nullptr;
        // The element has been found above and the tween is added to it directly, so the path is
        // no longer needed. Automatic play is off because the manager starts both tweens itself,
        // in ShowPanel and LevelUp.
        t->target.clear();
        t->autoPlay = false;
        return target->AddComponent<Engine::TweenAnimation>(*t);
    };
    // A tween that could not be made leaves its reference empty. Without the slide, HidePanel
    // switches the panel off with no wait.
    leveling.panelAnimation = tween(*file.panelAnimation);
    leveling.levelupCircleAnimation = tween(*file.levelupCircleAnimation);
}

}  // namespace

std::string CheckLevelOption(Engine::ContentSource& content, const std::string& levelOption) {
    // No option means that no level was asked for, which counts as valid.
    if (levelOption.empty()) return {};
    // A scene of its own, so content is read from this source.
    Engine::Scene reader;
    reader.services().Provide<Engine::ContentSource>(&content, nullptr);
    Engine::Scene::CurrentScope current(reader);
    Engine::ContentErrors errors;
    std::shared_ptr<const Level::LevelSettings> settings =
        Level::LevelSettings::Load(Level::LevelSettings::kDefaultFile, errors);
    // Only the first error is quoted, to keep the answer to one line. This relies on Load adding
    // at least one error whenever it returns null.
    if (!settings) return "there are no preset levels (" + errors.lines().front() + ")";
    int category = 0, level = 0;
    std::string error;
    // The static form takes the settings directly, as there is no level manager at this point.
    if (!LevelManager::LevelManager::ParseLevelOption(settings.get(), levelOption, category, level, error))
        return error;
    return {};
}

std::string BuildLevels(Engine::Scene& scene, const std::string& levelOption) {
    // Preset levels, their templates and the climb's panel are part of the
    // game: anything wrong in them stops the program once the game is built.
    Engine::ContentErrors errors;
    std::shared_ptr<const Level::LevelSettings> settings = LoadSettings(errors);
    RegisterTemplates(scene, *settings, errors);

    Engine::GameObject* levelObject = scene.CreateObject("LevelManager");
    auto* levels = levelObject->AddComponent<LevelManager::LevelManager>();
    levels->levelSettings = settings;

    Engine::GameObject* levelingObject = scene.CreateObject("LevelingManager");
    auto* leveling = levelingObject->AddComponent<LevelingManager>();
    // Must come before the report, so that the panel's faults are in it, and before the check that
    // may hide the panel.
    BuildPanel(scene, *leveling, errors);
    Engine::ContentReport::Of(scene).Fatal(errors);
    // The manager has had its panel only since BuildPanel, so an earlier DisableLeveling found
    // nothing to hide. For players outside the cohort the panel is hidden here.
    if (!leveling->IsLevelingActive()) leveling->DisableLeveling();

    if (levelOption.empty()) return {};
    int category = 0, level = 0;
    std::string error;
    // A bad option is answered only after both managers are in the scene; no start is requested
    // and the bot keeps its values.
    if (!levels->ParseLevelOption(levelOption, category, level, error)) return error;
    levels->StartLevelWhenRunning(category, level);
    // The bot is optional and is looked up just once, so it has to be in the scene before this
    // call.
    if (auto* bot = scene.FindComponent<Gameplay::AutoplayBot>()) {
        bot->category = category;
        bot->level = level;
    }
    return {};
}

}  // namespace Zentrova::Torvella
