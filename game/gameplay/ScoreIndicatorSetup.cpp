/*
 * Builds the score markers, their popups and the perfect-jump counter in code, as inactive or idle
 * objects that other components show later. BuildScoreMarkers finds the main camera, creates the
 * marker manager and then walks a table of looks, where one row gives a marker its colour, words
 * and effects. The order matters: the fixed-goal marker hands itself to the manager, so the
 * manager has to exist first. Popups and the counter are parented to the camera, while markers
 * stand in the world.
 */
#include "game/gameplay/ScoreIndicatorSetup.h"

#include <glm/glm.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/AuthoredTween.h"
#include "engine/tween/TweenAnimation.h"
#include "game/fx/EffectTweens.h"
#include "game/gameplay/PerfectJumpCounterUI.h"
#include "game/gameplay/ScoreIndicator.h"
#include "game/gameplay/ScoreIndicatorManager.h"
#include "game/gameplay/ScoreIndicatorOffset.h"
#include "game/gameplay/ScoreIndicatorText.h"

namespace Zentrova::Torvella::Gameplay {

namespace {

using Kind = ScoreIndicator::IndicatorStat;

// Splits a 0xRRGGBB number into channels from 0 to 1; alpha comes separately and higher bits are
// dropped. 0xFFC23A gives 255, 194 and 58, so about (1.0, 0.76, 0.23).
glm::vec4 Hex(unsigned rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

// One row of the marker table. The texts must not be null, since label and popup are turned into
// std::string on the way to Label.
struct Look {
    Kind kind;
    glm::vec4 color;
    const char* label;
    const char* popup;
    const char* fireworks;
};

// Each kind is told by its word as well as its colour.
const Look kLooks[] = {
    {Kind::HighScore, Hex(0xFFC23A), "BEST", "NEW BEST!", "Fireworks"},
    {Kind::TodaysBest, Hex(0xFF7A59), "TODAY", "TODAY'S BEST!", ""},
    {Kind::AverageScore, Hex(0x4FC3F7), "AVERAGE", "ABOVE AVERAGE!", ""},
    {Kind::PreviousScore, Hex(0xC3A6FF), "LAST RUN", "BEAT YOUR LAST RUN!", ""},
    {Kind::FixedGoal, Hex(0x4CD6A0), "", "[value]!", ""},
    {Kind::LevelGoal, Hex(0xFFFFFF), "GOAL", "LEVEL COMPLETED", ""},
    {Kind::LevelProgression, Hex(0xFFE082), "LEVEL UP", "LEVEL UP!", ""},
};

// Popups hang this far in front of the camera, under the score.
constexpr float kPopupDepth = 16.0f;
// Height in the camera's local space of the first popup; ScoreIndicatorOffset reads it back as its
// base height.
constexpr float kPopupHeight = 3.1f;
// Negative, so later places go down: with no offset, slot 0 sits at 3.1, slot 1 at 2.15 and slot 2
// at 1.2. It replaces the component's default of -160, which is meant for canvas units.
constexpr float kPopupSpacing = -0.95f;

// Describes a tween that waits to be started and is kept after it ends, so the same popup or
// counter can play it again. A vec4 carries values of different widths: the scales and positions
// here use x, y and z and leave w at 0.
Engine::AuthoredTween Tween(std::string id, std::string property, glm::vec4 from, glm::vec4 to, float duration,
                            Engine::Ease ease, float delay = 0.0f) {
    Engine::AuthoredTween t;
    t.id = std::move(id);
    t.property = std::move(property);
    t.from = from;
    t.to = to;
    t.duration = duration;
    t.delay = delay;
    t.ease = ease;
    t.autoPlay = false;
    t.autoKill = false;
    return t;
}

// The returned pointer is for wiring only; the object owns the component.
Engine::TextMesh* Label(Engine::GameObject& object, const std::string& text, int fontSize, float characterSize,
                        const glm::vec4& color, Engine::TextAnchor anchor) {
    auto* label = object.AddComponent<Engine::TextMesh>();
    label->text = text;
    label->fontSize = fontSize;
    label->characterSize = characterSize;
    label->color = color;
    label->anchor = anchor;
    label->billboard = true;
    label->shadow = true;
    label->shadowColor = glm::vec4(0.0f, 0.0f, 0.0f, 0.45f);
    return label;
}

// Parented to the marker's root, not to its visual part, so hiding the visual does not switch the
// burst off.
Engine::GameObject* AddBurst(Engine::Scene& scene, Engine::Transform& parent, const glm::vec4& color) {
    Engine::GameObject* burst = scene.CreateObject("Burst", &parent);
    auto* ps = burst->AddComponent<Engine::ParticleSystem>();
    ps->duration = 0.8f;
    ps->startLifetime = {0.5f, 0.9f};
    ps->startSpeed = {4.0f, 7.0f};
    ps->startSize = {0.18f, 0.32f};
    // The lighter end is 60% of the way to white: a channel of 0.2 becomes 0.2 * 0.4 + 0.6 = 0.68.
    ps->startColor = Engine::ColorRange(color, glm::mix(color, glm::vec4(1.0f), 0.6f));
    ps->shape = Engine::ParticleSystem::Shape::Sphere;
    ps->radius = 0.3f;
    ps->drag = 2.5f;
    ps->gravityModifier = 0.25f;
    // With no steady rate, the 36 particles released at time 0 are the whole effect.
    ps->rateOverTime = 0.0f;
    ps->bursts = {Engine::ParticleSystem::Burst{0.0f, 36}};
    ps->useSizeOverLifetime = true;
    ps->sizeOverLifetime = Engine::Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    ps->blend = Engine::BlendMode::Alpha;
    ps->softness = 0.3f;
    // Particles already released stay where they are if the marker moves.
    ps->simulationSpace = Engine::ParticleSystem::Space::World;
    return burst;
}

// Returns the popup's text so the marker can rewrite it. A null camera leaves the popup without a
// parent, and its local position then counts as a world position.
Engine::TextMesh* AddPopup(Engine::Scene& scene, Engine::Transform* camera, const Look& look) {
    Engine::GameObject* popup = scene.CreateObject(std::string("Popup") + ScoreIndicator::KindName(look.kind), camera);
    // Set before the offset component is added, because its Awake takes the current local y as the
    // base height.
    popup->transform().SetLocalPosition(glm::vec3(0.0f, kPopupHeight, kPopupDepth));
    Engine::TextMesh* text = Label(*popup, look.popup, 96, 0.0075f, glm::mix(look.color, glm::vec4(1.0f), 0.15f),
                                   Engine::TextAnchor::MiddleCenter);
    popup->AddComponent<ScoreIndicatorText>();
    popup->AddComponent<ScoreIndicatorOffset>()->staticHeight = kPopupSpacing;
    // Started together, the two tweens leave the popup at full size and opacity from 0.35 s to 2.5
    // s, and it has faded out at 2.95 s.
    popup->AddComponent<Engine::TweenAnimation>(Tween("popupIn", "localScale", glm::vec4(0.35f, 0.35f, 0.35f, 0),
                                                      glm::vec4(1.0f, 1.0f, 1.0f, 0), 0.35f, Engine::Ease::OutBack));
    popup->AddComponent<Engine::TweenAnimation>(
        Tween("popupFade", "textMeshAlpha", glm::vec4(1.0f), glm::vec4(0.0f), 0.45f, Engine::Ease::InQuad, 2.5f));
    // Hidden popups hold no place in the stack; ScoreIndicatorOffset takes a slot when the popup
    // is activated.
    popup->SetActive(false);
    return text;
}

void AddMarker(Engine::Scene& scene, Engine::Transform* camera, const Look& look) {
    Engine::GameObject* root = scene.CreateObject(std::string("ScoreIndicator") + ScoreIndicator::KindName(look.kind));
    root->transform().SetPosition(glm::vec3(0.0f, -1.0f, -8.7f));
    auto* marker = root->AddComponent<ScoreIndicator>(look.kind);

    // The visible part: a bright bar across the figure's column on a soft band, and the word.
    Engine::GameObject* visual = scene.CreateObject("Visual", &root->transform());
    auto bar = Engine::Material::Create(Engine::ShaderKind::Unlit, "Score Marker Bar");
    bar->SetColor(look.color);
    auto band = Engine::Material::Create(Engine::ShaderKind::Unlit, "Score Marker Band");
    band->SetBlendMode(Engine::BlendMode::Alpha);
    band->SetColor(glm::vec4(glm::vec3(look.color), 0.22f));
    visual->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Cube(glm::vec3(3.2f, 0.08f, 0.08f)), bar);
    // The band is wider and taller than the bar but thinner in depth, so it shows as a soft edge
    // around it.
    Engine::GameObject* glow = scene.CreateObject("Band", &visual->transform());
    glow->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Cube(glm::vec3(3.4f, 0.34f, 0.02f)), band);
    // The word sits centred on the bar, so it stays on screen on the narrowest phone.
    Engine::GameObject* word = scene.CreateObject("Label", &visual->transform());
    word->transform().SetLocalPosition(glm::vec3(0.0f, 0.14f, 0.0f));
    marker->valueLabel = Label(*word, look.label, 64, 0.0075f, look.color, Engine::TextAnchor::LowerCenter);
    marker->labelPrefix = look.label;
    // Just the visual part is hidden; the root stays active so the marker component on it can
    // still run.
    visual->SetActive(false);

