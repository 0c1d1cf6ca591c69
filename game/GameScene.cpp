/*
 * Builds the playable scene from a JSON description: camera, score label, fog, ground, managers
 * and the rules for dressing each player figure. The structs below are short-lived holders whose
 * field tables check the JSON and write it into components that already exist or into plain values
 * used moments later. BuildGameScene reads the top-level document first, then the named curves,
 * then each section in turn, gathering mistakes in one error list that is handed over at the end.
 * Figures come later from the theme builder, whose callback runs SetupFigure on each one; without
 * a template, a plain capsule is set up at once.
 */
#include "game/GameScene.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/AuthoredTween.h"
#include "engine/tween/TweenAnimation.h"
#include "game/gameplay/AutoplayBot.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/CharacterUnlockStarter.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/EndGameEvent.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Player.h"
#include "game/themes/ThemeBuilder.h"

namespace Zentrova::Torvella {

using Gameplay::CameraFollow;
using Gameplay::GameManager;
using Gameplay::Player;
using Level::ChunksManager;

namespace {

using Engine::FieldContext;
using Engine::Fields;
using Engine::JsonReader;
using Section = std::optional<JsonReader>;

const char* kSceneFile = "scene.json";

// content/scene.json. Each section is read by the fields of what it sets up,
// once the curves the sections name are loaded.
struct SceneFile {
    std::string curves;
    // Kept as unread JSON, because fields in a section may name curves that are loaded only after
    // this top level has been read. An absent section stays empty, and its part of the scene is
    // built from the defaults in code.
    Section camera, fog, environment, managers, player;

    // The table is built on the first call and shared by later ones. It holds keys and member
    // pointers, not values, so one table serves any number of objects; the other field tables here
    // work the same way.
    static const Fields<SceneFile>& AuthoredFields() {
        static const Fields<SceneFile> fields = Fields<SceneFile>()
                                                    .Add("curves", &SceneFile::curves)
                                                    .Add("camera", &SceneFile::camera)
                                                    .Add("fog", &SceneFile::fog)
                                                    .Add("environment", &SceneFile::environment)
                                                    .Add("managers", &SceneFile::managers)
                                                    .Add("player", &SceneFile::player);
        return fields;
    }
};

// "camera": the camera object (name, position, rotation), its camera
// (fieldOfView), its follower ("follow"), its moves (a tween file) and the
// score label under it ("score").
struct CameraSection {
    // These three pointers must be set before the fields are applied: the table writes through
    // them into live components and creates none itself.
    Engine::GameObject* object = nullptr;
    Engine::Camera* camera = nullptr;
    CameraFollow* follow = nullptr;
    std::string tweens{};
    Section score{};

    static const Fields<CameraSection>& AuthoredFields() {
        using C = CameraSection;
        static const Fields<C> fields =
            Fields<C>()
                .Include([](C& c) { return c.object; }, Engine::GameObject::AuthoredFields())
                .Include([](C& c) { return c.camera; }, Engine::Camera::AuthoredFields())
                .Custom("follow",
                        [](const JsonReader& v, C& c, const FieldContext& ctx) {
                            // "follow" is a nested object written into a follower that already
                            // exists, so its own table is applied by hand. The result is not used
                            // here; mistakes still reach the error list through ctx.
                            CameraFollow::AuthoredFields().Apply(v, *c.follow, ctx);
                        })
                .Add("tweens", &C::tweens)
                .Add("score", &C::score);
        return fields;
    }
};

// "score": where the label sits and how its text looks.
struct ScoreSection {
    // Both point at the label made by the caller. Their fields share one flat JSON object, so
    // position and text style sit side by side under "score".
    Engine::GameObject* object = nullptr;
    Engine::TextMesh* text = nullptr;

    static const Fields<ScoreSection>& AuthoredFields() {
        static const Fields<ScoreSection> fields =
            Fields<ScoreSection>()
                .Include([](ScoreSection& s) { return s.object; }, Engine::GameObject::AuthoredFields())
                .Include([](ScoreSection& s) { return s.text; }, Engine::TextMesh::AuthoredFields());
        return fields;
    }
};

// A tween file: {"tweens": [...]}.
struct TweenFile {
    std::vector<Engine::AuthoredTween> tweens;

