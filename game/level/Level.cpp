/*
 * Converts saved towers to and from a compact byte string. Writing nests simply: the list writes
 * its count, and each level appends its names and timing records. Reading goes through Reader,
 * which keeps one position and checks every count against the bytes left. The first problem
 * abandons the whole list, so callers get either all levels or none.
 */
#include "game/level/Level.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Zentrova::Torvella::Level {

namespace {

// Writes the lowest byte first whatever the machine's own byte order: 300 becomes 2C 01 00 00. n
// has to fit in 32 bits, as higher bits are cut off.
void PutCount(std::string& out, size_t n) {
    const auto v = static_cast<uint32_t>(n);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

// Reads the stored bytes front to back; every read checks what is left, so a
// damaged count can neither read past the end nor ask for a huge allocation.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    size_t left() const { return bytes_.size() - at_; }
    size_t at() const { return at_; }

    // Reads a count and refuses it if that many entries of minBytesEach could not fit in what is
    // left. With 40 bytes left and 24 per record, 40 / 24 = 1, so a count of 2 fails. Dividing
    // instead of multiplying keeps a huge count from overflowing the test.
    std::optional<uint32_t> Count(size_t minBytesEach, std::string& why) {
        if (left() < 4) {
            why = "a count is cut off";
            return std::nullopt;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + static_cast<size_t>(i)])) << (8 * i);
        at_ += 4;
        if (minBytesEach > 0 && v > left() / minBytesEach) {
            why = "a count of " + std::to_string(v) + " runs past the end";
            return std::nullopt;
        }
        return v;
    }

    // Count(1) has already proved that n bytes remain, so the substring is never shorter than its
    // stored length.
    std::optional<std::string> Text(std::string& why) {
        auto n = Count(1, why);
        if (!n) return std::nullopt;
        std::string s(bytes_.substr(at_, *n));
        at_ += *n;
        return s;
    }

    std::optional<PlatformValues> Values(std::string& why) {
        auto v = PlatformValues::Deserialize(bytes_, at_);
        if (!v) {
            why = "a timing record is cut off";
            return std::nullopt;
        }
        // Infinity is refused as well as NaN.
        for (float f :
             {v->TimeToTravel(), v->Distance(), v->Speed(), v->Direction(), v->Delay(), v->DelayAfterLevelStart()})
            if (!std::isfinite(f)) {
                why = "a timing record holds a value that is not a number";
                return std::nullopt;
            }
        return v;
    }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

}  // namespace

Level::Level(std::vector<TimingRecord> records, std::span<Engine::GameObject* const> chunks)
    : PlatformValues(std::move(records)) {
    // Sizes come from the member, because `records` has been moved from. A null chunk still adds
    // an empty name, so names and records keep matching indices.
    for (size_t i = 0; i < PlatformValues.size() && i < chunks.size(); ++i)
        Order.push_back(chunks[i] ? chunks[i]->name() : std::string());
}

void Level::AppendTo(std::string& out) const {
    PutCount(out, Order.size());
    for (const std::string& name : Order) {
        PutCount(out, name.size());
        out += name;
    }
    PutCount(out, PlatformValues.size());
    for (const TimingRecord& v : PlatformValues) v.AppendTo(out);
}

std::string Level::WriteList(const std::vector<Level>& levels) {
    std::string out;
    PutCount(out, levels.size());
    for (const Level& l : levels) l.AppendTo(out);
    return out;
}

// Input of no bytes counts as damaged: a list without levels is stored as four zero bytes.
std::vector<Level> Level::ReadList(std::string_view bytes, std::string_view source) {
    Reader in(bytes);
    std::string why;
    auto fail = [&] {
        Engine::Log::Error("Saved levels " + std::string(source) + " are damaged (" + why + " at byte " +
                           std::to_string(in.at()) + " of " + std::to_string(bytes.size()) +
                           "); starting without saved levels");
        return std::vector<Level>{};
    };
    // Each level needs at least its two counts.
    auto count = in.Count(8, why);
    if (!count) return fail();
    std::vector<Level> out;
    out.reserve(*count);
    for (uint32_t l = 0; l < *count; ++l) {
        Level level;
        // A name takes at least the 4 bytes of its length, even when it is empty.
        auto names = in.Count(4, why);
        if (!names) return fail();
        for (uint32_t i = 0; i < *names; ++i) {
            auto name = in.Text(why);
            if (!name) return fail();
            level.Order.push_back(std::move(*name));
        }
        auto records = in.Count(TimingRecord::kStoredSize, why);
        if (!records) return fail();
        for (uint32_t i = 0; i < *records; ++i) {
            auto v = in.Values(why);
            if (!v) return fail();
            level.PlatformValues.push_back(*v);
        }
        out.push_back(std::move(level));
    }
    // Leftover bytes mean the counts do not describe the data, so the levels read so far are not
    // trusted either.
    if (in.left() > 0) {
        why = std::to_string(in.left()) + " bytes left over after the last level";
        return fail();
    }
    return out;
}

}  // namespace Zentrova::Torvella::Level
