/*
 * Records a run as lines of JSON and plays it back, through wrappers around the real backend and
 * host. While recording, fed events and host answers collect until NextFrameTime writes them as
 * one line under the current frame number; loading spreads these sparse lines out into one entry
 * per frame. Playing back, PumpEvents feeds the input of the frame at next_, then NextFrameTime
 * hands over that frame's host answers, returns its time and moves on, so a frame needs one call
 * of each, in that order. A mutex guards the host's queue and listener, and is released before the
 * game's listener is called.
 */
#include "app/Replay.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace Torvella {

namespace {

using json = nlohmann::json;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four 6-bit digits, padding the last group with
// '='. The single byte 65 gives 65 >> 2 = 16 and then its low two bits shifted up, 16 again:
// "QQ==".
std::string Base64(const std::string& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        // Without the uint8_t casts a byte above 127 could be negative where char is signed, and
        // would set all the bits above its own.
        const uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        for (int s : {18, 12, 6, 0}) out += kAlphabet[(v >> s) & 63];
    }
    if (i < in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Strict inverse of Base64: a length that is not a multiple of four, a line break or a misplaced
// '=' gives nullopt. Empty text decodes to an empty string, which is how a fresh store comes back.
std::optional<std::string> FromBase64(const std::string& in) {
    if (in.size() % 4) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = in[i + k];
            // Padding is taken only in the last two places of the last group.
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if ((v[k] = value(c)) < 0 || pad) {
                // Either a character outside the alphabet or a digit after padding, as in "QQ=Q".
                return std::nullopt;
            }
        }
        const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>((n >> 16) & 255);
        // Each '=' stands for one byte fewer: "QQ==" yields only the top byte, 65.
        if (pad < 2) out += static_cast<char>((n >> 8) & 255);
        if (pad < 1) out += static_cast<char>(n & 255);
    }
    return out;
}

// The leading number is the tag ReadEvent switches on, and the field order is what it checks, so
// the two functions must change together. Changing a tag also makes existing recordings unreadable
// or gives them another meaning.
json EventJson(const Engine::Input::Event& e) {
    using Kind = Engine::Input::Event::Kind;
    switch (e.kind) {
        case Kind::Key:
            return json::array({0, Engine::KeyName(e.key), e.pressed});
        case Kind::Pointer:
            return json::array({1, e.position.x, e.position.y, e.pressed});
        case Kind::PointerMove:
            return json::array({2, e.position.x, e.position.y});
        case Kind::Touch:
            // The phase is stored as its enumerator's number, so reordering Phase changes what
            // recorded touches mean.
            return json::array({3, e.id, e.position.x, e.position.y, static_cast<int>(e.phase)});
        case Kind::Quit:
            return json::array({4});
    }
    return json::array({4});
}

// One event of a line; false when it is not one.
bool ReadEvent(const json& j, Engine::Input::Event& e) {
    using Kind = Engine::Input::Event::Kind;
    // On false, e may already be partly filled, so the caller has to discard it.
    if (!j.is_array() || j.empty() || !j[0].is_number_integer()) return false;
    // The bounds test comes first because indexing a const json array past its end is undefined.
    auto number = [&](size_t i) { return i < j.size() && j[i].is_number(); };
    switch (j[0].get<int>()) {
        case 0:
            if (j.size() != 3 || !j[1].is_string() || !j[2].is_boolean()) return false;
            e.kind = Kind::Key;
            e.key = Engine::KeyFromName(j[1].get<std::string>());
            e.pressed = j[2].get<bool>();
            return e.key != Engine::Key::Unknown;
        case 1:
            if (j.size() != 4 || !number(1) || !number(2) || !j[3].is_boolean()) return false;
            e.kind = Kind::Pointer;
            e.position = {j[1].get<float>(), j[2].get<float>()};
            e.pressed = j[3].get<bool>();
            return true;
        case 2:
            if (j.size() != 3 || !number(1) || !number(2)) return false;
            e.kind = Kind::PointerMove;
            e.position = {j[1].get<float>(), j[2].get<float>()};
            return true;
        case 3: {
            if (j.size() != 5 || !j[1].is_number_integer() || !number(2) || !number(3) || !j[4].is_number_integer())
                return false;
            const int phase = j[4].get<int>();
            // Checked before the cast below, so that a number from the file cannot become a phase
            // outside 0 to Canceled.
            if (phase < 0 || phase > static_cast<int>(Engine::Input::Touch::Phase::Canceled)) return false;
            e.kind = Kind::Touch;
            e.id = j[1].get<int>();
            e.position = {j[2].get<float>(), j[3].get<float>()};
            e.phase = static_cast<Engine::Input::Touch::Phase>(phase);
            return true;
        }
        case 4:
            e.kind = Kind::Quit;
            return j.size() == 1;
        default:
            return false;
    }
}

}  // namespace