    static const Fields<TweenFile>& AuthoredFields() {
        static const Fields<TweenFile> fields =
            Fields<TweenFile>().Add("tweens", &TweenFile::tweens, Engine::Required());
        return fields;
    }
};

// The settings type belongs to the engine, so its table is a free function here instead of a
// member of a section struct.
const Fields<Engine::RenderSettings>& FogFields() {
    static const Fields<Engine::RenderSettings> fields =
        Fields<Engine::RenderSettings>()
            .Add("start", &Engine::RenderSettings::fogStartDistance, Engine::AtLeast(0))
            .Add("end", &Engine::RenderSettings::fogEndDistance, Engine::AtLeast(0))
            .Rule("end", [](const Engine::RenderSettings& s) -> std::optional<std::string> {
                // The end must lie strictly beyond the start: 20 and 30 pass, while 20 and 20 are
                // refused because the fog would have no depth to fade over.
                if (s.fogEndDistance > s.fogStartDistance) return std::nullopt;
                return "a distance beyond start (" + Engine::FieldDetail::Number(s.fogStartDistance) + ")";
            });
    return fields;
}

// "environment": the ground the theme dresses.
struct EnvironmentSection {
    std::string name = "Environment";
    // Full sizes, not half extents. The y size is the ground's thickness and extends downwards
    // from the object's origin.
    glm::vec3 groundSize{26.0f, 2.0f, 26.0f};

    static const Fields<EnvironmentSection>& AuthoredFields() {
        using E = EnvironmentSection;
        static const Fields<E> fields =
            Fields<E>()
                .Add("name", &E::name, Engine::NonEmpty())
                .Add("groundSize", &E::groundSize, Engine::Expect{"three sizes above 0", [](const glm::vec3& v) {
                                                                      return v.x > 0 && v.y > 0 && v.z > 0;
                                                                  }});
        return fields;
    }
};

// "managers": the spawner's and the game manager's fields, and which
// end-of-run routers exist (an empty object each).
struct ManagersSection {
    // The presence of the first two only decides whether their defaults are overridden, since both
    // managers are always created. The last two decide whether their components exist at all.
    Section gameManager, chunksManager, characterUnlockStarter, endGameEvent;

    static const Fields<ManagersSection>& AuthoredFields() {
        using M = ManagersSection;
        static const Fields<M> fields = Fields<M>()
                                            .Add("GameManager", &M::gameManager)
                                            .Add("ChunksManager", &M::chunksManager)
                                            .Add("CharacterUnlockStarter", &M::characterUnlockStarter)
                                            .Add("EndGameEvent", &M::endGameEvent);
        return fields;
    }
};

// A section with no fields: only its presence counts.
struct Marker {
    static const Fields<Marker>& AuthoredFields() {
        static const Fields<Marker> fields;
        return fields;
    }
};

// "ChunksManager": the spawner's fields and the name of the blocks' container.
struct ChunksSection {
    std::string container = "Chunks";
    // Set by the caller before the fields are applied. The container name is only stored, so the
    // object bearing it has to be created after the section is read.
    ChunksManager* manager = nullptr;

    static const Fields<ChunksSection>& AuthoredFields() {
        static const Fields<ChunksSection> fields =
            Fields<ChunksSection>()
                .Add("container", &ChunksSection::container, Engine::NonEmpty())
                .Include([](ChunksSection& c) { return c.manager; }, ChunksManager::AuthoredFields());
        return fields;
    }
};

// The figure's capsule.
struct FigureCollider {
    float radius = 0.45f;
    float height = 1.25f;
    // Half the default height, which puts the capsule's base at the figure's origin: 0.625 - 1.25
    // / 2 = 0. It is not derived from the height, so content that changes one usually needs to
    // change the other; a height of 2 alone would put the base at -0.375.
    glm::vec3 center{0.0f, 0.625f, 0.0f};

    static const Fields<FigureCollider>& AuthoredFields() {
        using C = FigureCollider;
        static const Fields<C> fields = Fields<C>()
                                            .Add("radius", &C::radius, Engine::Above(0))
                                            .Add("height", &C::height, Engine::Above(0))
                                            .Add("center", &C::center)
                                            .Rule("height", [](const C& c) -> std::optional<std::string> {
                                                // The height includes both round ends, so it cannot
                                                // be less than two radii. The defaults pass with
                                                // 1.25 against 0.9; a radius of 0.7 with the same
                                                // height fails, as it needs 1.4.
                                                if (c.height >= 2.0f * c.radius) return std::nullopt;
                                                return "at least twice the radius";
                                            });
        return fields;
    }
};

// The perfect-jump stages: {"stages": [...], "bonusText", "feverEffect"}.
struct PerfectJumpFile {
    std::vector<Gameplay::PerfectJumpSequence> stages;
    std::string bonusText, feverEffect;

