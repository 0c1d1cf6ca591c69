#pragma once
#include <memory>

// A scene being built in the background, as the boot sees it: how far it got, whether
// it may become active once built (it waits at 0.9 until it may), and whether it is done.
// The loader writes progress, isDone and failed; the boot writes allowSceneActivation.
struct SceneLoadOperation {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    // A part of it could not be built (logged where that happened); what was built goes on.
    bool failed = false;
};

// How the boot has the game scene built. The game provides it (it sits above the host).
class ISceneLoader {
public:
    virtual ~ISceneLoader() = default;
    // Builds the scene and makes it active now.
    virtual void LoadScene() = 0;
    // Starts building it over the coming frames; null when it cannot.
    virtual std::shared_ptr<SceneLoadOperation> LoadSceneAsync() = 0;
};
