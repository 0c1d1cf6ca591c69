/*
 * Holds the process-wide state of the GL context: availability, generation, profile, release
 * listeners and whether a drawn frame awaits presenting.
 */
#include "engine/render/Graphics.h"

#include <utility>
#include <vector>

namespace Engine::Graphics {

namespace {
bool gAvailable = false;
bool gDrawn = false;
uint64_t gGeneration = 0;
Profile gProfile = Profile::Core33;
int gNextListener = 1;
std::vector<std::pair<int, std::function<void()>>>& Listeners() {
    // Built on first use, so it is ready even for static initialisers in other files.
    static std::vector<std::pair<int, std::function<void()>>> list;
    return list;
}
}  // namespace

bool Available() {
    return gAvailable;
}

void SetAvailable(bool available) {
    // Only the step from unavailable to available counts; repeating it leaves the generation
    // alone.
    if (available && !gAvailable) ++gGeneration;
    gAvailable = available;
    gDrawn = false;
}

uint64_t ContextGeneration() {
    return gGeneration;
}

Profile CurrentProfile() {
    return gProfile;
}

void SetProfile(Profile profile) {
    gProfile = profile;
}

int AddReleaseListener(std::function<void()> listener) {
    Listeners().emplace_back(gNextListener, std::move(listener));
    return gNextListener++;
}

void RemoveReleaseListener(int id) {
    std::erase_if(Listeners(), [id](const auto& p) { return p.first == id; });
}

void Release() {
    // A listener may remove itself while it runs: work on a copy.
    auto copy = Listeners();
    // A listener removed by another during this loop still runs, and listeners stay registered
    // afterwards.
    for (auto& [id, fn] : copy) fn();
}

void NoteFrameDrawn() {
    gDrawn = true;
}

void NotePresented() {
    gDrawn = false;
}

bool FrameDrawnSincePresent() {
    return gDrawn;
}

}  // namespace Engine::Graphics