    static const Fields<PerfectJumpFile>& AuthoredFields() {
        using P = PerfectJumpFile;
        static const Fields<P> fields = Fields<P>()
                                            .Add("stages", &P::stages, Engine::Required())
                                            .Add("bonusText", &P::bonusText)
                                            .Add("feverEffect", &P::feverEffect);
        return fields;
    }
};

// The figure's gameplay parts, as authored ("player"); applied to every new
// figure. The player component's own fields are read into a detached player
// and copied into each figure's.
struct FigureConfig {
    float mass = 3.0f;
    FigureCollider collider;
    // Paths of child names from the figure's root, separated by slashes.
    std::vector<std::string> eyes{"Body/EyeL", "Body/EyeR"};
    std::string perfectJumps;
    // Held by a shared pointer, so copies of this config use the same detached player, and it
    // lives as long as the last copy, including the one kept in the theme builder's callback.
    std::shared_ptr<Player> tuning = std::make_shared<Player>();
    PerfectJumpFile jumps;

    static const Fields<FigureConfig>& AuthoredFields() {
        using F = FigureConfig;
        static const Fields<F> fields = Fields<F>()
                                            .Add("mass", &F::mass, Engine::Above(0))
                                            .Add("collider", &F::collider)
                                            .Add("eyes", &F::eyes, Engine::Each{Engine::NonEmpty()})
                                            .Add("perfectJumps", &F::perfectJumps)
                                            .Include([](F& f) { return f.tuning.get(); }, Player::AuthoredFields());
        return fields;
    }
};

// Reads content/<relative> into `into` with its fields; false (with the lines
// in ctx.errors) when it is missing or wrong.
template <class T>
bool ReadFile(const std::string& relative, T& into, const FieldContext& ctx) {
    std::optional<nlohmann::json> j = Engine::Content::LoadChecked(relative, ctx.errors);
    // A failed load stops before the fields are applied. A failed apply can leave `into` with the
    // fields that did read well, so a caller that needs all or nothing must test the result.
    return j && T::AuthoredFields().Apply(JsonReader(*j, Engine::Content::Name(relative)), into, ctx);
}

// Walks down one child name at a time: "Body/EyeL" finds "Body" under the root, then "EyeL" under
// that. Returns null as soon as a step is not found.
Engine::GameObject* FindPath(Engine::GameObject& root, const std::string& path) {
    Engine::Transform* t = &root.transform();
    size_t start = 0;
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        t = t->Find(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return t ? &t->gameObject() : nullptr;
}

// Turns a bare model into the playable figure. Call it once per figure: the body and the capsule
// are reused when present, but a Player is added on each call.
void SetupFigure(Engine::GameObject& figure, const FigureConfig& cfg) {
    auto* rb = figure.GetComponent<Engine::RigidBody>();
    if (!rb) rb = figure.AddComponent<Engine::RigidBody>();
    rb->SetMass(cfg.mass);
    // With the body kinematic and gravity off, physics does not move a new figure until other code
    // changes these. The setters also overwrite whatever a template's own body had.
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    rb->SetDrag(0.4f);
    rb->SetAngularDrag(0.6f);
    // A capsule that comes with the model wins, and the authored collider is then ignored.
    if (!figure.GetComponent<Engine::CapsuleCollider>()) {
        auto* capsule = figure.AddComponent<Engine::CapsuleCollider>(cfg.collider.radius, cfg.collider.height);
        capsule->SetCenter(cfg.collider.center);
    }
    auto* player = figure.AddComponent<Player>();
    Player::AuthoredFields().Copy(*cfg.tuning, *player);
    // The jump stages come from a file of their own, not from the tuning player. When content
    // names no such file, the list and both strings are empty.
    player->PerfectJumpSequences = cfg.jumps.stages;
    player->PerfectJumpBonusText = cfg.jumps.bonusText;
    player->FeverModeEffect = cfg.jumps.feverEffect;
    player->eyes.clear();
    // A path the model lacks is skipped without a message, so a model without eyes still works and
    // the list can be shorter than the configured one.
    for (const std::string& path : cfg.eyes)
        if (Engine::GameObject* eye = FindPath(figure, path)) player->eyes.emplace_back(eye);
    if (GameManager* gm = GameManager::instance) {
        // Each new figure replaces the previous one here, so the manager does not go on pointing
        // at a figure that a theme or character change has removed.
        gm->playerGO = &figure;
        gm->rb = rb;
    }
}

// A figure with no template: a plain capsule, so a run still works.
Engine::GameObject* PlaceholderFigure(Engine::Scene& scene) {
    Engine::GameObject* figure = scene.CreateObject("Player");
    figure->transform().SetLocalPosition(glm::vec3(0.0f, 0.0f, -8.7f));
    figure->transform().SetLocalEulerAngles(glm::vec3(0.0f, 180.0f, 0.0f));
    Engine::GameObject* body = scene.CreateObject("Body", &figure->transform());
    // Raised by half the mesh's 1.2 height, so the feet rest at the figure's origin.
    body->transform().SetLocalPosition(glm::vec3(0.0f, 0.6f, 0.0f));
    body->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Capsule(0.45f, 1.2f),
                                             Engine::Material::Create(Engine::ShaderKind::Lit, "Placeholder Figure"));
    return figure;
}

}  // namespace

void BuildGameScene(Engine::Scene& scene, const GameSetup& setup) {
    // The game is built from this file: anything wrong in it stops the program
    // once the whole game is built (the parts in error keep their defaults
    // until then).
    Engine::ContentErrors errors;
    // Stands in when the document cannot be loaded, so the same path runs with every section
    // empty. Both it and the document are locals that last to the end of the function, so the
    // sections read further down do not rest on a temporary.
    const nlohmann::json none = nlohmann::json::object();
    const std::optional<nlohmann::json> document = Engine::Content::LoadChecked(kSceneFile, errors);
    SceneFile file;
    SceneFile::AuthoredFields().Apply(JsonReader(document ? *document : none, Engine::Content::Name(kSceneFile)), file,
                                      errors);

    Engine::CurveSet curves;
    if (!file.curves.empty())
        if (std::optional<nlohmann::json> j = Engine::Content::LoadChecked(file.curves, errors)) {
            const JsonReader r(*j, Engine::Content::Name(file.curves));
            // This context carries no curves, because they are what is being read. The full
            // context for the sections is made only after this step.
            const FieldContext plain{errors};
            errors.Guard(r, [&] { Engine::FieldValue<Engine::CurveSet>::Read(r, curves, plain); });
        }
    const FieldContext ctx{errors, &curves};

    // Camera first: the theme builder and the follower look for it on their first frame.
    Engine::GameObject* cam = scene.CreateObject("Main Camera");
    auto* camera = cam->AddComponent<Engine::Camera>();
    camera->isMain = true;
    // A default, set before the section is applied so that authored values replace it. The score
    // label's position and text follow the same order.
    cam->transform().SetPosition(glm::vec3(0.0f, 2.6f, -22.2f));
    CameraSection cameraSection{cam, camera, cam->AddComponent<CameraFollow>()};
    if (file.camera) CameraSection::AuthoredFields().Apply(*file.camera, cameraSection, ctx);
    TweenFile moves;
    // The moves are added only when the whole file reads correctly; one wrong entry leaves the
    // camera with none of them. Each tween gets a component of its own.
    if (!cameraSection.tweens.empty() && ReadFile(cameraSection.tweens, moves, ctx))
        for (const Engine::AuthoredTween& t : moves.tweens) cam->AddComponent<Engine::TweenAnimation>(t);
    Engine::TextMesh* score = nullptr;
    if (cameraSection.score) {
        // A child of the camera, so it keeps its place on screen as the camera moves. Without a
        // "score" section the pointer stays null and is passed on as null below.
        Engine::GameObject* label = scene.CreateObject("Score", &cam->transform());
        label->transform().SetLocalPosition(glm::vec3(0.0f, 6.9f, 16.0f));
        score = label->AddComponent<Engine::TextMesh>();
        score->text = "0";
        ScoreSection section{label, score};
        ScoreSection::AuthoredFields().Apply(*cameraSection.score, section, ctx);
    }

    Engine::RenderSystem* render = Engine::RenderSystem::Of(scene);
    Engine::RenderSettings unused;
    // Without a render system the fog is read into a throwaway object, so mistakes in the section
    // are still reported.
    if (file.fog) FogFields().Apply(*file.fog, render ? render->settings() : unused, ctx);

    // The ground: the theme dresses "Environment"; its collider lives on the
    // object itself, so a theme change that replaces the decorations keeps it.
    EnvironmentSection env;
    if (file.environment) EnvironmentSection::AuthoredFields().Apply(*file.environment, env, ctx);
    Engine::GameObject* environment = scene.CreateObject(env.name);
    auto* ground = environment->AddComponent<Engine::BoxCollider>(env.groundSize);
    // Puts the top face at the object's own height: a thickness of 2 gives a centre at -1, so the
    // box spans -2 to 0.
    ground->SetCenter(glm::vec3(0.0f, -env.groundSize.y * 0.5f, 0.0f));

    FigureConfig figure;
    // The jump file is read only when the player section itself had no mistakes, so errors in both
    // show up one after the other, not together.
    if (file.player && FigureConfig::AuthoredFields().Apply(*file.player, figure, ctx) && !figure.perfectJumps.empty())
        ReadFile(figure.perfectJumps, figure.jumps, ctx);

    Engine::GameObject* themeObject = scene.CreateObject("ThemeBuilder");
    auto* builder = themeObject->AddComponent<Themes::ThemeBuilder>();
    builder->environmentContainer = environment;
    // The config is captured by value because the callback runs after this function has returned.
    // It must therefore be complete, jump stages included, before this line.
    builder->onFigureCreated = [figure](Engine::GameObject& made) { SetupFigure(made, figure); };

    ManagersSection managers;
    if (file.managers) ManagersSection::AuthoredFields().Apply(*file.managers, managers, ctx);

    Engine::GameObject* managerObject = scene.CreateObject("GameManager");
    ChunksSection chunks{"Chunks", managerObject->AddComponent<ChunksManager>()};
    if (managers.chunksManager) ChunksSection::AuthoredFields().Apply(*managers.chunksManager, chunks, ctx);
    // Created after the section is read, since content may rename it.
    chunks.manager->chunksContainer = scene.CreateObject(chunks.container);
    chunks.manager->scoreCounter = score;
    builder->scoreCounter = score;

    auto* gm = managerObject->AddComponent<GameManager>();
    if (managers.gameManager) GameManager::AuthoredFields().Apply(*managers.gameManager, *gm, ctx);
    Engine::Weak<Themes::ThemeBuilder> weakBuilder(builder);
    // The manager keeps this callback and may outlive the builder, so it holds a weak reference
    // and does nothing once the builder is gone.
    gm->recreateFigure = [weakBuilder] {
        if (Themes::ThemeBuilder* b = weakBuilder.Get()) b->ShowSelection();
    };
    Marker marker;
    if (managers.characterUnlockStarter &&
        Marker::AuthoredFields().Apply(*managers.characterUnlockStarter, marker, ctx))
        managerObject->AddComponent<Gameplay::CharacterUnlockStarter>();
    if (managers.endGameEvent && Marker::AuthoredFields().Apply(*managers.endGameEvent, marker, ctx))
        managerObject->AddComponent<Gameplay::EndGameEvent>();

    // Must follow the creation of the manager and its callback, as this branch changes both.
    if (!scene.HasTemplate(builder->characterModel)) {
        Engine::Log::Warning("No figure template \"" + builder->characterModel + "\"; using a plain figure");
        builder->characterModel.clear();
        Engine::GameObject* placeholder = PlaceholderFigure(scene);
        SetupFigure(*placeholder, figure);
        // Clears the callback set above, so a request for a new figure no longer goes to the theme
        // builder, which has no model to show.
        gm->recreateFigure = nullptr;
    }

    // Zero or fewer runs means a person plays and no bot object exists.
    if (setup.autoplayRuns > 0) {
        Engine::GameObject* botObject = scene.CreateObject("Autoplay");
        auto* bot = botObject->AddComponent<Gameplay::AutoplayBot>();
        bot->runs = setup.autoplayRuns;
        bot->watchRevive = setup.autoplayWatchesVideos;
        bot->printLine = setup.printLine;
        bot->requestQuit = setup.requestQuit;
    }
    // Comes last, so mistakes from different sections and files are handed over together.
    Engine::ContentReport::Of(scene).Fatal(errors);
}

}  // namespace Zentrova::Torvella
