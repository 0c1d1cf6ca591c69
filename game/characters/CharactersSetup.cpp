#include "game/characters/CharactersSetup.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/localization/Localization.h"
#include "framework/progress/ProgressManager.h"
#include "framework/stats/StatManager.h"
#include "framework/stats/StatsData.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"
#include "game/themes/ThemeManager.h"
#include "modules/character/CharacterManager.h"
#include "modules/character/CharacterProgress.h"
#include "modules/character/CharacterRewardType.h"
#include "modules/character/CharacterSelection.h"
#include "modules/character/IUnlockPresenter.h"

namespace Zentrova::Torvella {

namespace {

using Module::Character::CharacterItem;
using Module::Character::CharacterManager;
using Module::Character::CharacterSelection;
using Module::Character::CharacterSettings;

constexpr const char* kThemeUnlocksFile = "themes/unlocks.json";
constexpr const char* kTermsFile = "localization/characters.json";

// The run's way to the catalogue, the selection and the figure.
class CharactersLink : public Engine::Component, public Gameplay::ICharacters {
public:
    void UnlockCharactersBasedOnUnlockRequirements() override {
        if (CharacterManager* m = Manager()) m->UnlockCharactersBasedOnUnlockRequirements();
    }
    bool CanUnlockRandomCharacter() const override {
        const CharacterManager* m = Manager();
        return m && m->CanUnlockRandomCharacter();
    }
    bool UnlockRandomCharacter(int category, bool show) override {
        CharacterManager* m = Manager();
        return m && m->UnlockRandomCharacter(category, show) != nullptr;
    }
    bool CanPresentUnlock() const override {
        const CharacterManager* m = Manager();
        return m && m->CanPresentUnlock();
    }
    void WhenUnlockClosed(std::function<void()> then) override {
        if (auto* presenter = Engine::FindService<Module::Character::IUnlockPresenter>())
            presenter->WhenClosed(std::move(then));
        else
            then();
    }
    bool IsRandomCharacterSelected() const override {
        CharacterSelection* s = CharacterSelection::instance.Get();
        if (!s) return false;
        s->InitIfNotInited();
        return s->SelectRandomCharacter;
    }
    void PickRandomCharacter() override {
        CharacterSelection* s = CharacterSelection::instance.Get();
        Themes::ThemeBuilder* b = Themes::ThemeBuilder::instance.Get();
        if (!s || !b) return;
        if (auto c = s->GetRandomCharacter(b->currentChar.get())) b->setCharacter(c);
    }

protected:
    void Awake() override { Engine::Provide<Gameplay::ICharacters>(*this, this); }
    void OnDestroy() override {}

private:
    static CharacterManager* Manager() { return Engine::FindService<CharacterManager>(); }
};

// One default character in the builder's own figure: the game still has someone to play.
std::shared_ptr<CharacterSettings> FallbackCatalogue(const std::string& model) {
    auto s = std::make_shared<CharacterSettings>();
    Module::Character::CharacterCategory category;
    category.Name = "Default";
    s->Categories.push_back(category);
    auto c = std::make_shared<CharacterItem>();
    c->ID = 1;
    c->Name = "Sprout";
    c->Model = model;
    s->Characters.push_back(c);
    s->DefaultCharacters.push_back(c);
    s->IncludeInProgress = false;
    s->LinkCharacters();
    return s;
}

void ReadThemeUnlocks(Themes::ThemeManager& manager, const Themes::ThemeBuilder* builder) {
    std::vector<int> ids{0};
    try {
        nlohmann::json j = Engine::Content::Load(kThemeUnlocksFile);
        Engine::JsonReader r(j, std::string("content/") + kThemeUnlocksFile);
        manager.UnlockAllThemes = r.Bool("UnlockAllThemes", false);
        ids.clear();
        for (const Engine::JsonReader& e : r.Array("DefaultThemes")) ids.push_back(e.AsInt());
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(e.what());
    }
    for (int id : ids) {
        std::shared_ptr<Themes::Theme> t = builder ? builder->ThemeWithID(id) : nullptr;
        if (!t) {
            Engine::Log::Warning(std::string("content/") + kThemeUnlocksFile + ": there is no theme " +
                                 std::to_string(id) + " to unlock from the start");
            continue;
        }
        manager.DefaultThemes.push_back(std::move(t));
    }
    // A random theme needs one that is unlocked.
    if (manager.DefaultThemes.empty() && builder && !builder->themes.empty())
        manager.DefaultThemes.push_back(builder->themes.front());
}

}  // namespace

std::vector<std::string> CheckCatalogue(const CharacterSettings& catalogue,
                                        const std::vector<std::shared_ptr<Themes::Theme>>& themes,
                                        const Engine::Scene& scene, const Framework::Stats::StatsData* stats) {
    std::vector<std::string> problems;
    for (int c = 0; c < catalogue.CategoryCount(); ++c) {
        bool themed = false;
        for (const auto& t : themes) themed = themed || (t && t->ID == c);
        if (!themed)
            problems.push_back("category " + std::to_string(c) + " (" +
                               catalogue.Categories[static_cast<size_t>(c)].Name +
                               ") has no theme: its characters show the last theme and unlock none");
    }
    for (const auto& c : catalogue.Characters) {
        if (!scene.HasTemplate(c->Model))
            problems.push_back("character " + c->Name + ": no figure template \"" + c->Model + "\"");
        if (c->UnlockRequirement && c->UnlockBuyPrice == 0 && stats && !stats->GetStat(c->Statistic))
            problems.push_back("character " + c->Name + " needs the statistic \"" + c->Statistic +
                               "\", which does not exist");
    }
    return problems;
}

void BuildCharacters(Engine::Scene& scene) {
    Module::Character::RegisterCharacterRewardKinds();
    Engine::Localization::Main().LoadFile(kTermsFile);

    Themes::ThemeBuilder* builder = Themes::ThemeBuilder::instance.Get();
    std::shared_ptr<CharacterSettings> catalogue;
    try {
        catalogue = CharacterSettings::Load();
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(e.what());
        catalogue = FallbackCatalogue(builder ? builder->characterModel : "Player");
    }
    auto* stats = Engine::FindService<Framework::Stats::StatManager>();
    const std::vector<std::shared_ptr<Themes::Theme>> none;
    for (const std::string& p :
         CheckCatalogue(*catalogue, builder ? builder->themes : none, scene, stats ? stats->statsData.get() : nullptr))
        Engine::Log::Warning(std::string("content/") + CharacterSettings::kDefaultFile + ": " + p);

    Engine::GameObject* characters = scene.CreateObject("CharacterManager");
    characters->AddComponent<CharacterManager>(catalogue);
    characters->AddComponent<CharacterSelection>();
    characters->AddComponent<Module::Character::CharacterProgress>();
    characters->AddComponent<CharactersLink>();

    auto* themes = scene.CreateObject("ThemeManager")->AddComponent<Themes::ThemeManager>();
    ReadThemeUnlocks(*themes, builder);

    // The progress entry registers on its first frame.
    if (!Framework::Progress::ProgressManager::InstanceExists())
        scene.CreateObject("ProgressManager")->AddComponent<Framework::Progress::ProgressManager>();
}

}  // namespace Zentrova::Torvella