    marker->AchieveParticles = AddBurst(scene, root->transform(), look.color);
    marker->IndicatorText = AddPopup(scene, camera, look);
    marker->IndicatorTextString = look.popup;
    marker->Fireworks = look.fireworks;
    // Needs the manager to exist already; with more than one fixed-goal row, the last would be
    // kept.
    if (look.kind == Kind::FixedGoal && ScoreIndicatorManager::InstanceExists())
        ScoreIndicatorManager::Instance()->reusableIndicator = marker;
}

void AddPerfectCounter(Engine::Scene& scene, Engine::Transform* camera) {
    // The counter sits on a holder that stays active, since a component on the panel would be
    // switched off together with it.
    Engine::GameObject* holder = scene.CreateObject("PerfectJumpCounter", camera);
    auto* counter = holder->AddComponent<UI::PerfectJumpCounterUI>();
    Engine::GameObject* panel = scene.CreateObject("Panel", &holder->transform());
    const glm::vec3 at(-3.4f, 5.5f, kPopupDepth);
    panel->transform().SetLocalPosition(at);
    counter->content = panel;
    Engine::GameObject* number = scene.CreateObject("Count", &panel->transform());
    counter->text = Label(*number, "0", 128, 0.012f, Hex(0xFFF3C4), Engine::TextAnchor::MiddleCenter);
    Engine::GameObject* caption = scene.CreateObject("Caption", &panel->transform());
    caption->transform().SetLocalPosition(glm::vec3(0.0f, -1.0f, 0.0f));
    Label(*caption, "PERFECT", 56, 0.0095f, Hex(0xFFF3C4), Engine::TextAnchor::MiddleCenter);
    // Slides from x = -6.4 to the resting x = -3.4. Both ends derive from `at`, so moving the
    // panel means changing that one value.
    counter->moveAnim = panel->AddComponent<Engine::TweenAnimation>(
        Tween("perfectSlideIn", "localPosition", glm::vec4(at.x - 3.0f, at.y, at.z, 0), glm::vec4(at, 0), 0.3f,
              Engine::Ease::OutBack));
    // Scales the number alone, so the caption keeps its size and the pulse does not touch the
    // panel's slide.
    counter->anim = number->AddComponent<Engine::TweenAnimation>(
        Tween("perfectPulse", "localScale", glm::vec4(1.4f, 1.4f, 1.4f, 0), glm::vec4(1.0f, 1.0f, 1.0f, 0), 0.25f,
              Engine::Ease::OutQuad));
    panel->SetActive(false);
}

}  // namespace

void BuildScoreMarkers(Engine::Scene& scene) {
    FX::EffectTweens::Register();
    Engine::Camera* camera = Engine::Camera::Main(scene);
    if (!camera) Engine::Log::Warning("No main camera: the score popups and the perfect counter stand in the scene");
    Engine::Transform* cameraTransform = camera ? &camera->transform() : nullptr;

    scene.CreateObject("ScoreIndicatorManager")->AddComponent<ScoreIndicatorManager>();
    for (const Look& look : kLooks) AddMarker(scene, cameraTransform, look);
    AddPerfectCounter(scene, cameraTransform);
}

}  // namespace Zentrova::Torvella::Gameplay
