#pragma once
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"

namespace Engine {
class Image;
}
namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Torvella {

// What the player chose so the game is comfortable to play, kept in the settings store
// (on is 1; missing keys read as off, which is how the game plays by default):
// - "ReducedMotion": no fever spin, thinned particles, a perfect cue that does not grow;
// - "ColourBlindCue": a perfect landing also shows a white ring with a dark edge and
//   plays a chime of its own, so it is told by shape and sound, not colour alone;
// - "TextSize": 1 draws the interface text larger.
// Read when the scene starts and again whenever the settings screen changes one.
class Accessibility : public Engine::Component {
public:
    static inline Engine::SceneService<Accessibility> instance;
    static constexpr std::string_view kReducedMotionKey = "ReducedMotion";
    static constexpr std::string_view kColourBlindCueKey = "ColourBlindCue";
    static constexpr std::string_view kTextSizeKey = "TextSize";

    float reducedParticleDensity = 0.35f;
    float largeTextScale = 1.2f;
    float cueSeconds = 0.6f;

    bool reducedMotion() const { return reducedMotion_; }
    bool colourBlindCue() const { return colourBlindCue_; }
    bool largeText() const { return largeText_; }
    // Whether the current scene's player asked for less motion (false without one).
    static bool ReducedMotion();

    // Reads the store and applies it (particle density, text scale).
    void Reload();

    // The perfect cue: how many were shown, and its ring (inactive between cues).
    int cuesShown() const { return cuesShown_; }
    Engine::GameObject* cueObject() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnSettingsChanged(const Framework::Events::GameEventArgs& args);
    void OnPerfectJump(const Framework::Events::GameEventArgs& args);
    void ShowCue();
    void BuildCue();

    bool reducedMotion_ = false;
    bool colourBlindCue_ = false;
    bool largeText_ = false;
    bool subscribed_ = false;
    int cuesShown_ = 0;
    float cueAge_ = -1;
    Engine::Weak<Engine::GameObject> cue_;
    Engine::Weak<Engine::Image> ring_;
    Engine::Weak<Engine::Image> edge_;
};

}  // namespace Zentrova::Torvella
