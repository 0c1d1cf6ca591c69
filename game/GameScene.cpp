#include "game/GameScene.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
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

const char* kSceneFile = "scene.json";

using CurveSet = std::map<std::string, Engine::Curve, std::less<>>;

// Runs one section of the scene file; a bad section is logged and the parts
// it would have set keep their defaults.
template <class Fn>
void Section(Fn&& fn) {
    try {
        fn();
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(e.what());
    } catch (const nlohmann::json::exception& e) {
        Engine::Log::Error(std::string("content/") + kSceneFile + ": " + e.what());
    }
}

// A curve field is the name of a curve of the scene's curve file or an inline curve.
Engine::Curve ReadCurve(const Engine::JsonReader& r, std::string_view key, const CurveSet& curves,
                        const Engine::Curve& fallback) {
    if (!r.Has(key)) return fallback;
    const nlohmann::json& v = r.json()[std::string(key)];
    if (v.is_string()) {
        auto it = curves.find(v.get<std::string>());
        if (it == curves.end())
            r.Fail(key, "the name of a curve in the curve file", "\"" + v.get<std::string>() + "\"");
        return it->second;
    }
    return Engine::Curve::FromJson(v, r.file() + ": " + r.path() + "/" + std::string(key));
}

CurveSet LoadCurves(const std::string& relative) {
    CurveSet out;
    if (relative.empty()) return out;
    Section([&] {
        nlohmann::json j = Engine::Content::Load(relative);
        Engine::JsonReader r(j, "content/" + relative);
        for (auto& [name, value] : r.Members())
            out[name] = Engine::Curve::FromJson(value.json(), "content/" + relative + ": /" + name);
    });
    return out;
}

void ApplyGameManager(GameManager& gm, const Engine::JsonReader& r) {
    gm.platformsShouldFall = r.Bool("platformsShouldFall", gm.platformsShouldFall);
    gm.stopOnCollision = r.Bool("stopOnCollision", gm.stopOnCollision);
    gm.endlessLevelNumber = r.Int("endlessLevelNumber", gm.endlessLevelNumber);
    gm.PerfectJumpPrecision = r.Float("PerfectJumpPrecision", gm.PerfectJumpPrecision);
    gm.levelNumber = r.Int("levelNumber", gm.levelNumber);
    gm.resetTime = r.Float("resetTime", gm.resetTime);
    gm.reviveResetTime = r.Float("reviveResetTime", gm.reviveResetTime);
    gm.currencyRangeMin = r.Int("currencyRangeMin", gm.currencyRangeMin);
    gm.currencyRangeMax = r.Int("currencyRangeMax", gm.currencyRangeMax);
    gm.currencyObject = r.String("currencyObject", gm.currencyObject);
    gm.currencyVerticalOffset = r.Float("currencyVerticalOffset", gm.currencyVerticalOffset);
    gm.StartCurrency = r.Int("StartCurrency", gm.StartCurrency);
    gm.fireworks = r.String("fireworks", gm.fireworks);
    gm.levelCompleteTime = r.Float("levelCompleteTime", gm.levelCompleteTime);
    gm.levelCompleteReward = r.Int("levelCompleteReward", gm.levelCompleteReward);
    gm.enableSafeArea = r.Bool("enableSafeArea", gm.enableSafeArea);
}

void ApplyChunksManager(ChunksManager& cm, const Engine::JsonReader& r, const CurveSet& curves) {
    cm.timescaleIncrease = r.Float("timescaleIncrease", cm.timescaleIncrease);
    cm.lowSpeed = r.Float("lowSpeed", cm.lowSpeed);
    cm.highSpeed = r.Float("highSpeed", cm.highSpeed);
    cm.lowInterval = r.Float("lowInterval", cm.lowInterval);
    cm.highInterval = r.Float("highInterval", cm.highInterval);
    cm.lowClusterSize = r.Int("lowClusterSize", cm.lowClusterSize);
    cm.highClusterSize = r.Int("highClusterSize", cm.highClusterSize);
    if (cm.lowClusterSize < 1)
        r.Fail("lowClusterSize", "a cluster size of at least 1", std::to_string(cm.lowClusterSize));
    if (cm.lowSpeed <= 0 || cm.highSpeed < cm.lowSpeed)
        r.Fail("lowSpeed", "speeds above 0 with lowSpeed <= highSpeed", std::to_string(cm.lowSpeed));
    cm.blockFlashCurve = ReadCurve(r, "blockFlashCurve", curves, cm.blockFlashCurve);
    cm.blockFlashDuration = r.Float("blockFlashDuration", cm.blockFlashDuration);
    cm.disableRenderingAbovePlayerY = r.Float("disableRenderingAbovePlayerY", cm.disableRenderingAbovePlayerY);
}

