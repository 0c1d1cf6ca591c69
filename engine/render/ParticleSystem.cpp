/*
 * Simulates particles on the CPU and reads their settings from JSON. Each LateUpdate hands the
 * frame time to Simulate, which first ages, moves and compacts the living particles, then advances
 * the emission clock through the start delay and the cycles. Bursts and the steady rate both go
 * through Emit, which enforces the particle cap, to EmitOne, which picks a start state from the
 * shape and the ranges. Play resets the clock but not the particles; after Stop without clearing,
 * the living ones carry on until they expire.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

namespace {
constexpr float kTwoPi = glm::two_pi<float>();
constexpr float kGravity = 9.81f;
}  // namespace

void ParticleSystem::Awake() {}

void ParticleSystem::OnEnable() {
    if (auto* rs = RenderSystem::Of(scene())) rs->Add(this);
    // Disabling leaves playing_ set, so an interrupted system resumes where it was when enabled
    // again, while a finished one starts over.
    if (playOnAwake && !playing_) Play();
}

void ParticleSystem::OnDisable() {
    if (auto* rs = RenderSystem::Of(scene())) rs->Remove(this);
}

void ParticleSystem::LateUpdate() {
    Simulate(useUnscaledTime ? time().unscaledDeltaTime() : time().deltaTime());
}

void ParticleSystem::Play() {
    // On a system already playing this only lifts a pause. Call Stop first to restart from the
    // beginning.
    if (playing_) {
        paused_ = false;
        return;
    }
    playing_ = true;
    paused_ = false;
    time_ = 0;
    cycle_ = 0;
    emitCarry_ = 0;
    // Drawn once per Play, so later loops do not wait again.
    delayLeft_ = random_.Range(startDelay.min, startDelay.max);
    burstFired_.assign(bursts.size(), 0);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    // The pause must go too: Simulate returns early while paused, and particles left alive would
    // freeze in place.
    paused_ = false;
    if (clear) particles_.clear();
}

float ParticleSystem::Density() const {
    const RenderSystem* rs = scene().GetSystem<RenderSystem>();
    return rs ? rs->particleDensity() : 1.0f;
}

void ParticleSystem::Emit(int count) {
    // The cap is tested before each particle, and whatever exceeds it is dropped, not emitted
    // later. A negative maxParticles counts as 0.
    for (int i = 0; i < count && particleCount() < std::max(maxParticles, 0); ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    glm::vec3 pos(0.0f), dir(0.0f, 1.0f, 0.0f);
    // Uniform direction on the unit sphere: slices of equal height have equal area, so an even z
    // and an even angle suffice. The max keeps rounding from putting a negative number under the
    // root.
    auto unit = [&] {
        float z = random_.Range(-1.0f, 1.0f);
        float phi = random_.Range(0.0f, kTwoPi);
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        return glm::vec3(r * std::cos(phi), z, r * std::sin(phi));
    };
    switch (shape) {
        case Shape::Sphere:
        case Shape::Hemisphere: {
            dir = unit();
            // Folding the lower half upwards keeps the directions evenly spread.
            if (shape == Shape::Hemisphere) dir.y = std::abs(dir.y);
            // Volume grows with the cube of the distance, so the cube root fills the ball evenly:
            // a random value of 0.125 gives 0.5, leaving one eighth of the particles in the inner
            // half.
            float d = emitFromSurface ? 1.0f : std::cbrt(random_.Value());
            pos = dir * radius * d;
            break;
        }
        case Shape::Cone: {
            float phi = random_.Range(0.0f, kTwoPi);
            float spread = std::sqrt(random_.Value());  // uniform over the base disc
            // The same spread sets both offset and tilt, so particles at the centre go straight up
            // and those at the rim lean by the full angle. With angle 30 and a random value of
            // 0.25, spread is 0.5: half the radius out, tilted 15 degrees.
            float tilt = glm::radians(std::clamp(angle, 0.0f, 90.0f)) * spread;
            glm::vec2 around(std::cos(phi), std::sin(phi));
            pos = glm::vec3(around.x, 0.0f, around.y) * (radius * spread);
            dir = glm::vec3(std::sin(tilt) * around.x, std::cos(tilt), std::sin(tilt) * around.y);
            break;
        }
        case Shape::Box:
            pos =
                glm::vec3(random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f)) * boxSize;
            dir = glm::vec3(0.0f, 1.0f, 0.0f);
            break;
    }
    Particle p;
    float speed = random_.Range(startSpeed.min, startSpeed.max);
    // World particles take the emitter's transform once, here, and do not follow it afterwards.
    // Their velocity uses the rotation alone, so the object's scale does not change the speed.
    // Local particles stay in the emitter's frame until WorldPosition converts them.
    if (simulationSpace == Space::World) {
        p.position = transform().TransformPoint(pos);
        p.velocity = transform().rotation() * dir * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    // The floor keeps age / lifetime in Simulate from dividing by zero.
    p.lifetime = std::max(random_.Range(startLifetime.min, startLifetime.max), 1e-3f);
    p.startSize = std::max(random_.Range(startSize.min, startSize.max), 0.0f);
    p.size = p.startSize;
    // One random value blends all channels, so the colour lies on the line between the two ends.
    p.startColor = glm::mix(startColor.min, startColor.max, random_.Value());
    p.rotation = glm::radians(random_.Range(startRotation.min, startRotation.max));
    p.angularVelocity = glm::radians(random_.Range(angularVelocity.min, angularVelocity.max));
    p.color = p.startColor;
    // A new particle is not aged in the step that emits it, so its curves are evaluated at 0 here
    // to give it the right look at once.
    if (useColorOverLifetime) p.color = p.startColor * colorOverLifetime.Evaluate(0.0f);
    if (useSizeOverLifetime) p.size = p.startSize * sizeOverLifetime.Evaluate(0.0f);
    particles_.push_back(p);
}

void ParticleSystem::RunBursts(float to, float cycleLength) {
    // Bursts added while playing start with no repeats fired.
    if (burstFired_.size() < bursts.size()) burstFired_.resize(bursts.size(), 0);
    for (size_t i = 0; i < bursts.size(); ++i) {
        const Burst& b = bursts[i];
        for (;;) {
            // burstFired_ counts the repeats done in this cycle, so none fires twice although each
            // step scans the list again. With time 0.5, interval 0.25 and 3 cycles, repeats fall
            // at 0.5, 0.75 and 1.0; a first step ending at 0.8 fires two. Zero cycles means
            // repeating until the cycle ends.
            int k = burstFired_[i];
            if (b.cycles > 0 && k >= b.cycles) break;
            // The minimum interval makes each repeat later than the last; with 0 and unlimited
            // cycles the loop would not end.
            float at = b.time + static_cast<float>(k) * std::max(b.interval, 1e-3f);
            // The end of the step is exclusive: a burst exactly at it waits for the next step.
            // Simulate therefore passes a slightly later end on the last step of a cycle.
            if (at >= to || at > cycleLength) break;
            ++burstFired_[i];
            // Thinned, a burst keeps at least one particle: it still marks its moment.
            if (b.count > 0) Emit(std::max(1, static_cast<int>(std::lround(b.count * Density()))));
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0) return;

    // Age and move what is alive first: what is emitted this step starts fresh.
    glm::vec3 gravity(0.0f, -kGravity * gravityModifier, 0.0f);
    // Local velocities live in the emitter's frame, so gravity is turned into it to keep pulling
    // down in the world however the emitter is rotated.
    if (simulationSpace == Space::Local) gravity = glm::inverse(transform().rotation()) * gravity;
    // Clamped so that strong drag stops a particle and does not reverse it: drag 20 with dt 0.1
    // would give -1.
    float keep = std::max(0.0f, 1.0f - drag * dt);
    // Compacts in place: w never passes r, so survivors slide down over expired particles in their
    // original order.
    size_t w = 0;
    for (size_t r = 0; r < particles_.size(); ++r) {
        Particle p = particles_[r];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        float life = p.age / p.lifetime;
        // Computed from the start values, not from last frame's, so the curves do not compound.
        p.color = useColorOverLifetime ? p.startColor * colorOverLifetime.Evaluate(life) : p.startColor;
        p.size = useSizeOverLifetime ? p.startSize * std::max(sizeOverLifetime.Evaluate(life), 0.0f) : p.startSize;
        particles_[w++] = p;
    }
    // Expired particles must be gone before emission, or they would count against maxParticles.
    particles_.resize(w);

    // Checked only after the movement above, which lets a stopped system's particles finish their
    // lives.
    if (!playing_) return;
    float emitDt = dt;
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // The part of the step past the delay still emits: 0.05 left and dt 0.08 give 0.03.
        emitDt = -delayLeft_;
        delayLeft_ = 0;
    }
    // A minimum length ensures that each pass of the loop below uses up time.
    float cycleLength = std::max(duration, 1e-3f);
    // A float crumb left after the end of a cycle is not the start of the next one.
    while (emitDt > 1e-6f && playing_) {
        // Steps are cut at the cycle's end. With duration 1, time_ 0.9 and dt 0.3, the first pass
        // covers 0.1 and, when looping, the second covers 0.2 of the next cycle.
        float step = std::min(emitDt, cycleLength - time_);
        float to = time_ + step;
        // A burst timed at the very end of the cycle still fires.
        RunBursts(to + (to >= cycleLength - 1e-6f ? 1e-5f : 0.0f), cycleLength);
        // Fractions carry over between steps and cycles, so low rates still emit: 0.16 per step
        // reaches 1.12 on the seventh, emits one and keeps 0.12.
        emitCarry_ += rateOverTime * Density() * step;
        if (emitCarry_ >= 1.0f) {
            int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
        }
        time_ = to;
        emitDt -= step;
        if (time_ >= cycleLength - 1e-6f) {
            if (looping) {
                time_ = 0;
                ++cycle_;
                // Cleared so that the bursts fire again in the new cycle.
                burstFired_.assign(bursts.size(), 0);
            } else {
                time_ = cycleLength;
                // Ends the loop and all emission, but not the particles already alive.
                playing_ = false;
            }
        }
    }
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return simulationSpace == Space::World ? p.position : transform().TransformPoint(p.position);
}

// ---- authored fields -------------------------------------------------------

void FloatRange::ReadField(const JsonReader& at, FloatRange& out, const FieldContext&) {
    // A plain number is accepted as a range of one value; otherwise an array of exactly two is
    // expected, min first.
    if (at.json().is_number()) {
        out = FloatRange(at.AsFloat());
        return;
    }
    if (!at.json().is_array() || at.json().size() != 2) at.FailHere(FieldWhat());
    const std::vector<JsonReader> e = at.Elements();
    out = FloatRange(e[0].AsFloat(), e[1].AsFloat());
}

void ColorRange::ReadField(const JsonReader& at, ColorRange& out, const FieldContext& ctx) {
    // Either key marks a two-colour range. Anything else is read as one colour.
    if (at.json().is_object() && (at.Has("from") || at.Has("to"))) {
        for (const auto& [key, value] : at.Members())
            if (key != "from" && key != "to") at.Fail(key, "one of the fields from, to", "an unknown key");
        glm::vec4 from, to;
        FieldValue<glm::vec4>::Read(at.At("from"), from, ctx);
        FieldValue<glm::vec4>::Read(at.At("to"), to, ctx);
        out = ColorRange(from, to);
        return;
    }
    glm::vec4 c;
    FieldValue<glm::vec4>::Read(at, c, ctx);
    out = ColorRange(c);
}

const Fields<ParticleSystem::Burst>& ParticleSystem::Burst::AuthoredFields() {
    static const Fields<Burst> fields = Fields<Burst>()
                                            .Add("time", &Burst::time, AtLeast(0))
                                            .Add("count", &Burst::count, Required(), AtLeast(1))
                                            .Add("cycles", &Burst::cycles, AtLeast(0))
                                            .Add("interval", &Burst::interval, Above(0));
    return fields;
}

namespace {
// Spellings accepted in authored data; a new shape needs a row here before it can be named there.
constexpr std::pair<std::string_view, ParticleSystem::Shape> kShapes[] = {
    {"sphere", ParticleSystem::Shape::Sphere},
    {"hemisphere", ParticleSystem::Shape::Hemisphere},
    {"cone", ParticleSystem::Shape::Cone},
    {"box", ParticleSystem::Shape::Box}};
constexpr std::pair<std::string_view, ParticleSystem::Space> kSpaces[] = {{"local", ParticleSystem::Space::Local},
                                                                          {"world", ParticleSystem::Space::World}};
}  // namespace

EnumNames<ParticleSystem::Shape> FieldEnumNames(ParticleSystem::Shape) {
    return {kShapes};
}
EnumNames<ParticleSystem::Space> FieldEnumNames(ParticleSystem::Space) {
    return {kSpaces};
}

const Fields<ParticleSystem>& ParticleSystem::AuthoredFields() {
    using P = ParticleSystem;
    // Built on the first call and shared by later ones. The limits given here apply to authored
    // values; code that sets the members directly bypasses them, hence the floors in the
    // simulation.
    static const Fields<P> fields = Fields<P>()
                                        .Add("duration", &P::duration, Above(0))
                                        .Add("looping", &P::looping)
                                        .Add("playOnAwake", &P::playOnAwake)
                                        .Add("startDelay", &P::startDelay)
                                        .Add("startLifetime", &P::startLifetime,
                                             Expect{"seconds above 0, min not above max",
                                                    [](const FloatRange& r) { return r.min > 0.0f && r.max >= r.min; }})
                                        .Add("startSpeed", &P::startSpeed)
                                        .Add("startSize", &P::startSize)
                                        .Add("startRotation", &P::startRotation)
                                        .Add("angularVelocity", &P::angularVelocity)
                                        .Add("startColor", &P::startColor)
                                        .Add("gravityModifier", &P::gravityModifier)
                                        .Add("drag", &P::drag, AtLeast(0))
                                        .Add("simulationSpace", &P::simulationSpace)
                                        .Add("useUnscaledTime", &P::useUnscaledTime)
                                        .Add("maxParticles", &P::maxParticles, Range(1, 10000))
                                        .Add("rateOverTime", &P::rateOverTime, AtLeast(0))
                                        .Add("bursts", &P::bursts)
                                        .Add("shape", &P::shape)
                                        .Add("radius", &P::radius, AtLeast(0))
                                        .Add("angle", &P::angle)
                                        .Add("boxSize", &P::boxSize)
                                        .Add("emitFromSurface", &P::emitFromSurface)
                                        .Custom("colorOverLifetime",
                                                [](const JsonReader& v, P& p, const FieldContext& ctx) {
                                                    Gradient::ReadField(v, p.colorOverLifetime, ctx);
                                                    // Authoring the gradient is what switches it on;
                                                    // there is no separate field for the flag. The size
                                                    // curve below works the same way.
                                                    p.useColorOverLifetime = true;
                                                })
                                        .Copies(&P::colorOverLifetime)
                                        .Copies(&P::useColorOverLifetime)
                                        .Custom("sizeOverLifetime",
                                                [](const JsonReader& v, P& p, const FieldContext& ctx) {
                                                    Curve::ReadField(v, p.sizeOverLifetime, ctx);
                                                    p.useSizeOverLifetime = true;
                                                })
                                        .Copies(&P::sizeOverLifetime)
                                        .Copies(&P::useSizeOverLifetime)
                                        .Add("blend", &P::blend)
                                        .Add("softness", &P::softness);
    return fields;
}

}  // namespace Engine
