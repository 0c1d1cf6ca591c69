/*
 * Assembles the character side of a scene: it loads the words and the catalogue, compares the
 * catalogue with the scene's themes, templates and statistics, then creates the managers that use
 * it. Content errors are gathered in separate lists, because the scene's report treats a broken
 * catalogue as fatal but tolerates bad words or theme unlocks. Once the scene is built, gameplay
 * reaches the catalogue and selection through CharactersLink, which looks up its targets on each
 * call and answers false or does nothing when they are missing.
 */
#include "game/characters/CharactersSetup.h"

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/Fields.h"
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
        // The manager hands back the unlocked character; the run only needs to know whether there
        // was one, so null becomes false.
        return m && m->UnlockRandomCharacter(category, show) != nullptr;
    }
    bool CanPresentUnlock() const override {
        const CharacterManager* m = Manager();
        return m && m->CanPresentUnlock();
    }
    bool IsRandomCharacterSelected() const override {
        CharacterSelection* s = CharacterSelection::instance.Get();
        if (!s) return false;
        // Initialisation is forced before the flag is read, because this question may arrive
        // before the selection has set itself up.
        s->InitIfNotInited();
        return s->SelectRandomCharacter;
    }
    void PickRandomCharacter() override {
        CharacterSelection* s = CharacterSelection::instance.Get();
        Themes::ThemeBuilder* b = Themes::ThemeBuilder::instance.Get();
        if (!s || !b) return;
        // The current character is passed in for the selection to take into account. A null result
        // leaves the builder's character as it is.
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
    // Builds the smallest catalogue that can be played: one category and one character, listed
    // both among all characters and among the defaults so that a new player owns it. It is kept
    // out of progress.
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
    // Linking comes last, once the category and both character lists are filled.
    s->LinkCharacters();
    return s;
}

// content/themes/unlocks.json: the themes a new player has, or every theme.
struct UnlocksFile {
    bool UnlockAllThemes = false;
    // Theme 0 is the default when the file or this key is absent. It is still only an ID, and
    // ReadThemeUnlocks looks it up like an authored one.
    std::vector<int> DefaultThemes{0};

    static const Engine::Fields<UnlocksFile>& AuthoredFields() {
        static const Engine::Fields<UnlocksFile> fields = Engine::Fields<UnlocksFile>()
                                                              .Add("UnlockAllThemes", &UnlocksFile::UnlockAllThemes)
                                                              .Add("DefaultThemes", &UnlocksFile::DefaultThemes);
        return fields;
    }
};

// Works in two passes: the first reports and drops IDs the builder does not know, the second turns
// the remaining IDs into themes. With themes 0 and 1 and an authored list of [0, 7], the 7 is
// reported and the manager gets theme 0 alone. Without a builder no ID can be resolved, so the
// manager's default list gains nothing.
void ReadThemeUnlocks(Themes::ThemeManager& manager, const Themes::ThemeBuilder* builder,
                      Engine::ContentErrors& errors) {
    // If the file cannot be loaded, the block below is skipped: the manager keeps its own
    // UnlockAllThemes value and the lookup further down uses the initial list.
    UnlocksFile file;
    if (std::optional<nlohmann::json> j = Engine::Content::LoadChecked(kThemeUnlocksFile, errors)) {
        const Engine::JsonReader r(*j, Engine::Content::Name(kThemeUnlocksFile));
        UnlocksFile::AuthoredFields().Apply(r, file, errors);
        manager.UnlockAllThemes = file.UnlockAllThemes;
        // The IDs are copied before the list is rebuilt, so that i keeps counting positions in the
        // list as it was read, which is how the error finds the matching JSON element even after
        // earlier entries were dropped.
        std::vector<int> ids = file.DefaultThemes;
        file.DefaultThemes.clear();
        for (size_t i = 0; i < ids.size(); ++i) {
            if (builder && !builder->ThemeWithID(ids[i])) {
                const std::string expected = "the id of a theme of content/themes/catalogue.json";
                // An authored ID is reported at its own element. If the key is absent, the ID came
                // from the initial list and has no element, so the error is placed at the missing
                // key.
                errors.Add(r.Has("DefaultThemes")
                               ? r.At("DefaultThemes").Elements()[i].ErrorHere(expected, std::to_string(ids[i]))
                               : r.ErrorAt("DefaultThemes", expected, "nothing"));
                continue;
            }
            file.DefaultThemes.push_back(ids[i]);
        }
    }
    for (int id : file.DefaultThemes)
        if (std::shared_ptr<Themes::Theme> t = builder ? builder->ThemeWithID(id) : nullptr)
            manager.DefaultThemes.push_back(std::move(t));
    // A random theme needs one that is unlocked.
    if (manager.DefaultThemes.empty() && builder && !builder->themes.empty())
        manager.DefaultThemes.push_back(builder->themes.front());
}

}  // namespace