void ApplyCameraFollow(CameraFollow& f, const Engine::JsonReader& r, const CurveSet& curves) {
    f.offset = r.Vec3("offset", f.offset);
    f.maxXRotation = r.Float("maxXRotation", f.maxXRotation);
    f.maxPlatformsForRotation = r.Float("maxPlatformsForRotation", f.maxPlatformsForRotation);
    f.minimumPlatformsForRotation = r.Int("minimumPlatformsForRotation", f.minimumPlatformsForRotation);
    f.cameraMoveUpCurve = ReadCurve(r, "cameraMoveUpCurve", curves, f.cameraMoveUpCurve);
    f.cameraMoveUpTime = r.Float("cameraMoveUpTime", f.cameraMoveUpTime);
    f.finalMoveOutCurve = ReadCurve(r, "finalMoveOutCurve", curves, f.finalMoveOutCurve);
    f.finalMoveOutTime = r.Float("finalMoveOutTime", f.finalMoveOutTime);
    f.rotationDamping = r.Float("rotationDamping", f.rotationDamping);
}

// The figure's gameplay parts, as authored; applied to every new figure.
struct FigureConfig {
    float mass = 3.0f;
    float radius = 0.45f, height = 1.25f;
    glm::vec3 center{0.0f, 0.625f, 0.0f};
    std::vector<std::string> eyes{"Body/EyeL", "Body/EyeR"};
    // The authored values of the figure's player component.
    struct Tuning {
        float collisionForce = 1500;
        float eyeTransitionTime = 1;
        Engine::Curve eyeAnimationCurve = Engine::Curve::EaseInOut(0, 0, 1, 1);
        float jumpTransitionTime = 1;
        Engine::Curve jumpAnimationCurve =
            Engine::Curve({{0.0f, 0.0f, 0.0f, 4.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -4.0f, 0.0f}});
        float jumpQueueTimeout = 0.2f;
        float jumpDelta = 1.3f;
        int perfectJumpStreakToVibrate = 11;
    } defaults;
    std::vector<Gameplay::PerfectJumpSequence> stages;
    std::string bonusText, feverEffect;
};

void ReadPerfectJumps(FigureConfig& cfg, const std::string& relative) {
    nlohmann::json j = Engine::Content::Load(relative);
    Engine::JsonReader r(j, "content/" + relative);
    std::vector<Gameplay::PerfectJumpSequence> stages;
    for (const Engine::JsonReader& s : r.Array("stages")) {
        Gameplay::PerfectJumpSequence stage;
        stage.JumpCount = s.Int("JumpCount");
        stage.Score = s.Int("Score");
        stage.newAnimation = s.String("newAnimation", "");
        stage.oldAnimation = s.String("oldAnimation", "");
        if (stage.JumpCount < 1) s.Fail("JumpCount", "at least 1", std::to_string(stage.JumpCount));
        stages.push_back(stage);
    }
    cfg.stages = std::move(stages);
    cfg.bonusText = r.String("bonusText", cfg.bonusText);
    cfg.feverEffect = r.String("feverEffect", cfg.feverEffect);
}

void ReadFigure(FigureConfig& cfg, const Engine::JsonReader& r, const CurveSet& curves) {
    cfg.mass = r.Float("mass", cfg.mass);
    if (auto col = r.OptionalChild("collider")) {
        cfg.radius = col->Float("radius", cfg.radius);
        cfg.height = col->Float("height", cfg.height);
        cfg.center = col->Vec3("center", cfg.center);
    }
    if (r.Has("eyes")) {
        cfg.eyes.clear();
        for (const Engine::JsonReader& e : r.Array("eyes")) cfg.eyes.push_back(e.AsString());
    }
    FigureConfig::Tuning& p = cfg.defaults;
    p.collisionForce = r.Float("collisionForce", p.collisionForce);
    p.eyeTransitionTime = r.Float("eyeTransitionTime", p.eyeTransitionTime);
    p.eyeAnimationCurve = ReadCurve(r, "eyeAnimationCurve", curves, p.eyeAnimationCurve);
    p.jumpTransitionTime = r.Float("jumpTransitionTime", p.jumpTransitionTime);
    p.jumpAnimationCurve = ReadCurve(r, "jumpAnimationCurve", curves, p.jumpAnimationCurve);
    p.jumpQueueTimeout = r.Float("jumpQueueTimeout", p.jumpQueueTimeout);
    p.jumpDelta = r.Float("jumpDelta", p.jumpDelta);
    p.perfectJumpStreakToVibrate = r.Int("perfectJumpStreakToVibrate", p.perfectJumpStreakToVibrate);
    if (p.jumpTransitionTime <= 0)
        r.Fail("jumpTransitionTime", "a number above 0", std::to_string(p.jumpTransitionTime));
    if (r.Has("perfectJumps")) ReadPerfectJumps(cfg, r.String("perfectJumps"));
}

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

