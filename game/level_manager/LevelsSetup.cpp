#include "game/level_manager/LevelsSetup.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentSource.h"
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

const char* kSettingsFile = "levels/settings.json";
const char* kPanelFile = "levels/leveling_panel.json";

Engine::GameObject* FindPath(Engine::GameObject& root, const std::string& path) {
    Engine::Transform* t = &root.transform();
    size_t start = 0;
    while (t) {
        const size_t slash = path.find('/', start);
        t = t->Find(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return t ? &t->gameObject() : nullptr;
}

std::shared_ptr<const Level::LevelSettings> LoadSettings() {
    try {
        return Level::LevelSettings::Load(kSettingsFile);
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string(e.what()) + "; the game has no preset levels");
    }
    return std::make_shared<Level::LevelSettings>();
}

void RegisterTemplates(Engine::Scene& scene, const Level::LevelSettings& settings) {
    if (settings.templates.empty()) return;
    Themes::ThemeBuilder* builder = Themes::ThemeBuilder::instance.Get();
    std::shared_ptr<Themes::Theme> theme =
        builder && builder->currentTheme ? builder->currentTheme : Themes::Theme::Fallback();
    try {
        Themes::TemplateLibrary library;
        library.AddFile(settings.templates, *theme);
        library.Register(scene);
        // The fireball block carries its fire keeper, which content cannot name.
        if (!settings.fireball.empty() && library.Has(settings.fireball))
            scene.RegisterTemplate(settings.fireball,
                                   [library, name = settings.fireball](Engine::Scene& s, Engine::Transform* parent) {
                                       Engine::GameObject* o = library.Build(name, s, parent);
                                       if (o) o->AddComponent<Level::FireballBlock>();
                                       return o;
                                   });
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string(e.what()) + "; fireballs and mode effects are missing");
    }
}

// The climb's panel: content/levels/leveling_panel.json holds the interface
// ("panel"), where its parts are ("parts") and the two tweens.
void BuildPanel(Engine::Scene& scene, LevelingManager& leveling) {
    try {
        nlohmann::json j = Engine::Content::Load(kPanelFile);
        Engine::JsonReader r(j, std::string("content/") + kPanelFile);
        Engine::GameObject* root = Engine::UiBuilder::Build(r.Child("panel"), scene);
        Engine::JsonReader parts = r.Child("parts");
        auto part = [&](std::string_view key) {
            const std::string path = parts.String(key);
            Engine::GameObject* o = FindPath(*root, path);
            if (!o) parts.Fail(key, "the path of an element of the panel", "\"" + path + "\"");
            return o;
        };
        leveling.progressBarParent = part("panel");
        leveling.levelSlider = part("slider")->GetComponent<Engine::Slider>();
        leveling.currentLevelText = part("currentLevelText")->GetComponent<Engine::Text>();
        leveling.nextLevelText = part("nextLevelText")->GetComponent<Engine::Text>();
        auto tween = [&](std::string_view key) -> Engine::TweenAnimation* {
            Engine::AuthoredTween t = Engine::AuthoredTween::FromJson(r.Child(key));
            Engine::GameObject* target = FindPath(*root, t.target);
            if (!target) r.Child(key).Fail("target", "the path of an element of the panel", "\"" + t.target + "\"");
            t.target.clear();
            t.autoPlay = false;
            return target->AddComponent<Engine::TweenAnimation>(t);
        };
        leveling.panelAnimation = tween("panelAnimation");
        leveling.levelupCircleAnimation = tween("levelupCircleAnimation");
        if (!leveling.levelSlider) parts.Fail("slider", "an element with a slider", "one without");
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string(e.what()) + "; the climb runs without its panel");
    }
}

}  // namespace

std::string CheckLevelOption(Engine::ContentSource& content, const std::string& levelOption) {
    if (levelOption.empty()) return {};
    // A scene of its own, so content is read from this source.
    Engine::Scene reader;
    reader.services().Provide<Engine::ContentSource>(&content, nullptr);
    Engine::Scene::CurrentScope current(reader);
    std::shared_ptr<const Level::LevelSettings> settings;
    try {
        settings = Level::LevelSettings::Load(kSettingsFile);
    } catch (const Engine::ContentError& e) {
        return std::string("there are no preset levels (") + e.what() + ")";
    }
    int category = 0, level = 0;
    std::string error;
    if (!LevelManager::LevelManager::ParseLevelOption(settings.get(), levelOption, category, level, error))
        return error;
    return {};
}

std::string BuildLevels(Engine::Scene& scene, const std::string& levelOption) {
    std::shared_ptr<const Level::LevelSettings> settings = LoadSettings();
    RegisterTemplates(scene, *settings);

    Engine::GameObject* levelObject = scene.CreateObject("LevelManager");
    auto* levels = levelObject->AddComponent<LevelManager::LevelManager>();
    levels->levelSettings = settings;

    Engine::GameObject* levelingObject = scene.CreateObject("LevelingManager");
    auto* leveling = levelingObject->AddComponent<LevelingManager>();
    BuildPanel(scene, *leveling);
    if (!leveling->IsLevelingActive()) leveling->DisableLeveling();

    if (levelOption.empty()) return {};
    int category = 0, level = 0;
    std::string error;
    if (!levels->ParseLevelOption(levelOption, category, level, error)) return error;
    levels->StartLevelWhenRunning(category, level);
    if (auto* bot = scene.FindComponent<Gameplay::AutoplayBot>()) {
        bot->category = category;
        bot->level = level;
    }
    return {};
}

}  // namespace Zentrova::Torvella
