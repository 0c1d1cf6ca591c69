#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Lifecycle.h"

namespace Engine {

class ContentSource;
class Haptics;
class HostBridge;
class Publisher;
class Scene;

// Everything the game asks of the platform it runs on, in one place. The program picks
// one at start-up (the desktop with a window, headless, or the null platform of the
// tests); a phone fills the same interface. Game, modules and framework reach the
// platform only through this (as a service of their scene, see Attach), never through a
// desktop class or the environment.
class Platform {
public:
    virtual ~Platform() = default;

    // Where the player's settings, saves and caches live. nullopt: this platform keeps
    // nothing (the store lives in memory); an empty path: one was wanted and none found.
    virtual std::optional<std::filesystem::path> DataFolder() = 0;
    virtual ContentSource& Content() = 0;
    // The device's haptic feedback: Request(kind) performs one.
    virtual Haptics& HapticFeedback() = 0;
    virtual Publisher& PublisherServices() = 0;
    virtual HostBridge& Host() = 0;
    // Opens a web page in the platform's browser; false when it cannot.
    virtual bool OpenUrl(std::string_view url) = 0;
    // The player's language as an ISO 639-1 code ("en", "zh"); empty when unknown.
    virtual std::string DeviceLanguage() = 0;
    // Whether a sound output is worth asking for (a machine without one makes the sound
    // drivers print to the console).
    virtual bool SoundOutputLikely() { return true; }
    // The address of a web service this installation is configured to use ("switch-state":
    // the publisher's feature switches); empty when none is configured, and then the
    // feature that needs it stays off. A phone reads its build configuration; the desktop
    // its environment.
    virtual std::string Endpoint(std::string_view service) {
        (void)service;
        return {};
    }

    // Lifecycle events (focus, background, surface, memory), posted by the platform from
    // any thread and delivered to the scene at the start of its next frame.
    LifecycleQueue& LifecycleEvents() { return lifecycle_; }

    // Makes the platform the scene's: its services (this platform, its content source)
    // and the Lifecycle system that delivers its events. The platform outlives the scene.
    void Attach(Scene& scene);

private:
    LifecycleQueue lifecycle_;
};

}  // namespace Engine