void SetupFigure(Engine::GameObject& figure, const FigureConfig& cfg) {
    auto* rb = figure.GetComponent<Engine::RigidBody>();
    if (!rb) rb = figure.AddComponent<Engine::RigidBody>();
    rb->SetMass(cfg.mass);
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    rb->SetDrag(0.4f);
    rb->SetAngularDrag(0.6f);
    if (!figure.GetComponent<Engine::CapsuleCollider>()) {
        auto* capsule = figure.AddComponent<Engine::CapsuleCollider>(cfg.radius, cfg.height);
        capsule->SetCenter(cfg.center);
    }
    auto* player = figure.AddComponent<Player>();
    const FigureConfig::Tuning& d = cfg.defaults;
    player->collisionForce = d.collisionForce;
    player->eyeTransitionTime = d.eyeTransitionTime;
    player->eyeAnimationCurve = d.eyeAnimationCurve;
    player->jumpTransitionTime = d.jumpTransitionTime;
    player->jumpAnimationCurve = d.jumpAnimationCurve;
    player->jumpQueueTimeout = d.jumpQueueTimeout;
    player->jumpDelta = d.jumpDelta;
    player->perfectJumpStreakToVibrate = d.perfectJumpStreakToVibrate;
    player->PerfectJumpSequences = cfg.stages;
    player->PerfectJumpBonusText = cfg.bonusText;
    player->FeverModeEffect = cfg.feverEffect;
    player->eyes.clear();
    for (const std::string& path : cfg.eyes)
        if (Engine::GameObject* eye = FindPath(figure, path)) player->eyes.emplace_back(eye);
    if (GameManager* gm = GameManager::instance) {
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
    body->transform().SetLocalPosition(glm::vec3(0.0f, 0.6f, 0.0f));
    body->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Capsule(0.45f, 1.2f),
                                             Engine::Material::Create(Engine::ShaderKind::Lit, "Placeholder Figure"));
    return figure;
}

Engine::GameObject* BuildCamera(Engine::Scene& scene, const Engine::JsonReader* r, const CurveSet& curves,
                                Engine::TextMesh*& score) {
    std::string name = "Main Camera";
    Section([&] {
        if (r) name = r->String("name", name);
    });
    Engine::GameObject* cam = scene.CreateObject(name);
    auto* camera = cam->AddComponent<Engine::Camera>();
    camera->isMain = true;
    cam->transform().SetPosition(glm::vec3(0.0f, 2.6f, -22.2f));
    auto* follow = cam->AddComponent<CameraFollow>();
    if (!r) return cam;
    Section([&] {
        cam->transform().SetPosition(r->Vec3("position", cam->transform().position()));
        cam->transform().SetLocalEulerAngles(r->Vec3("rotation", glm::vec3(0.0f)));
        camera->fieldOfView = r->Float("fieldOfView", camera->fieldOfView);
    });
    Section([&] {
        if (auto f = r->OptionalChild("follow")) ApplyCameraFollow(*follow, *f, curves);
    });
    Section([&] {
        if (!r->Has("tweens")) return;
        const std::string file = r->String("tweens");
        nlohmann::json j = Engine::Content::Load(file);
        Engine::JsonReader t(j, "content/" + file);
        for (const Engine::JsonReader& entry : t.Array("tweens"))
            cam->AddComponent<Engine::TweenAnimation>(Engine::AuthoredTween::FromJson(entry));
    });
    Section([&] {
        auto s = r->OptionalChild("score");
        if (!s) return;
        Engine::GameObject* label = scene.CreateObject("Score", &cam->transform());
        label->transform().SetLocalPosition(s->Vec3("position", glm::vec3(0.0f, 6.9f, 16.0f)));
        score = label->AddComponent<Engine::TextMesh>();
        score->text = "0";
        score->fontSize = s->Int("fontSize", score->fontSize);
        score->characterSize = s->Float("characterSize", score->characterSize);
        score->color = s->Color("color", score->color);
    });
    return cam;
}

}  // namespace

