#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/SoundLibrary.h"
#include "engine/core/Scene.h"
#include "engine/platform/SoundRequests.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "framework/audio/AudioContext.h"
#include "support/Recorders.h"

namespace AudioComponentTest {

// Every sound request as one line: "play:Jump", "stop:x", "pitch:x=1.5", "reset:x".
using RecordingSounds = TorvellaTest::SoundLog;

// A store made current while it lives (in memory unless a folder is given).
class CurrentStore {
public:
    CurrentStore() : store_(Engine::Storage::OpenInMemory()), scope_(*store_) {}
    explicit CurrentStore(const std::filesystem::path& folder)
        : store_(Engine::Storage::Open(folder)), scope_(*store_) {}
    CurrentStore(const CurrentStore&) = delete;
    CurrentStore& operator=(const CurrentStore&) = delete;

    Engine::Settings& Settings() { return store_->Settings(); }
    Engine::SaveFile& Saves() { return store_->Saves(); }

private:
    std::unique_ptr<Engine::Storage> store_;
    Engine::Storage::ThreadScope scope_;
};

inline Engine::SoundLibrary::Options NoDevice() {
    Engine::SoundLibrary::Options o;
    o.openDevice = false;
    return o;
}

// A store, a silent sound library and a scene, all made current, torn down scene first.
class AudioScene : public ::testing::Test {
protected:
    CurrentStore store;
    Engine::SoundLibrary library{NoDevice()};
    Engine::Scene scene;
    Engine::Scene::CurrentScope context{scene};
    Engine::ServicePlug<Engine::SoundLibrary> audio{scene.services(), &library};

    // dB of a mixer parameter; NaN when there is none.
    float Level(std::string_view parameter) const {
        float dB = 0.0f;
        return library.Mixer().GetFloat(parameter, dB) ? dB : std::numeric_limits<float>::quiet_NaN();
    }
    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i) scene.Frame(dt);
    }
};

}  // namespace AudioComponentTest
