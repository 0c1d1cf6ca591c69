/*
 * Applies three stored player choices to the running scene and draws a ring as an extra sign of a
 * perfect jump. Awake registers the component, builds the hidden ring and reads the settings;
 * Start joins the event bus, whose settings event runs the same read again. A perfect jump sets
 * the cue's age to zero, and Update turns that age into size and opacity until the cue hides
 * itself. A negative age means that no cue is running.
 */
#include "game/accessibility/Accessibility.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/SoundRequests.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/GameEventManager.h"

namespace Zentrova::Torvella {

namespace {
using Framework::Events::EventNames;
using Framework::Events::GameEventManager;
using Framework::Events::Handler;

constexpr glm::vec4 kRingColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kEdgeColour{0.118f, 0.165f, 0.267f, 1.0f};  // the interface's ink
}  // namespace

bool Accessibility::ReducedMotion() {
    const Accessibility* a = instance.get();
    return a && a->reducedMotion();
}

void Accessibility::Awake() {
    Engine::Provide<Accessibility>(*this, this);
    BuildCue();
    Reload();
}

void Accessibility::Start() {
    GameEventManager& bus = GameEventManager::Instance();
    bus.Subscribe(EventNames::OnSettingsChanged, Handler::Of(this, &Accessibility::OnSettingsChanged));
    bus.Subscribe(EventNames::OnPerfectJump, Handler::Of(this, &Accessibility::OnPerfectJump));
    subscribed_ = true;
}

void Accessibility::OnDestroy() {
    // Destroyed before Start ran: nothing was put on the bus, so there is nothing to take off.
    if (!subscribed_) return;
    GameEventManager& bus = GameEventManager::Instance();
    bus.Unsubscribe(EventNames::OnSettingsChanged, Handler::Of(this, &Accessibility::OnSettingsChanged));
    bus.Unsubscribe(EventNames::OnPerfectJump, Handler::Of(this, &Accessibility::OnPerfectJump));
}

void Accessibility::Reload() {
    const Engine::Settings& store = Engine::Storage::Current().Settings();
    reducedMotion_ = store.GetInt(kReducedMotionKey, 0) != 0;
    // Only kept here and read at the next perfect jump, so switching it off lets a cue already on
    // screen run out.
    colourBlindCue_ = store.GetInt(kColourBlindCueKey, 0) != 0;
    largeText_ = store.GetInt(kTextSizeKey, 0) != 0;
    // Both settings below are written on every read, with 1 when the option is off, so that
    // switching an option off also undoes its effect.
    if (Engine::RenderSystem* render = Engine::RenderSystem::Of(scene()))
        render->SetParticleDensity(reducedMotion_ ? reducedParticleDensity : 1.0f);
    Engine::UiSystem::Of(scene()).SetTextScale(largeText_ ? largeTextScale : 1.0f);
}

void Accessibility::OnSettingsChanged(const Framework::Events::GameEventArgs&) {
    Reload();
}

void Accessibility::OnPerfectJump(const Framework::Events::GameEventArgs&) {
    if (colourBlindCue_) ShowCue();
}

Engine::GameObject* Accessibility::cueObject() const {
    return cue_.Get();
}

void Accessibility::BuildCue() {
    // Its own canvas, over the run's interface, so no screen's layout moves it.
    Engine::Canvas* canvas = Engine::UiBuilder::CreateCanvas(scene(), "PerfectCue", 5);
    Engine::RectTransform* root = Engine::UiBuilder::CreateElement(canvas->transform(), "Cue");
    // Around the figure, which the camera keeps a little below the middle.
    root->SetAnchors({0.5f, 0.4f}, {0.5f, 0.4f});
    root->SetSizeDelta({260, 260});
    Engine::Image* edge = Engine::UiBuilder::CreateImage(root->transform(), "Edge", glm::vec4(1.0f), 130);
    edge->rectTransform()->SetAnchorPreset(Engine::AnchorPreset::StretchAll).SetSizeDelta({0, 0});
    edge->SetFillCenter(false).SetOutline(30, kEdgeColour);
    // The ring is 248 wide against 260 for the edge, so it starts 6 further in on every side, and
    // its outline is narrower, 18 against 30.
    Engine::Image* ring = Engine::UiBuilder::CreateImage(root->transform(), "Ring", glm::vec4(1.0f), 124);
    ring->rectTransform()->SetSizeDelta({248, 248});
    ring->SetFillCenter(false).SetOutline(18, kRingColour);
    // The cue lies over the run's interface, so its images must not catch touches meant for what
    // is below.
    edge->SetRaycastTarget(false);
    ring->SetRaycastTarget(false);
    cue_ = &root->gameObject();
    ring_ = ring;
    edge_ = edge;
    root->gameObject().SetActive(false);
}

void Accessibility::ShowCue() {
    Engine::GameObject* cue = cue_.Get();
    if (!cue) return;
    ++cuesShown_;
    // A perfect jump during a running cue starts the animation over.
    cueAge_ = 0;
    cue->SetActive(true);
    Engine::SoundRequests::PlaySound("PerfectCue");
    // Sets the first size and opacity now; otherwise the cue could appear with the values its last
    // showing ended on.
    Update();
}

void Accessibility::Update() {
    Engine::GameObject* cue = cue_.Get();
    if (!cue || cueAge_ < 0) return;
    // The lower bound keeps a cueSeconds of 0 from dividing by zero.
    const float t = std::clamp(cueAge_ / std::max(cueSeconds, 1e-3f), 0.0f, 1.0f);
    if (t >= 1.0f) {
        cueAge_ = -1;
        cue->SetActive(false);
        return;
    }
    // Grows out and fades; with reduced motion it only fades.
    const float ease = 1.0f - (1.0f - t) * (1.0f - t);
    // With cueSeconds 0.6 and an age of 0.3, t is 0.5, ease 0.75, scale 1.2 and alpha 0.75. The
    // scale runs from 0.6 towards 1.4.
    const float scale = reducedMotion_ ? 1.0f : 0.6f + 0.8f * ease;
    cue->transform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
    const float alpha = 1.0f - t * t;
    for (Engine::Image* image : {ring_.Get(), edge_.Get()})
        if (image) image->SetColor({1.0f, 1.0f, 1.0f, alpha});
    // Unscaled time, so slowing or pausing the game's clock does not hold the cue on screen.
    cueAge_ += time().unscaledDeltaTime();
}

}  // namespace Zentrova::Torvella