void BuildGameScene(Engine::Scene& scene, const GameSetup& setup) {
    nlohmann::json sceneJson = nlohmann::json::object();
    Section([&] { sceneJson = Engine::Content::Load(kSceneFile); });
    const Engine::JsonReader root(sceneJson, std::string("content/") + kSceneFile);

    CurveSet curves;
    Section([&] { curves = LoadCurves(root.String("curves", "")); });

    // Camera first: the theme builder and the follower look for it on their first frame.
    std::optional<Engine::JsonReader> cameraSection;
    Section([&] { cameraSection = root.OptionalChild("camera"); });
    Engine::TextMesh* score = nullptr;
    BuildCamera(scene, cameraSection ? &*cameraSection : nullptr, curves, score);

    if (Engine::RenderSystem* render = Engine::RenderSystem::Of(scene))
        Section([&] {
            if (auto fog = root.OptionalChild("fog")) {
                render->settings().fogStartDistance = fog->Float("start", render->settings().fogStartDistance);
                render->settings().fogEndDistance = fog->Float("end", render->settings().fogEndDistance);
            }
        });

    // The ground: the theme dresses "Environment"; its collider lives on the
    // object itself, so a theme change that replaces the decorations keeps it.
    std::string envName = "Environment";
    glm::vec3 groundSize(26.0f, 2.0f, 26.0f);
    Section([&] {
        if (auto env = root.OptionalChild("environment")) {
            envName = env->String("name", envName);
            groundSize = env->Vec3("groundSize", groundSize);
        }
    });
    Engine::GameObject* environment = scene.CreateObject(envName);
    auto* ground = environment->AddComponent<Engine::BoxCollider>(groundSize);
    ground->SetCenter(glm::vec3(0.0f, -groundSize.y * 0.5f, 0.0f));

    FigureConfig figure;
    Section([&] {
        if (auto p = root.OptionalChild("player")) ReadFigure(figure, *p, curves);
    });

    Engine::GameObject* themeObject = scene.CreateObject("ThemeBuilder");
    auto* builder = themeObject->AddComponent<Themes::ThemeBuilder>();
    builder->environmentContainer = environment;
    builder->onFigureCreated = [figure](Engine::GameObject& made) { SetupFigure(made, figure); };

    std::optional<Engine::JsonReader> managers;
    Section([&] { managers = root.OptionalChild("managers"); });
    auto managerSection = [&](const char* name) -> std::optional<Engine::JsonReader> {
        std::optional<Engine::JsonReader> out;
        Section([&] {
            if (managers) out = managers->OptionalChild(name);
        });
        return out;
    };

    Engine::GameObject* managerObject = scene.CreateObject("GameManager");
    auto* chunks = managerObject->AddComponent<ChunksManager>();
    std::string containerName = "Chunks";
    if (auto c = managerSection("ChunksManager")) {
        Section([&] { containerName = c->String("container", containerName); });
        Section([&] { ApplyChunksManager(*chunks, *c, curves); });
    }
    chunks->chunksContainer = scene.CreateObject(containerName);
    chunks->scoreCounter = score;
    builder->scoreCounter = score;

    auto* gm = managerObject->AddComponent<GameManager>();
    if (auto g = managerSection("GameManager")) Section([&] { ApplyGameManager(*gm, *g); });
    Engine::Weak<Themes::ThemeBuilder> weakBuilder(builder);
    gm->recreateFigure = [weakBuilder] {
        if (Themes::ThemeBuilder* b = weakBuilder.Get()) b->ShowSelection();
    };
    if (managerSection("CharacterUnlockStarter")) managerObject->AddComponent<Gameplay::CharacterUnlockStarter>();
    if (managerSection("EndGameEvent")) managerObject->AddComponent<Gameplay::EndGameEvent>();

    if (!scene.HasTemplate(builder->characterModel)) {
        Engine::Log::Warning("No figure template \"" + builder->characterModel + "\"; using a plain figure");
        builder->characterModel.clear();
        Engine::GameObject* placeholder = PlaceholderFigure(scene);
        SetupFigure(*placeholder, figure);
        gm->recreateFigure = nullptr;
    }

    if (setup.autoplayRuns > 0) {
        Engine::GameObject* botObject = scene.CreateObject("Autoplay");
        auto* bot = botObject->AddComponent<Gameplay::AutoplayBot>();
        bot->runs = setup.autoplayRuns;
        bot->watchRevive = setup.autoplayWatchesVideos;
        bot->printLine = setup.printLine;
        bot->requestQuit = setup.requestQuit;
    }
}

}  // namespace Zentrova::Torvella
