#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/EnumNames.h"

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Random.h"
#include "engine/render/Gradient.h"
#include "engine/render/Material.h"

namespace Engine {

template <class T>
class Fields;
class JsonReader;
struct FieldContext;

// A float drawn uniformly between min and max for each particle.
struct FloatRange {
    float min = 0;
    float max = 0;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}  // NOLINT: a constant reads naturally
    FloatRange(float lo, float hi) : min(lo), max(hi) {}

    // As a field: a number or [min, max].
    static void ReadField(const JsonReader& at, FloatRange& out, const FieldContext& ctx);
    static std::string FieldWhat() { return "a number or [min, max]"; }
};

// A colour blended between two at random for each particle.
struct ColorRange {
    glm::vec4 min{1.0f};
    glm::vec4 max{1.0f};
    ColorRange() = default;
    ColorRange(const glm::vec4& c) : min(c), max(c) {}  // NOLINT
    ColorRange(const glm::vec4& a, const glm::vec4& b) : min(a), max(b) {}

    // As a field: a colour or {"from": colour, "to": colour}.
    static void ReadField(const JsonReader& at, ColorRange& out, const FieldContext& ctx);
    static std::string FieldWhat() { return "a colour or {\"from\", \"to\"}"; }
};

// Point particles simulated on the CPU every frame (in LateUpdate, also
// headless) and drawn as soft camera-facing discs when a GL context exists.
class ParticleSystem : public Component {
public:
    enum class Shape { Sphere, Hemisphere, Cone, Box };
    enum class Space { Local, World };

    struct Burst {
        float time = 0;  // seconds into the cycle
        int count = 0;
        int cycles = 1;         // how many times (0: every interval while playing)
        float interval = 0.1f;  // seconds between repeats

        static const Fields<Burst>& AuthoredFields();
    };

    struct Particle {
        glm::vec3 position{0.0f};  // in the simulation space
        glm::vec3 velocity{0.0f};
        float age = 0;
        float lifetime = 1;
        float startSize = 1;
        float size = 1;
        glm::vec4 startColor{1.0f};
        glm::vec4 color{1.0f};
        float rotation = 0;  // radians
        float angularVelocity = 0;
    };

    // Main.
    float duration = 1.0f;
    bool looping = false;
    bool playOnAwake = false;
    FloatRange startDelay{0.0f};
    FloatRange startLifetime{1.0f};
    FloatRange startSpeed{5.0f};
    FloatRange startSize{0.3f};
    FloatRange startRotation{0.0f};    // degrees
    FloatRange angularVelocity{0.0f};  // degrees per second
    ColorRange startColor{glm::vec4(1.0f)};
    float gravityModifier = 0.0f;  // times 9.81 downwards
    float drag = 0.0f;             // fraction of speed lost per second
    Space simulationSpace = Space::Local;
    bool useUnscaledTime = false;
    int maxParticles = 1000;

    // Emission.
    float rateOverTime = 10.0f;  // particles per second while playing
    std::vector<Burst> bursts;

    // Shape: points start on or in the shape, moving outwards from its centre
    // (the cone opens along the local +Y axis by `angle` degrees).
    Shape shape = Shape::Cone;
    float radius = 0.5f;
    float angle = 25.0f;
    glm::vec3 boxSize{1.0f};
    bool emitFromSurface = false;  // sphere and hemisphere

    // Over lifetime (0..1 of each particle's life).
    bool useColorOverLifetime = false;
    Gradient colorOverLifetime;  // multiplies the start colour
    bool useSizeOverLifetime = false;
    Curve sizeOverLifetime;  // multiplies the start size

    // Drawing.
    BlendMode blend = BlendMode::Additive;
    float softness = 0.5f;  // 0 hard-edged disc .. 1 soft blob

    // Everything above as content writes it (the over-lifetime curves switch
    // themselves on when given); Copy takes them to another system.
    static const Fields<ParticleSystem>& AuthoredFields();

    // Control.
    void Play();
    // Stops emitting; live particles finish their lives unless clear.
    void Stop(bool clear = false);
    void Pause() { paused_ = true; }
    // Exactly `count` (up to maxParticles); the scene's particle density thins only
    // what the system emits on its own (rate and bursts).
    void Emit(int count);
    void Clear() { particles_.clear(); }
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float playbackTime() const { return time_; }

    // Advances by dt seconds (LateUpdate calls it with the frame time).
    void Simulate(float dt);
    // Particle position in world space.
    glm::vec3 WorldPosition(const Particle& p) const;

    void SetSeed(uint64_t seed) { random_.Seed(seed); }

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void EmitOne();
    float Density() const;
    void RunBursts(float to, float cycleLength);

    std::vector<Particle> particles_;
    Random random_{0x5A1D0u};
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;  // seconds into the current cycle
    float delayLeft_ = 0;
    float emitCarry_ = 0;
    int cycle_ = 0;
    std::vector<int> burstFired_;

public:
    int renderSlot = -1;
};

// "sphere", "hemisphere", "cone", "box"; "local", "world".
EnumNames<ParticleSystem::Shape> FieldEnumNames(ParticleSystem::Shape);
EnumNames<ParticleSystem::Space> FieldEnumNames(ParticleSystem::Space);

}  // namespace Engine