// inner_ is called only after the lock is released, so a host that calls back from within
// SetListener can still take mutex_.
void ReplayHost::SetListener(Listener listener) {
    {
        std::lock_guard lock(mutex_);
        game_ = listener;
        // Answers meant for the departing listener are dropped, so a later one does not receive
        // them.
        if (!game_) arrived_.clear();
    }
    if (!listener) {
        inner_->SetListener({});
        return;
    }
    if (mode_ == Mode::PlayingBack) {
        inner_->SetListener([](std::string) {});
        return;
    }
    // May run on the host's thread, so it only queues; DeliverArrived calls the game later.
    // Testing game_ drops an answer that comes in after the game has let go but before inner_ has,
    // so arrived_ holds something only while game_ is set.
    inner_->SetListener([this](std::string message) {
        std::lock_guard lock(mutex_);
        if (game_) arrived_.push_back(std::move(message));
    });
}

std::vector<std::string> ReplayHost::DeliverArrived() {
    std::vector<std::string> arrived;
    Listener game;
    {
        std::lock_guard lock(mutex_);
        // Queue and listener are taken under one lock and used after it. The game can then send,
        // or change its listener, from inside the call without a deadlock, and an answer arriving
        // meanwhile waits for the next call.
        arrived.swap(arrived_);
        game = game_;
    }
    if (game)
        for (const auto& m : arrived) game(m);
    return arrived;
}

void ReplayHost::Deliver(const std::vector<std::string>& messages) {
    Listener game;
    {
        std::lock_guard lock(mutex_);
        game = game_;
    }
    if (game)
        for (const auto& m : messages) game(m);
}

std::unique_ptr<ReplayRecorder> ReplayRecorder::Create(const std::string& path, const ReplayHeader& header,
                                                       Engine::Backend& inner, Engine::Input& input, ReplayHost* host) {
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<ReplayRecorder> r(new ReplayRecorder(inner, input, host));
    r->out_.open(path, std::ios::binary | std::ios::trunc);
    if (!r->out_) {
        std::fprintf(stderr, "torvella: --record %s: the file cannot be written\n", path.c_str());
        return nullptr;
    }
    // The store goes in as base64 because its bytes need not be valid UTF-8, which dump() would
    // reject by throwing.
    json h = {{"replay", 1},
              {"args", header.args},
              {"seed", header.seed},
              {"now", header.now},
              {"store", Base64(header.store)}};
    r->out_ << h.dump() << '\n';
    ReplayRecorder* self = r.get();
    // Captures the object's own address, which stays the same when the unique_ptr is moved. The
    // destructor takes the callback away again, so input must outlive the recorder.
    input.onFeed = [self](const Engine::Input::Event& e) { self->pending_.push_back(e); };
    return r;
}

// Load refuses a file without the end line, so a run that never gets here reads as cut short.
ReplayRecorder::~ReplayRecorder() {
    input_.onFeed = nullptr;
    out_ << json({{"end", frame_}}).dump() << '\n';
}

double ReplayRecorder::NextFrameTime() {
    // Everything fed so far (the window's events, a script's) is this frame's input.
    const double dt = inner_.NextFrameTime();
    // Taken after the inner call, so answers that came in during it still count for this frame.
    // ReplayPlayer delivers them at the same point.
    const std::vector<std::string> answers = host_ ? host_->DeliverArrived() : std::vector<std::string>{};
    // The comparison is exact, so the slightest change of time gets a line. At a steady 1/60,
    // frame 0 is written because lastDt_ starts at -1, quiet frames write nothing, and a key at
    // frame 100 gives a line with "f" and "in" but no "dt".
    if (dt != lastDt_ || !pending_.empty() || !answers.empty()) {
        json line = {{"f", frame_}};
        if (dt != lastDt_) line["dt"] = dt;
        if (!pending_.empty()) {
            json in = json::array();
            for (const auto& e : pending_) in.push_back(EventJson(e));
            line["in"] = std::move(in);
        }
        if (!answers.empty()) line["host"] = answers;
        out_ << line.dump() << '\n';
        lastDt_ = dt;
        pending_.clear();
    }
    // Counts frames without a line too; their numbers are how Load finds the gaps.
    ++frame_;
    return dt;
}

