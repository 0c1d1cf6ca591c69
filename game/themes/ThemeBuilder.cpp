/*
 * Loads the catalogue of scene looks, tracks the current one and the figure shown with it, and
 * carries each change through the scene. changeTheme, handleTheme and ShowSelection decide which
 * look applies and reach setTheme, which registers templates, rebuilds decorations and recolours
 * text, interface, materials and render settings; the figure is replaced separately in
 * setCharacter. Awake has to run first, as it loads the catalogue and registers the templates, and
 * Start then finds the camera and container that decorations hang from. Gameplay asks the
 * remaining methods for block names and materials of the current theme.
 */
#include "game/themes/ThemeBuilder.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"
#include "game/fx/BlockLook.h"
#include "game/themes/TemplateLibrary.h"
#include "game/themes/Theme.h"
#include "modules/character/CharacterItem.h"
#include "modules/character/CharacterSelection.h"

namespace Zentrova::Torvella::Themes {

const Engine::Fields<ThemeBuilder>& ThemeBuilder::AuthoredFields() {
    using B = ThemeBuilder;
    static const Engine::Fields<B> fields =
        Engine::Fields<B>()
            .Custom(
                "themes",
                [](const Engine::JsonReader& v, B& b, const Engine::FieldContext& ctx) {
                    // Every element adds exactly one theme, even a broken one, so list positions
                    // stay equal to IDs. If the second of three files fails, themes[1] becomes the
                    // built-in theme with ID 1 and the third file is still checked against ID 2.
                    for (const Engine::JsonReader& file : v.Elements()) {
                        const size_t i = b.themes.size();
                        std::shared_ptr<Theme> t;
                        if (file.json().is_string())
                            t = Theme::Load(file.AsString(), ctx.errors);
                        else
                            ctx.errors.Add(file.ErrorHere("the content path of a theme file"));
                        // The position is the character category: an id elsewhere would
                        // show one category's theme for another.
                        if (t && t->ID != static_cast<int>(i)) {
                            ctx.errors.Add(file.ErrorHere("a theme whose ID is its position " + std::to_string(i) +
                                                          " (its ID is " + std::to_string(t->ID) + ")"));
                            t.reset();
                        }
                        // Reached by a wrong entry type, a failed load and a mismatched ID alike.
                        if (!t) {
                            t = Theme::Fallback();
                            t->ID = static_cast<int>(i);
                        }
                        b.themes.push_back(std::move(t));
                    }
                },
                "a list of theme files")
            .Custom("testTheme",
                    [](const Engine::JsonReader& v, B& b, const Engine::FieldContext& ctx) {
                        // A test theme that fails to load stays null, and the normal choice of
                        // theme applies again.
                        if (!v.json().is_null()) b.testTheme = Theme::Load(v.AsString(), ctx.errors);
                    })
            .Add("characterModel", &B::characterModel, Engine::NonEmpty())
            .Add("patternDriftSpeed", &B::patternDriftSpeed)
            .Add("figurePosition", &B::figurePosition)
            .Add("figureRotation", &B::figureRotation)
            .Add("uiColor", &B::uiColorPaths, Engine::Each{Engine::NonEmpty()});
    return fields;
}

// Returns true only when this call added no error, and leaves at least one theme in the list
// either way.
bool ThemeBuilder::LoadCatalogue(const std::string& relative, Engine::ContentErrors& errors) {
    // Needed before reading, because the "themes" reader takes the current list size as the
    // position of the next file.
    themes.clear();
    testTheme.reset();
    // The caller's list may already hold lines from elsewhere, so success is judged by growth and
    // not by emptiness.
    const size_t before = errors.size();
    if (std::optional<nlohmann::json> j = Engine::Content::LoadChecked(relative, errors))
        AuthoredFields().Apply(Engine::JsonReader(*j, Engine::Content::Name(relative)), *this, errors);
    if (themes.empty()) {
        // A file that failed to load has its own line already; this one is for a list that
        // produced nothing without any complaint.
        if (errors.size() == before)
            errors.Add(Engine::Content::Name(relative) + ": /themes: expected at least one theme, found an empty list");
        themes.push_back(Theme::Fallback());
    }
    return errors.size() == before;
}

void ThemeBuilder::Awake() {
    Engine::Provide<ThemeBuilder>(*this, this);
    Engine::Provide<Gameplay::IThemeBlocks>(*this, this);
    // Themes put in place before this point are kept and the catalogue is not read. After the
    // block the list cannot be empty, which the front() below depends on.
    if (themes.empty()) {
        Engine::ContentErrors errors;
        LoadCatalogue(kCatalogueFile, errors);
        Engine::ContentReport::Of(scene()).Tolerated(errors, "the built-in theme and defaults are used instead");
    }
    // Gameplay may build a tower before the first frame: the templates exist
    // from the start, in the colours of the first theme.
    if (!currentTheme) currentTheme = testTheme ? testTheme : themes.front();
    // Only the templates are registered here; decorations, recolouring and render settings wait
    // for setTheme, which Start reaches.
    EnsureTemplates(currentTheme);
}

void ThemeBuilder::Start() {
    if (!mainCamera) mainCamera = Engine::Camera::Main(scene());
    // Read before the first theme change, since PlaceDecorations subtracts it from every camera
    // decoration. Later camera moves do not alter it.
    if (Engine::Camera* cam = mainCamera.Get()) defaultCameraPosition = cam->transform().position();
    if (!environmentContainer) {
        // An object of that name already in the scene is reused, so an authored container keeps
        // its place and its other children.
        Engine::GameObject* env = scene().Find("Environment");
        environmentContainer = env ? env : scene().CreateObject("Environment");
    }
    // Done before the theme change below, so that its recolouring already covers these graphics.
    FindUiColor();
    // The game opens on its main menu: show at once what the menu shows, rather than
    // the first theme for a moment.
    if (Module::Character::CharacterSelection::instance && !testTheme)
        ShowSelection();
    else
        changeTheme(true, true);
}

// Walks each authored path from a scene object down through its children: "Canvas/Menu/Title"
// looks up "Canvas" in the scene, then "Menu" under it, then "Title" under that.
void ThemeBuilder::FindUiColor() {
    for (const std::string& path : uiColorPaths) {
        const size_t slash = path.find('/');
        // Without a slash the whole path is the object's name, and the loop below does not run.
        Engine::GameObject* o = scene().Find(path.substr(0, slash));
        Engine::Transform* t = o ? &o->transform() : nullptr;
        for (size_t at = slash; t && at != std::string::npos;) {
            const size_t next = path.find('/', at + 1);
            // The length leaves out both slashes: in "A/Bc/D" they sit at 1 and 4, so 4 - 1 - 1 =
            // 2 characters give "Bc". The last part runs to the end of the string and ends the
            // loop.
            t = t->Find(path.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next;
        }
        Engine::Graphic* g = t ? t->gameObject().GetComponent<Engine::Graphic>() : nullptr;
        // A path that no longer matches the interface costs only a warning; the other paths are
        // still handled.
        if (!g) {
            Engine::Log::Warning("Theme builder: no interface graphic at \"" + path + "\" to colour");
            continue;
        }
        RegisterUiColor(g);
    }
}

void ThemeBuilder::Update() {
    // The block pattern drifts slowly; wrapped so the value never grows.
    if (!currentTheme || patternDriftSpeed == 0.0f) return;
    float step = patternDriftSpeed * time().deltaTime();
    // Each variant advances from its own stored offset. Materials of themes not on show stand
    // still and carry on from there when their theme returns.
    for (const auto& m : currentTheme->platformMaterials) {
        float v = m->GetFloat("_UVOffset") + step;
        // Subtracting the floor works in both directions: 1.1 becomes 0.1, and with a negative
        // speed -0.25 becomes 0.75.
        m->SetFloat("_UVOffset", v - std::floor(v));
    }
}

void ThemeBuilder::OnDestroy() {}

void ThemeBuilder::EnsureTemplates(const std::shared_ptr<Theme>& theme) {
    // Compares the pointer, not the colours: choosing the same theme again costs nothing, but a
    // theme edited in place is not registered anew.
    if (templatesFor_ == theme) return;
    RegisterGameTemplates(scene(), *theme);
    templatesFor_ = theme;
}

// Null asks for a random unlocked theme; if there is none, the current theme stays as it was.
void ThemeBuilder::setTheme(std::shared_ptr<Theme> t) {
    if (!t) t = GetRandomAvailableTheme();
    if (!t) {
        Engine::Log::Warning("Set theme: no theme is unlocked");
        return;
    }
    Engine::Log::Info("Set theme to " + t->name);
    currentTheme = t;
    // Must come before the decorations, which are instanced from these templates and would
    // otherwise carry the previous theme's colours.
    EnsureTemplates(t);
    PlaceDecorations(*t);

    Recolor(*t);

    t->RefreshMaterials();
    // A scene without a render system still gets its templates, decorations and material colours;
    // only the sky, fog and light settings are skipped.
    if (Engine::RenderSystem* render = Engine::RenderSystem::Of(scene())) {
        if (t->skybox)
            Engine::Log::Info("currentThemeIdx " + std::to_string(currentThemeIdx) + " skybox " + t->skybox->name() +
                              " theme name " + t->name);
        t->ApplyTo(render->settings());
    }
}

// A graphic that registers late is coloured at once and follows every later change through
// Recolor. Registering it twice has no effect.
void ThemeBuilder::RegisterUiColor(Engine::Graphic* graphic) {
    if (!graphic) return;
    for (const auto& weak : uiColor)
        if (weak.Get() == graphic) return;
    uiColor.emplace_back(graphic);
    // Only the colour is replaced; the graphic's own alpha is kept, so a half-faded element stays
    // half faded.
    if (currentTheme) graphic->SetColor(glm::vec4(glm::vec3(currentTheme->levelCompleteColor), graphic->alpha()));
}

// Answers which theme the player's choices lead to without applying it: the test theme first, then
// the theme chosen by ID, then the one at the current index. A chosen ID that matches no theme
// falls through to the index.
std::shared_ptr<Theme> ThemeBuilder::PlayerTheme() const {
    if (testTheme) return testTheme;
    if (auto* selection = Module::Character::CharacterSelection::instance.Get())
        if (std::optional<int> chosen = selection->GetChosenTheme())
            if (std::shared_ptr<Theme> t = ThemeWithID(*chosen)) return t;
    if (themes.empty()) return currentTheme;
    // An index of 5 with three themes gives the last, 2. The list is known not to be empty here,
    // which std::clamp needs for a valid upper bound.
    return themes[static_cast<size_t>(std::clamp(currentThemeIdx, 0, static_cast<int>(themes.size()) - 1))];
}

// Touches only objects that already exist; what is instanced later gets its colours from templates
// and shared materials.
void ThemeBuilder::Recolor(const Theme& t) {
    for (const auto& weak : {scoreCounter, scoreIndicator})
        if (Engine::TextMesh* text = weak.Get()) {
            text->color = t.scoreCounterColor;
            text->shadowColor = t.scoreCounterShadowColor;
        }
    // Images and particles are drawn opaque, whatever the authored alpha: a shadow alpha of 0.35
    // becomes 1 here, while the text above keeps it.
    const glm::vec4 score(glm::vec3(t.scoreCounterColor), 1.0f);
    const glm::vec4 shadow(glm::vec3(t.scoreCounterShadowColor), 1.0f);
    for (const auto& weak : scoreImages)
        if (Engine::MeshRenderer* r = weak.Get()) r->material()->SetColor(score);
    for (const auto& weak : scoreParticles)
        if (Engine::ParticleSystem* ps = weak.Get()) ps->startColor = Engine::ColorRange(score);
    for (const auto& weak : scoreImagesShadow)
        if (Engine::MeshRenderer* r = weak.Get()) r->material()->SetColor(shadow);
    // Destroyed graphics are dropped at this point, so the list does not grow as screens come and
    // go.
    std::erase_if(uiColor, [](const Engine::Weak<Engine::Graphic>& g) { return !g.Get(); });
    for (const auto& weak : uiColor)
        if (Engine::Graphic* g = weak.Get()) g->SetColor(glm::vec4(glm::vec3(t.levelCompleteColor), g->color().a));
}

// Replaces the whole set: everything placed for the previous theme goes first, then the new
// theme's lists are instanced. Only objects created here are in the list, so other children of the
// container and camera are left alone.
void ThemeBuilder::PlaceDecorations(const Theme& theme) {
    for (const auto& weak : decorations_)
        if (Engine::GameObject* o = weak.Get()) scene().Destroy(o);
    decorations_.clear();
    if (Engine::GameObject* env = environmentContainer.Get()) {
        for (const std::string& name : theme.environmentObjects) {
            Engine::GameObject* o = scene().Instantiate(name, &env->transform());
            // A missing template loses that one decoration and the rest are still placed.
            if (!o) {
                Engine::Log::Warning("Theme " + theme.name + ": decoration \"" + name + "\" is missing");
                continue;
            }
            decorations_.emplace_back(o);
        }
    }
    // With the camera starting at (0, 3, -10), a decoration authored at (0, 2, 5) gets the local
    // position (0, -1, 15).
    if (Engine::Camera* cam = mainCamera.Get()) {
        for (const std::string& name : theme.cameraObjects) {
            Engine::GameObject* o = scene().Instantiate(name, &cam->transform());
            if (!o) {
                Engine::Log::Warning("Theme " + theme.name + ": camera decoration \"" + name + "\" is missing");
                continue;
            }
            // Authored in world space for a camera at its starting place.
            o->transform().SetLocalPosition(o->transform().localPosition() - defaultCameraPosition);
            decorations_.emplace_back(o);
        }
    }
}

// Picks the model in order: the character passed in, the selected one, then the default model if
// there is no selection object.
void ThemeBuilder::setCharacter(std::shared_ptr<const CharacterItem> c) {
    auto* selection = Module::Character::CharacterSelection::instance.Get();
    if (!c && selection) c = selection->GetSelectedCharacter();
    // Without a selection at all the scene still gets a figure; with the random
    // character selected and none given, the caller picks one.
    std::string model = c ? c->Model : selection ? std::string() : characterModel;
    // Nothing to show means nothing changes: the figure already standing there is kept.
    if (model.empty()) return;
    // The old figure goes before the new one is known to exist, so if both templates are missing
    // the scene has no figure and currentFigure is empty.
    if (Engine::GameObject* old = currentFigure.Get()) scene().Destroy(old);
    currentFigure.Reset();
    Engine::GameObject* figure = scene().Instantiate(model);
    // The default is tried only when it is a different name, since asking again for the one that
    // just failed could not help.
    if (!figure && model != characterModel && !characterModel.empty()) {
        Engine::Log::Error("Set character: no figure template \"" + model + "\"; using \"" + characterModel + "\"");
        figure = scene().Instantiate(characterModel);
    }
    if (!figure) {
        Engine::Log::Error("Set character: no figure template \"" + model + "\"");
        return;
    }
    figure->transform().SetLocalPosition(figurePosition);
    figure->transform().SetLocalEulerAngles(figureRotation);
    currentFigure = figure;
    // Both fields are set before the callback, so a listener already sees the new figure and
    // character. The character may be null when the default model was used without a selection.
    currentChar = c;
    if (onFigureCreated) onFigureCreated(*figure);
}

// The theme goes first, so that the figure is instanced after the new theme's templates are
// registered. A test theme overrides the index; with no themes at all, null goes to setTheme,
// which warns and keeps the current one.
void ThemeBuilder::changeTheme(bool doChar, bool doTheme, std::shared_ptr<const CharacterItem> specificChar) {
    if (doTheme) {
        std::shared_ptr<Theme> t = testTheme;
        if (!t && !themes.empty())
            t = themes[static_cast<size_t>(std::clamp(currentThemeIdx, 0, static_cast<int>(themes.size()) - 1))];
        setTheme(t);
    }
    if (doChar) setCharacter(std::move(specificChar));
}

// Settles on a character first, because its category decides the theme index, then passes both on
// to changeTheme.
void ThemeBuilder::handleTheme(bool doChar, bool doTheme, std::shared_ptr<const CharacterItem> specific) {
    if (!specific) {
        if (auto* selection = Module::Character::CharacterSelection::instance.Get()) {
            specific = selection->GetSelectedCharacter();
            if (!specific) {
                // No concrete character is selected, so one would have to be drawn. Without
                // permission to replace the figure, nothing is done, not even a theme change, as
                // the theme would not match the figure standing there.
                if (!doChar) return;
                specific = selection->GetRandomCharacter(currentChar.get());
            }
        }
    }
    // Category 7 with three themes gives index 2. The inner max keeps the upper bound at 0 for an
    // empty list, as std::clamp is undefined when it lies below the lower one. Without a character
    // the index stays as it is.
    if (specific)
        currentThemeIdx = std::clamp(specific->CategoryInt, 0, std::max(0, static_cast<int>(themes.size()) - 1));
    changeTheme(doChar, doTheme, std::move(specific));
}

// A theme the player chose outright wins over the one belonging to the character's category;
// without such a choice, or with an unknown ID, the character decides both.
void ThemeBuilder::ShowSelection() {
    auto* selection = Module::Character::CharacterSelection::instance.Get();
    if (selection)
        if (std::optional<int> chosen = selection->GetChosenTheme())
            if (std::shared_ptr<Theme> t = ThemeWithID(*chosen)) {
                setTheme(t);
                // Replaces the figure only. It still moves currentThemeIdx to the character's
                // category, so the index then differs from the chosen theme on show.
                handleTheme(true, false);
                return;
            }
    handleTheme(true, true);
}

// Searches by ID instead of indexing, so a negative or unknown ID gives null and not an access
// outside the list.
std::shared_ptr<Theme> ThemeBuilder::ThemeWithID(int id) const {
    for (const auto& t : themes)
        if (t && t->ID == id) return t;
    return nullptr;
}

std::shared_ptr<Engine::Material> ThemeBuilder::getPlatformMaterial() const {
    return currentTheme ? currentTheme->platformMaterial : nullptr;
}

// An empty list gives an empty name, which callers must expect. The index needs Range to leave out
// its upper bound: three entries may draw 0, 1 or 2.
std::string ThemeBuilder::Draw(const std::vector<std::string>& list) {
    if (list.empty()) return {};
    return list[static_cast<size_t>(Engine::Random::Global().Range(0, static_cast<int>(list.size())))];
}

std::string ThemeBuilder::getRandomThemeBlock() {
    if (!currentTheme || currentTheme->stackObjects.empty()) return {};
    const std::vector<std::string>& list = currentTheme->stackObjects;
    // A single entry cannot avoid repeating, so no draw is made.
    if (list.size() < 2) return lastBlock = list.front();
    // The limit matters for a list holding the same name throughout, where redrawing would never
    // end. Three different names allow six redraws, so with an even draw a repeat survives about
    // once in 2187 times.
    std::string pick = Draw(list);
    // Redraw a repeat a bounded number of times, then accept it.
    for (size_t extra = 0; pick == lastBlock && extra < 2 * list.size(); ++extra) pick = Draw(list);
    return lastBlock = pick;
}

// Negative is left; zero and positive are both right. These draws neither read nor set lastBlock,
// so a side block may repeat.
std::string ThemeBuilder::getDirectionBlock(int dir) {
    if (!currentTheme) return {};
    return Draw(dir < 0 ? currentTheme->leftStackObjects : currentTheme->rightStackObjects);
}

// True only when both sides have entries, so a caller can then ask for either direction without
// getting an empty name.
bool ThemeBuilder::HasDirectionBlocks() const {
    return currentTheme && !currentTheme->leftStackObjects.empty() && !currentTheme->rightStackObjects.empty();
}

std::string ThemeBuilder::ThemeString(std::string_view str) {
    ThemeBuilder* b = instance.Get();
    // The index counts from 0 and the text from 1: index 2 turns "theme_{X}" into "theme_3".
    // Without a builder the number is 1.
    std::string number = std::to_string((b ? b->currentThemeIdx : 0) + 1);
    std::string out(str);
    // The search resumes behind the inserted number, so replaced text is not scanned again and
    // each placeholder is handled once.
    for (size_t at = out.find("{X}"); at != std::string::npos; at = out.find("{X}", at + number.size()))
        out.replace(at, 3, number);
    return out;
}

// Draws one key per unlocked theme and keeps the lowest, which gives each an equal chance in a
// single pass: keys 0.7, 0.2 and 0.5 pick the second. Returns null when none qualifies.
std::shared_ptr<Theme> ThemeBuilder::GetRandomAvailableTheme() {
    std::shared_ptr<Theme> best;
    float bestKey = 2.0f;
    for (const auto& t : themes) {
        // With no unlock callback set, every theme counts as unlocked.
        if (!t || (isThemeUnlocked && !isThemeUnlocked(t->ID))) continue;
        float key = Engine::Random::Global().Value();
        if (key < bestKey) {
            bestKey = key;
            best = t;
        }
    }
    return best;
}

std::string ThemeBuilder::ThemeName() const {
    return currentTheme ? currentTheme->name : std::string();
}

// Returned by value, so a caller's list stays intact when the theme changes; before any theme is
// set it is empty.
std::vector<std::string> ThemeBuilder::StackObjects() const {
    return currentTheme ? currentTheme->stackObjects : std::vector<std::string>{};
}

std::vector<std::string> ThemeBuilder::LeftStackObjects() const {
    return currentTheme ? currentTheme->leftStackObjects : std::vector<std::string>{};
}

std::vector<std::string> ThemeBuilder::RightStackObjects() const {
    return currentTheme ? currentTheme->rightStackObjects : std::vector<std::string>{};
}

void ThemeBuilder::ApplyBlockMaterial(Engine::GameObject& block) {
    if (!currentTheme) return;
    auto* renderer = block.GetComponent<Engine::MeshRenderer>();
    if (!renderer) return;
    // A block with its own look component gets the full list of variants; other blocks get the
    // base material. The base is shared, not copied, so recolouring and pattern drift reach blocks
    // already placed.
    if (auto* look = block.GetComponent<FX::BlockLook>())
        look->SetVariants(currentTheme->platformMaterials);
    else
        renderer->SetSharedMaterial(currentTheme->platformMaterial);
}

}  // namespace Zentrova::Torvella::Themes
