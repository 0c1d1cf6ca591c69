/*
 * Registers named tween properties, each with a binder that connects a tween to one component of
 * the target object. A binder returns false when the object lacks that component; otherwise it
 * fills in the component count, the link and a getter and setter. Those closures hold weak
 * references, so a call after the component has gone reads zero or writes nothing.
 */
#include "game/fx/EffectTweens.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/TweenSystem.h"

namespace Zentrova::Torvella::FX {

void EffectTweens::Register() {
    Engine::TweenSystem::RegisterProperty("textMeshAlpha", 1, [](Engine::GameObject& object, Engine::TweenAccessor& a) {
        auto* text = object.GetComponent<Engine::TextMesh>();
        if (!text) return false;
        Engine::Weak<Engine::TextMesh> weak(text);
        // The shadow keeps its own depth of shade relative to the text.
        auto shadowAlpha = std::make_shared<float>(text->shadowColor.a);
        a.components = 1;
        a.link = text;
        // A single-component property travels in a vec4: the getter fills all four channels with
        // the same alpha, and the setter reads only x.
        a.get = [weak] { return glm::vec4(weak ? weak->color.a : 0.0f); };
        a.set = [weak, shadowAlpha](const glm::vec4& v) {
            if (!weak) return;
            weak->color.a = v.x;
            // The factor is the shadow's alpha at the moment of binding. A shadow bound at 0.5
            // gets 0.2 when the text is set to 0.4, and returns to 0.5 when the text reaches 1.
            weak->shadowColor.a = *shadowAlpha * v.x;
        };
        return true;
    });
    Engine::TweenSystem::RegisterProperty("textMeshColor", 4, [](Engine::GameObject& object, Engine::TweenAccessor& a) {
        auto* text = object.GetComponent<Engine::TextMesh>();
        if (!text) return false;
        Engine::Weak<Engine::TextMesh> weak(text);
        a.components = 4;
        a.link = text;
        a.get = [weak] { return weak ? weak->color : glm::vec4(0.0f); };
        a.set = [weak](const glm::vec4& v) {
            // Replaces all four channels, alpha included, and leaves the shadow's colour alone.
            if (weak) weak->color = v;
        };
        return true;
    });
    Engine::TweenSystem::RegisterProperty("materialAlpha", 1, [](Engine::GameObject& object, Engine::TweenAccessor& a) {
        auto* renderer = object.GetComponent<Engine::MeshRenderer>();
        if (!renderer) return false;
        Engine::Weak<Engine::MeshRenderer> weak(renderer);
        a.components = 1;
        a.link = renderer;
        // The renderer's own copy: fading one ring never fades the template's others.
        a.get = [weak] { return glm::vec4(weak ? weak->material()->color().a : 0.0f); };
        a.set = [weak](const glm::vec4& v) {
            if (!weak) return;
            Engine::Material* m = weak->material();
            // The colour is read back on each write so that only alpha changes; red, green and
            // blue set elsewhere during the fade are kept.
            glm::vec4 c = m->color();
            c.a = v.x;
            m->SetColor(c);
        };
        return true;
    });
}

}  // namespace Zentrova::Torvella::FX
