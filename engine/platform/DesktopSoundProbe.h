#pragma once

namespace Engine {

// The desktop's answer to "could a sound device open here?": an explicit driver
// choice, a sound server's socket, or a sound card's playback device. Asking
// OpenAL on a machine with none of these fills stderr with driver noise.
bool DesktopSoundOutputLikely();

}  // namespace Engine