// Only describes mismatches and changes nothing; the caller decides what to do with the text. The
// characters are dereferenced unchecked, so the catalogue must not contain null entries, whereas
// null themes are skipped.
std::vector<std::string> CheckCatalogue(const CharacterSettings& catalogue,
                                        const std::vector<std::shared_ptr<Themes::Theme>>& themes,
                                        const Engine::Scene& scene, const Framework::Stats::StatsData* stats) {
    std::vector<std::string> problems;
    for (int c = 0; c < catalogue.CategoryCount(); ++c) {
        bool themed = false;
        // A category belongs to the theme whose ID equals the category's index, the same pairing
        // the character screens use to switch themes. Three categories with themes 0 and 1 give
        // one problem, for category 2.
        for (const auto& t : themes) themed = themed || (t && t->ID == c);
        if (!themed)
            problems.push_back("category " + std::to_string(c) + " (" +
                               catalogue.Categories[static_cast<size_t>(c)].Name +
                               ") has no theme: its characters show the last theme and unlock none");
    }
    for (const auto& c : catalogue.Characters) {
        if (!scene.HasTemplate(c->Model))
            problems.push_back("character " + c->Name + ": no figure template \"" + c->Model + "\"");
        // The statistic matters only for a character unlocked by a requirement and without a buy
        // price. A null stats pointer skips this check altogether, so absent statistics produce no
        // messages.
        if (c->UnlockRequirement && c->UnlockBuyPrice == 0 && stats && !stats->GetStat(c->Statistic))
            problems.push_back("character " + c->Name + " needs the statistic \"" + c->Statistic +
                               "\", which does not exist");
    }
    return problems;
}

void BuildCharacters(Engine::Scene& scene) {
    Module::Character::RegisterCharacterRewardKinds();
    Engine::ContentReport& report = Engine::ContentReport::Of(scene);
    {
        // This list is local to the block so that missing words never mix with the catalogue
        // errors below, which are reported as fatal.
        Engine::ContentErrors errors;
        Engine::Localization::Main().LoadFile(kTermsFile, errors);
        report.Tolerated(errors, "a label shows its term");
    }

    Themes::ThemeBuilder* builder = Themes::ThemeBuilder::instance.Get();
    // Characters are bought with coins and unlocked by play: a mistake in the catalogue
    // stops the program once the game is built (the stand-in only lets the building go on).
    Engine::ContentErrors errors;
    std::shared_ptr<CharacterSettings> catalogue = CharacterSettings::Load(CharacterSettings::kDefaultFile, errors);
    report.Fatal(errors);
    if (!catalogue) catalogue = FallbackCatalogue(builder ? builder->characterModel : "Player");
    auto* stats = Engine::FindService<Framework::Stats::StatManager>();
    // Takes the place of the theme list when there is no builder; the check then reports every
    // category as having no theme.
    const std::vector<std::shared_ptr<Themes::Theme>> none;
    // Only worth saying when the rest read: a template left out by its own error would
    // otherwise show once more for every character that wears it.
    if (!report.HasFatal())
        for (const std::string& p : CheckCatalogue(*catalogue, builder ? builder->themes : none, scene,
                                                   stats ? stats->statsData.get() : nullptr))
            Engine::Log::Warning(std::string("content/") + CharacterSettings::kDefaultFile + ": " + p);

    // The manager, the selection, the progress entry and the run's link share one object, so they
    // live and go together. The manager is added first and is the one given the catalogue.
    Engine::GameObject* characters = scene.CreateObject("CharacterManager");
    characters->AddComponent<CharacterManager>(catalogue);
    characters->AddComponent<CharacterSelection>();
    characters->AddComponent<Module::Character::CharacterProgress>();
    characters->AddComponent<CharactersLink>();

    auto* themes = scene.CreateObject("ThemeManager")->AddComponent<Themes::ThemeManager>();
    {
        Engine::ContentErrors unlocks;
        // Needs the builder's themes to exist already, because the IDs are resolved to theme
        // objects now and not when a player starts.
        ReadThemeUnlocks(*themes, builder, unlocks);
        report.Tolerated(unlocks, "the value is left out (a new player has at least the first theme)");
    }

    // The progress entry registers on its first frame.
    if (!Framework::Progress::ProgressManager::InstanceExists())
        scene.CreateObject("ProgressManager")->AddComponent<Framework::Progress::ProgressManager>();
}

}  // namespace Zentrova::Torvella
