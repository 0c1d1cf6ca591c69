#pragma once
#include <cstdint>
#include <functional>

namespace Engine {

// Whether a GL context is current on the main thread. Set by the window
// backend; everything that touches GL checks it first, so a headless run
// never makes a GL call.
namespace Graphics {
bool Available();
void SetAvailable(bool available);
// Changes each time a context is made available: GL names made under an
// older context are stale.
uint64_t ContextGeneration();

// Which GL the context speaks: desktop 3.3 core, or ES 3.0 as phones do. Set by the
// backend before it makes the context available; shaders pick their preamble by it.
enum class Profile { Core33, Es30 };
Profile CurrentProfile();
void SetProfile(Profile profile);

// Owners of GL objects listen here; the backend calls Release() while its
// context is still current, just before destroying it.
int AddReleaseListener(std::function<void()> listener);
void RemoveReleaseListener(int id);
void Release();

// The renderer notes a drawn frame; the backend clears it when it presents.
// Tells a screenshot whether the frame is still in the back buffer.
void NoteFrameDrawn();
void NotePresented();
bool FrameDrawnSincePresent();
}  // namespace Graphics

}  // namespace Engine
