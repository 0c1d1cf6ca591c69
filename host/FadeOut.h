#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"

namespace Engine {
class CanvasGroup;
class Image;
class Text;
}  // namespace Engine

// The boot overlay: the game's title and the loading text over a full-screen backdrop,
// faded in from transparent when it appears (when set to) and out when the game is ready. The words come
// from the game's word table, handed in as `words`.
class FadeOut : public Engine::Component {
public:
    static inline Engine::SceneService<FadeOut> instance;

    Engine::Weak<Engine::Text> TabletitleTXT;
    Engine::Weak<Engine::Text> LoTxt;
    // The backdrop; its image's alpha is the overlay's.
    Engine::Weak<Engine::Image> overlay;
    // The title, the loading text and the bar fade with the backdrop.
    Engine::Weak<Engine::CanvasGroup> overlayGroup;
    bool doOnStartup = false;
    float fadeSpeed = 4;
    bool doFade = false;
    glm::vec4 overlayColor{1.0f};
    float time = 0;
    std::string titleKey = "I'M NOT CALLED MARZIPOD";
    std::string loadingKey = "LOADING";
    std::function<std::string(const std::string& key)> words;

    // Sets the title and loading texts from the word table.
    void ApplyWords();
    // Fades the overlay to transparent over `seconds` of frame time (at once for 0 or less).
    void DoFadeOut(float seconds);
    // Transparent at once; any fade stops.
    void Clear();
    // The backdrop's alpha (0 without one).
    float alpha() const;

protected:
    void Awake() override;
    void Start() override;

private:
    void Apply(float alpha);
    Engine::Routine FadeIn();
    Engine::Routine Fading(float seconds);
    Engine::RoutineHandle fadeIn_;
    Engine::RoutineHandle fadeOut_;
};
