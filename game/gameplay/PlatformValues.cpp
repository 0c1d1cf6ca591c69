/*
 * Turns a block's timing record into readable text for output and into a fixed 24-byte form for
 * storage, and reads it back. AppendTo and Deserialize list the same fields in the same order, so
 * a change to one needs the same change in the other.
 */
#include "game/gameplay/PlatformValues.h"

#include <cstdint>
#include <cstring>
#include <sstream>

namespace Zentrova::Torvella::Level {

namespace {
// Writes the bit pattern low byte first, whatever the host's byte order: 1.0f is 0x3F800000 and
// becomes 00 00 80 3F. GetFloat undoes exactly this.
void PutFloat(std::string& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFFu));
}
float GetFloat(std::string_view in, size_t at) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
}  // namespace

std::string PlatformValues::ToString() const {
    std::ostringstream s;
    s << "Distance: " << distance_ << " Speed: " << speed_ << " Direction: " << direction_ << " Delay: " << delay_
      << " DelayAfterLevelStart: " << delayAfterLevelStart_ << " TimeToTravel: " << timeToTravel_
      << " TimeToReach: " << TimeToReach();
    return s.str();
}

void PlatformValues::AppendTo(std::string& out) const {
    for (float v : {timeToTravel_, distance_, speed_, direction_, delay_, delayAfterLevelStart_}) PutFloat(out, v);
}

std::string PlatformValues::Serialize() const {
    std::string out;
    out.reserve(kStoredSize);
    AppendTo(out);
    return out;
}

std::optional<PlatformValues> PlatformValues::Deserialize(std::string_view bytes, size_t& offset) {
    // The offset is compared first because the unsigned subtraction would wrap to a huge number
    // for an offset past the end.
    if (offset > bytes.size() || bytes.size() - offset < kStoredSize) return std::nullopt;
    PlatformValues p;
    float* fields[] = {&p.timeToTravel_, &p.distance_, &p.speed_, &p.direction_, &p.delay_, &p.delayAfterLevelStart_};
    for (int i = 0; i < 6; ++i) *fields[i] = GetFloat(bytes, offset + 4 * static_cast<size_t>(i));
    offset += kStoredSize;
    return p;
}

}  // namespace Zentrova::Torvella::Level
