#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {
class Canvas;
class Image;
class Text;
}  // namespace Engine

namespace Zentrova::Framework::Utility::Development {

// A frame-rate counter for development: a small draggable window in a corner of the
// screen showing the frames per second, green from 30, red above 10, yellow below.
class FPS : public Engine::Component {
public:
    struct Rect {
        float x = 10, y = 10, width = 75, height = 50;  // window pixels from the top left
    };

    Rect startRect;
    bool updateColor = true;
    bool allowDrag = true;
    float frequency = 0.5f;
    int nbDecimal = 1;
    int fontSize = 20;
    float accum = 0;
    int frames = 0;
    glm::vec4 color{1.0f};
    std::string sFPS;
    // The label's look, made on first draw.
    Engine::Weak<Engine::Text> style;

    // The colour for a frame rate.
    static glm::vec4 ColorFor(float fps);
    // fps with nbDecimal decimals (clamped to 0..10).
    std::string Format(float fps) const;
    // Moves the window by a pointer drag (window pixels).
    void Drag(glm::vec2 delta);

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    Engine::Routine Sample();
    void Draw();

    Engine::Weak<Engine::Canvas> canvas_;
    Engine::Weak<Engine::Image> window_;
    Rect drawnRect_{-1, -1, -1, -1};
    glm::vec2 drawnScreen_{0.0f};
    std::string drawnText_;
    glm::vec4 drawnColor_{-1.0f};
};

}  // namespace Zentrova::Framework::Utility::Development
