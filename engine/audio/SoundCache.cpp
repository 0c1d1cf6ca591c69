/*
 * Turns a sound or music description into a 64-bit key, then stores and fetches rendered PCM under
 * that key as a binary file: a 36-byte header followed by raw 16-bit samples. The natural path is
 * to compute the key, try Read, and on a miss hand a freshly rendered clip to Write; Prune clears
 * out files whose keys are no longer wanted. Read and Write must agree on the header offsets byte
 * for byte. Between calls the only state in memory is a counter that helps name temporary files.
 */
#include "engine/audio/SoundCache.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string_view>
#include <thread>

#include "engine/audio/Synthesizer.h"

namespace Engine {
namespace {

// Samples are read and written as raw memory, and the hasher feeds integers in memory order, so
// another byte order would change both the files and the keys. The header fields alone are
// independent of it, as they go through Put32 and Get32.
static_assert(std::endian::native == std::endian::little, "cache files hold little-endian samples");

// "TVSND" + format revision + line ends that a text-mode copy would mangle.
constexpr std::array<char, 8> kMagic = {'T', 'V', 'S', 'N', 'D', '1', '\r', '\n'};
// magic, key (8), sample rate, loop start, loop end, sample count, checksum (4 each).
constexpr size_t kHeaderBytes = 8 + 8 + 5 * 4;
// Prune recognises cache files by this extension, so changing it leaves files stored under the old
// one behind for good.
constexpr std::string_view kExtension = ".pcm";

// FNV-1a, 64 bits: plenty against collisions among a few hundred clips.
class Hasher {
public:
    // Xor comes before the multiply, as FNV-1a requires; swapping them gives other keys, and
    // stored clips would no longer be found.
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
    }
    void U32(uint32_t v) { Bytes(&v, sizeof v); }
    void Int(int v) { U32(static_cast<uint32_t>(v)); }
    // Widened to a fixed 0 or 1 so the key does not depend on how a bool is laid out in memory.
    void Bool(bool v) { U32(v ? 1u : 0u); }
    // Hashes the bit pattern, not the value: 0.0f and -0.0f compare equal but give different keys.
    // That costs at most a needless render, never a wrong clip.
    void Float(float v) { U32(std::bit_cast<uint32_t>(v)); }
    // The length goes in first so neighbouring texts cannot run together: without it "ab" then "c"
    // would feed the same bytes as "a" then "bc".
    void Text(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

// Every field of a layer shapes its samples.
void AddLayer(Hasher& h, const SoundLayer& l) {
    // The order and number of these calls are part of the key. A new layer field that affects the
    // sound has to be added here, or a clip rendered before the field changed would still be found
    // under the same key.
    h.Int(static_cast<int>(l.waveform));
    h.Bool(l.hasFrequency);
    h.Float(l.frequency.start);
    h.Float(l.frequency.end);
    h.Int(static_cast<int>(l.frequency.curve));
    h.Float(l.frequency.time);
    h.Float(l.duty);
    h.Float(l.detune);
    h.Float(l.envelope.attack);
    h.Float(l.envelope.decay);
    h.Float(l.envelope.sustain);
    h.Float(l.envelope.release);
    h.Float(l.volume);
    h.Float(l.delay);
    h.Float(l.duration);
    h.Float(l.vibrato.rate);
    h.Float(l.vibrato.depth);
    h.Float(l.vibrato.delay);
    for (const FilterSweep* f : {&l.lowPass, &l.highPass}) {
        h.Float(f->start);
        h.Float(f->end);
        h.Float(f->resonance);
    }
}

uint32_t SampleChecksum(const std::vector<int16_t>& samples) {
    // FNV-1a over whole samples: a flipped bit anywhere changes it.
    uint32_t h = 2166136261u;
    // The cast to uint16_t stops sign extension: a sample of -1 enters as 0x0000ffff, not
    // 0xffffffff.
    for (int16_t s : samples) h = (h ^ static_cast<uint16_t>(s)) * 16777619u;
    return h;
}

// Lowest byte first, whatever the machine's own order: 0x11223344 is stored as 44 33 22 11, and
// Get32 reverses it.
void Put32(unsigned char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put64(unsigned char* at, uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t Get32(const unsigned char* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}
// Each byte is widened before the shift; left as an int, a shift of 32 or more would be undefined.
uint64_t Get64(const unsigned char* at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
    return v;
}

// Pads to sixteen lower-case digits, so 255 becomes 00000000000000ff; the 17th char holds the
// terminator. Prune relies on this fixed width and case when it compares file names.
std::string Hex(uint64_t key) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(key));
    return text;
}

void Say(std::string* problem, std::string text) {
    if (problem) *problem = std::move(text);
}

}  // namespace

// The leading "sound" keeps these keys apart from music keys, and the synthesizer version retires
// stored clips whenever it is raised. List sizes are hashed before their elements so that a shift
// of data between lists cannot look the same.
uint64_t SoundCache::Key(const SoundDescription& s) {
    Hasher h;
    h.Text("sound");
    h.Int(Synthesizer::kVersion);
    h.Float(s.duration);
    h.Bool(s.loop);
    h.Float(s.echo.delay);
    h.Float(s.echo.feedback);
    h.Float(s.echo.mix);
    // With no seed of its own the noise seed comes from the id.
    h.U32(s.seed);
    // A sound with its own seed can therefore be renamed and keep its key, while one with seed 0
    // gets a new key along with its new id.
    if (s.seed == 0) h.Text(s.id);
    h.U32(static_cast<uint32_t>(s.layers.size()));
    for (const SoundLayer& l : s.layers) AddLayer(h, l);
    return h.Value();
}

// Unlike a sound, a music always has its id in the key. Chords are hashed with a count each, so
// {60, 64} {67} and {60} {64, 67} stay distinct.
uint64_t SoundCache::Key(const MusicDescription& m) {
    Hasher h;
    h.Text("music");
    h.Int(Synthesizer::kVersion);
    h.Text(m.id);  // seeds every note
    h.Float(m.tempo);
    h.Int(m.beatsPerBar);
    h.Int(m.stepsPerBeat);
    h.Int(m.bars);
    h.Float(m.loopStart);
    h.U32(static_cast<uint32_t>(m.chords.size()));
    for (const auto& chord : m.chords) {
        h.U32(static_cast<uint32_t>(chord.size()));
        for (int note : chord) h.Int(note);
    }
    h.U32(static_cast<uint32_t>(m.tracks.size()));
    for (const MusicTrack& t : m.tracks) {
        h.Text(t.name);
        h.Int(static_cast<int>(t.role));
        h.Text(t.pattern);
        h.Float(t.length);
        h.Int(t.octave);
        h.Int(static_cast<int>(t.order));
        h.Text(t.barMask);
        AddLayer(h, t.instrument);
    }
    h.Text(m.introTrack);
    h.U32(static_cast<uint32_t>(m.intro.size()));
    for (const MusicNote& n : m.intro) {
        h.Float(n.beat);
        h.Int(n.note);
        h.Float(n.length);
        h.Float(n.velocity);
    }
    return h.Value();
}

std::filesystem::path SoundCache::FileFor(const std::filesystem::path& folder, uint64_t key) {
    return folder / (Hex(key) + std::string(kExtension));
}

std::optional<PcmBuffer> SoundCache::Read(const std::filesystem::path& folder, uint64_t key, int expectedSamples,
                                          std::string* problem) {
    // Clears text left from an earlier call, so an empty problem after a failed Read reliably
    // means there was no file to use.
    Say(problem, {});
    const std::filesystem::path path = FileFor(folder, key);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A path whose status cannot be queried counts as a plain miss too, with no problem reported.
    if (ec || status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (status.type() != std::filesystem::file_type::regular) {
        Say(problem, "it is not a regular file");
        return std::nullopt;
    }
    // Must come before the size calculation, where a negative count cast to uint64_t would turn
    // into a huge number.
    if (expectedSamples <= 0) {
        Say(problem, "the sound has no samples to match");
        return std::nullopt;
    }
    // The size must be exact before anything is read: a header is never trusted
    // to say how much to allocate.
    const uint64_t expectedBytes = kHeaderBytes + static_cast<uint64_t>(expectedSamples) * 2;
    // For 1000 expected samples the file must be 36 + 2000 = 2036 bytes; one byte more or less is
    // refused.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        Say(problem, "its size cannot be read");
        return std::nullopt;
    }
    if (size != expectedBytes) {
        Say(problem, std::to_string(size) + " bytes where " + std::to_string(expectedBytes) + " were expected");
        return std::nullopt;
    }

    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, kHeaderBytes> header{};
    in.read(reinterpret_cast<char*>(header.data()), kHeaderBytes);
    if (!in || in.gcount() != static_cast<std::streamsize>(kHeaderBytes)) {
        Say(problem, "its header cannot be read");
        return std::nullopt;
    }
    if (std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0) {
        Say(problem, "it is not a sound cache file");
        return std::nullopt;
    }
    const uint64_t storedKey = Get64(header.data() + 8);
    const uint32_t rate = Get32(header.data() + 16);
    const int32_t loopStart = static_cast<int32_t>(Get32(header.data() + 20));
    const int32_t loopEnd = static_cast<int32_t>(Get32(header.data() + 24));
    const uint32_t count = Get32(header.data() + 28);
    const uint32_t checksum = Get32(header.data() + 32);
    // The name alone is not proof of content: a file copied or renamed to another key is caught
    // here.
    if (storedKey != key) {
        Say(problem, "it holds another sound");
        return std::nullopt;
    }
    if (rate != static_cast<uint32_t>(Synthesizer::kSampleRate)) {
        Say(problem, "its sample rate is " + std::to_string(rate));
        return std::nullopt;
    }
    if (count != static_cast<uint32_t>(expectedSamples)) {
        Say(problem, "its header gives " + std::to_string(count) + " samples where " + std::to_string(expectedSamples) +
                         " were expected");
        return std::nullopt;
    }
    // Either both points are -1, meaning no loop, or 0 <= start < end <= sample count. The end is
    // exclusive, so with 100 samples 0 to 100 passes, while 50 to 50 and -1 to 100 fail.
    const bool startOk = loopStart == -1 || (loopStart >= 0 && loopStart < expectedSamples);
    const bool endOk = loopEnd == -1 || (loopStart >= 0 && loopEnd > loopStart && loopEnd <= expectedSamples);
    if (!startOk || !endOk || (loopStart == -1) != (loopEnd == -1)) {
        Say(problem, "its loop points are out of range");
        return std::nullopt;
    }

    PcmBuffer pcm;
    pcm.sampleRate = Synthesizer::kSampleRate;
    pcm.loopStart = loopStart;
    pcm.loopEnd = loopEnd;
    pcm.samples.resize(static_cast<size_t>(expectedSamples));
    const auto bytes = static_cast<std::streamsize>(pcm.samples.size() * 2);
    in.read(reinterpret_cast<char*>(pcm.samples.data()), bytes);
    if (!in || in.gcount() != bytes) {
        Say(problem, "it ended early");
        return std::nullopt;
    }
    // Comes last because it needs the samples; it catches damage that leaves the size and header
    // intact.
    if (SampleChecksum(pcm.samples) != checksum) {
        Say(problem, "its samples do not match their checksum");
        return std::nullopt;
    }
    return pcm;
}

bool SoundCache::Write(const std::filesystem::path& folder, uint64_t key, const PcmBuffer& pcm, std::string* problem) {
    Say(problem, {});
    // An empty clip is refused because Read rejects a sample count of 0, and the upper limit is
    // the largest count its int parameter can express.
    if (pcm.samples.empty() || pcm.samples.size() > 0x7fffffffu) {
        Say(problem, "nothing to store");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Say(problem, "the folder '" + folder.string() + "' cannot be made: " + ec.message());
        return false;
    }
    const std::filesystem::path path = FileFor(folder, key);
    // Unique per writer: two threads or two launches may store the same clip at once.
    static std::atomic<uint32_t> serial{0};
    const std::string suffix = ".tmp" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + "-" +
                               std::to_string(serial++);
    // Placed beside the final file so the rename stays within one folder. The suffix also changes
    // the extension, so Prune does not take a half-written temporary for a cache file.
    std::filesystem::path temporary = path;
    temporary += suffix;

    std::array<unsigned char, kHeaderBytes> header{};
    std::memcpy(header.data(), kMagic.data(), kMagic.size());
    Put64(header.data() + 8, key);
    Put32(header.data() + 16, static_cast<uint32_t>(pcm.sampleRate));
    // A loop point of -1 is stored as 0xffffffff and becomes -1 again when Read casts it back.
    Put32(header.data() + 20, static_cast<uint32_t>(pcm.loopStart));
    Put32(header.data() + 24, static_cast<uint32_t>(pcm.loopEnd));
    Put32(header.data() + 28, static_cast<uint32_t>(pcm.samples.size()));
    Put32(header.data() + 32, SampleChecksum(pcm.samples));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header.data()), kHeaderBytes);
        out.write(reinterpret_cast<const char*>(pcm.samples.data()),
                  static_cast<std::streamsize>(pcm.samples.size() * 2));
        // Closed explicitly before the test, since buffered data may only fail to reach the disk
        // at this point, for example when it is full. The file also has to be closed before it is
        // renamed.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            Say(problem, "'" + temporary.string() + "' cannot be written");
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // The message is built before the clean-up below, which overwrites ec.
        Say(problem, "'" + path.string() + "' cannot be replaced: " + ec.message());
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

int SoundCache::Prune(const std::filesystem::path& folder, const std::vector<uint64_t>& keep) {
    std::vector<std::string> kept;
    kept.reserve(keep.size());
    for (uint64_t k : keep) kept.push_back(Hex(k));
    // Sorted for the binary search below; lookups compare names as text, not as numbers.
    std::sort(kept.begin(), kept.end());
    int removed = 0;
    std::error_code ec;
    // A folder that is missing or cannot be opened sets ec, so the loop never starts and the
    // result is 0. An error midway ends the loop and returns the count so far.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        const std::string stem = p.stem().string();
        // Only names this cache writes: sixteen hex digits and the extension.
        if (p.extension() != kExtension || stem.size() != 16 ||
            !std::all_of(stem.begin(), stem.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            continue;
        if (std::binary_search(kept.begin(), kept.end(), stem)) continue;
        std::error_code rm;
        // Counts a file only if this call deleted it: remove returns false when another process
        // got there first, and a failure simply leaves the file for a later call.
        if (it->is_regular_file(rm) && std::filesystem::remove(p, rm)) ++removed;
    }
    return removed;
}

}  // namespace Engine
