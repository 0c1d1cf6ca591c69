#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SoundRequests.h"
#include "framework/events/EventArg.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/GameEventManager.h"
#include "framework/events/Handler.h"

// What tests record of a game: the events it notifies, the sounds and the haptic
// feedback it asks for. One copy here for every test folder.
namespace TorvellaTest {

// Keeps the events it listens to, in the order they arrive, with their arguments.
class EventLog : public Engine::Component {
public:
    struct Entry {
        std::string name;
        std::vector<Zentrova::Framework::Events::EventArg> args;
    };
    std::vector<Entry> entries;

    void Listen(const std::vector<std::string>& names) {
        namespace Events = Zentrova::Framework::Events;
        for (const std::string& name : names)
            Events::GameEventManager::Instance().Subscribe(
                name, Events::Handler::Named(this, name, [this, name](const void*, const Events::GameEventArgs& a) {
                    entries.push_back({name, a.GetArgs()});
                }));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.name);
        return out;
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : entries) n += e.name == name;
        return n;
    }
};

// Takes the current scene's sound requests for as long as it lives: every request as
// one line ("play:Jump", "stop:x", "pitch:x=1.500000", "reset:x"), and the ids played.
class SoundLog : public Engine::SoundRequests {
public:
    SoundLog() : plug_(Engine::Scene::Current()->services(), this) {}
    void Play(std::string_view id) override {
        played.emplace_back(id);
        calls.push_back("play:" + std::string(id));
    }
    void Stop(std::string_view id) override { calls.push_back("stop:" + std::string(id)); }
    void SetPitch(std::string_view id, float p) override {
        calls.push_back("pitch:" + std::string(id) + "=" + std::to_string(p));
    }
    void ResetPitch(std::string_view id) override { calls.push_back("reset:" + std::string(id)); }

    std::vector<std::string> played;
    std::vector<std::string> calls;

private:
    Engine::ServicePlug<Engine::SoundRequests> plug_;
};

// Takes the current scene's haptic requests for as long as it lives.
class HapticsLog : public Engine::Haptics {
public:
    HapticsLog() : plug_(Engine::Scene::Current()->services(), this) {}
    void Request(std::string_view kind) override { requested.emplace_back(kind); }
    std::vector<std::string> requested;

private:
    Engine::ServicePlug<Engine::Haptics> plug_;
};

}  // namespace TorvellaTest