// Collects the sparse lines first and expands them once the end line has given the frame count.
// Reading stops at that line, and blank lines are skipped but still counted for error messages.
std::optional<ReplayFile> ReplayFile::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "torvella: --replay " + path + ": the file cannot be read";
        return std::nullopt;
    }
    auto fail = [&](size_t line, const std::string& what) {
        error = "torvella: --replay " + path + ": line " + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    ReplayFile replay;
    std::string text;
    size_t lineNo = 0;
    bool ended = false;
    // Carried from line to line: a line without "dt" takes the last one read. The expansion below
    // starts from the same 1/60.
    double dt = 1.0 / 60.0;
    std::vector<std::pair<uint64_t, Frame>> lines;
    while (std::getline(in, text)) {
        ++lineNo;
        if (text.empty()) continue;
        json j = json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail(lineNo, "not a JSON object");
        if (lineNo == 1) {
            if (!j.contains("replay") || j["replay"] != 1) return fail(lineNo, "not a replay of this game");
            if (!j.contains("args") || !j["args"].is_array()) return fail(lineNo, "no \"args\"");
            for (const auto& a : j["args"]) {
                if (!a.is_string()) return fail(lineNo, "an argument that is not text");
                replay.header.args.push_back(a.get<std::string>());
            }
            // The parser marks whole numbers from zero up as unsigned, so a negative or fractional
            // seed fails here, while "now" may be negative.
            if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return fail(lineNo, "no \"seed\"");
            if (!j.contains("now") || !j["now"].is_number_integer()) return fail(lineNo, "no \"now\"");
            replay.header.seed = j["seed"].get<uint64_t>();
            replay.header.now = j["now"].get<int64_t>();
            if (!j.contains("store") || !j["store"].is_string()) return fail(lineNo, "no \"store\"");
            auto store = FromBase64(j["store"].get<std::string>());
            if (!store) return fail(lineNo, "a store that is not base64");
            replay.header.store = std::move(*store);
            continue;
        }
        if (j.contains("end")) {
            if (!j["end"].is_number_unsigned()) return fail(lineNo, "an end that is not a frame count");
            const uint64_t end = j["end"].get<uint64_t>();
            // Tested before the assign below, so a wild count gives a message instead of a huge
            // allocation. At 60 frames a second the limit is about 19 days.
            if (end > 100'000'000) return fail(lineNo, "too many frames");
            replay.frames.assign(end, Frame{});
            ended = true;
            break;
        }
        if (!j.contains("f") || !j["f"].is_number_unsigned()) return fail(lineNo, "no frame number");
        Frame frame;
        if (j.contains("dt")) {
            if (!j["dt"].is_number() || !(j["dt"].get<double>() > 0) || j["dt"].get<double>() > 10)
                return fail(lineNo, "a frame time that is not a number of seconds above 0");
            dt = j["dt"].get<double>();
        }
        frame.dt = dt;
        if (j.contains("in")) {
            if (!j["in"].is_array()) return fail(lineNo, "input that is not a list");
            for (const auto& e : j["in"]) {
                Engine::Input::Event event;
                if (!ReadEvent(e, event)) return fail(lineNo, "an input event it does not know: " + e.dump());
                frame.input.push_back(event);
            }
        }
        if (j.contains("host")) {
            if (!j["host"].is_array()) return fail(lineNo, "host answers that are not a list");
            for (const auto& m : j["host"]) {
                if (!m.is_string()) return fail(lineNo, "a host answer that is not text");
                frame.host.push_back(m.get<std::string>());
            }
        }
        const uint64_t f = j["f"].get<uint64_t>();
        // Numbers must strictly rise, so duplicates fail too; the single pass below relies on it.
        if (!lines.empty() && f <= lines.back().first) return fail(lineNo, "frames out of order");
        lines.emplace_back(f, std::move(frame));
    }
    if (lineNo == 0) {
        error = "torvella: --replay " + path + ": empty";
        return std::nullopt;
    }
    if (!ended) {
        error = "torvella: --replay " + path + ": cut short (no end line)";
        return std::nullopt;
    }
    // Frames without a line keep the time of the one before and have no input.
    double current = 1.0 / 60.0;
    // The next line not yet placed. With lines for frames 0 (0.016 s) and 3 (0.02 s) and an end of
    // 5, frames 0 to 2 get 0.016 and frames 3 and 4 get 0.02.
    size_t at = 0;
    for (uint64_t f = 0; f < replay.frames.size(); ++f) {
        if (at < lines.size() && lines[at].first == f) {
            replay.frames[f] = std::move(lines[at].second);
            current = replay.frames[f].dt;
            ++at;
        } else {
            replay.frames[f].dt = current;
        }
    }
    // A line numbered at or past the end never matches, so the index stops short of the size.
    if (at != lines.size()) {
        error = "torvella: --replay " + path + ": a frame past the end";
        return std::nullopt;
    }
    return replay;
}

// Does not advance next_, so a second call before NextFrameTime would feed the same input again.
// Closing the real window ends playback early.
bool ReplayPlayer::PumpEvents(Engine::Input& input) {
    // The window still runs (and can be closed); what it reads of the player is not used.
    if (!inner_.PumpEvents(ignored_) || ignored_.quitRequested()) return false;
    if (next_ >= replay_.frames.size()) return false;
    for (const auto& e : replay_.frames[next_].input) input.Feed(e);
    return true;
}

double ReplayPlayer::NextFrameTime() {
    inner_.NextFrameTime();  // keeps a window's pacing
    if (next_ >= replay_.frames.size()) return 1.0 / 60.0;
    // A reference into replay_, which the player does not own: the ReplayFile must outlive it.
    const ReplayFile::Frame& frame = replay_.frames[next_++];
    if (host_) host_->Deliver(frame.host);
    return frame.dt;
}

}  // namespace Torvella
