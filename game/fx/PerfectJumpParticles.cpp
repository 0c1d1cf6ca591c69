/*
 * Shows one particle stage at a time from a list of them. Awake turns each authored path into an
 * entry of `particles`, in order, and PlayParticles indexes that list, hides the other stages and
 * restarts the chosen one. The paths therefore have no effect until Awake has run.
 */
#include "game/fx/PerfectJumpParticles.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenAnimation.h"

namespace Zentrova::Torvella::FX {

namespace {
// Goes down one name at a time: "Rings/Stage1" looks for "Rings" under the root, then "Stage1"
// under that. A name that is not found makes t null, which ends the walk and is returned.
Engine::Transform* FindPath(Engine::Transform& root, const std::string& path) {
    Engine::Transform* t = &root;
    size_t start = 0;
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        t = t->Find(part);
        // The last part has to leave here: npos + 1 wraps to 0 and would start the path over.
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return t;
}
}  // namespace

void PerfectJumpParticles::Awake() {
    for (const std::string& path : particlePaths) {
        Engine::Transform* t = FindPath(transform(), path);
        Engine::ParticleSystem* ps = t ? t->gameObject().GetComponent<Engine::ParticleSystem>() : nullptr;
        if (!ps) Engine::Log::Warning("PerfectJumpParticles: no particle system at \"" + path + "\"");
        // A path that failed still takes its slot, so stage numbers stay in step with the authored
        // list.
        particles.emplace_back(ps);
    }
}

void PerfectJumpParticles::PlayParticles(int i) {
    if (particles.empty()) return;
    // With three stages, 5 plays stage 2 and -1 plays stage 0.
    i = std::clamp(i, 0, static_cast<int>(particles.size()) - 1);
    for (size_t k = 0; k < particles.size(); ++k)
        if (Engine::ParticleSystem* ps = particles[k].Get())
            if (static_cast<int>(k) != i) ps->gameObject().SetActive(false);
    Engine::ParticleSystem* ps = particles[static_cast<size_t>(i)].Get();
    if (!ps) return;
    ps->gameObject().SetActive(true);
    // Like a particle system's Play with its children: a stage may layer a
    // ring and sparks on child objects.
    for (Engine::ParticleSystem* p : ps->gameObject().GetComponentsInChildren<Engine::ParticleSystem>()) {
        p->Stop(true);
        p->Play();
    }
    // A stage may also carry tweened parts (a spreading ring): from the start too.
    for (Engine::TweenAnimation* t : Engine::TweenAnimation::On(ps->gameObject(), {}, true)) t->Restart();
}

const Engine::Fields<PerfectJumpParticles>& PerfectJumpParticles::AuthoredFields() {
    // The authored key "particles" fills particlePaths, not the member called particles.
    static const Engine::Fields<PerfectJumpParticles> fields = Engine::Fields<PerfectJumpParticles>().Add(
        "particles", &PerfectJumpParticles::particlePaths, Engine::Required(), Engine::Each{Engine::NonEmpty()});
    return fields;
}

}  // namespace Zentrova::Torvella::FX
