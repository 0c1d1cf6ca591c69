#pragma once
#include <string>

#include "engine/core/Component.h"

namespace Engine {
template <class T>
class Fields;
}

namespace Zentrova::Torvella::FX {

// Squashes the figure when it touches down: on a contact while its animator
// plays the jump state, it plays the landing state (which goes back to idle
// by itself). Kept out of the gameplay code on purpose: the look of a landing
// is content, the rules of a landing are not.
class LandingSquash : public Engine::Component {
public:
    static const Engine::Fields<LandingSquash>& AuthoredFields();

    std::string jumpState = "Jump";
    std::string landState = "Land";

    // Plays the landing state now when the figure is in the jump state.
    // Answers whether it did.
    bool Land();

protected:
    void OnCollisionEnter(const Engine::Collision&) override { Land(); }
};

}  // namespace Zentrova::Torvella::FX
