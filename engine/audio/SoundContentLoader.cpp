#include "engine/audio/SoundContentLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/Synthesizer.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

using nlohmann::json;

constexpr float kMaxSoundSeconds = 10.0f;
constexpr float kMaxMusicSeconds = 120.0f;

std::string Describe(const json& v) {
    std::string text = JsonReader::Describe(v);
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

std::string FormatNumber(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Reads one entry, noting every problem with its path. `ok` turns false at the
// first error so the caller can skip the entry, but reading carries on so one
// pass reports everything wrong with it.
class Reader {
public:
    Reader(std::string_view file, SoundContent& into) : file_(file), into_(into) {}

    bool ok = true;

    void Error(const std::string& path, const std::string& expected, const json* got = nullptr) {
        ok = false;
        std::string line = file_ + ": " + (path.empty() ? "/" : path) + ": expected " + expected + ", found " +
                           (got ? Describe(*got) : "nothing (missing)");
        Log::Error(line);
        into_.errors.push_back(std::move(line));
    }

    void Warn(const std::string& path, const std::string& what) {
        std::string line = file_ + ": " + path + ": " + what;
        Log::Warning(line);
        into_.warnings.push_back(std::move(line));
    }

    // Unknown keys are usually typos; they are reported but not fatal.
    void CheckKeys(const json& obj, const std::string& path, std::initializer_list<const char*> known) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool found = false;
            for (const char* k : known) found = found || it.key() == k;
            if (!found) Warn(Join(path, it.key()), "unknown key, ignored");
        }
    }

    // JSON pointers, as every content error in the game gives them.
    static std::string Join(const std::string& path, const std::string& key) { return path + "/" + key; }
    static std::string Index(const std::string& path, size_t i) { return path + "/" + std::to_string(i); }

    bool IsObject(const json& v, const std::string& path) {
        if (v.is_object()) return true;
        Error(path, "an object", &v);
        return false;
    }

    const json* Find(const json& obj, const char* key) const {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    void Number(const json& obj, const std::string& path, const char* key, float& out, float min, float max,
                bool required = false) {
        const json* v = Find(obj, key);
        if (!v) {
            if (required) Error(Join(path, key), "a number from " + FormatNumber(min) + " to " + FormatNumber(max));
            return;
        }
        ReadNumber(*v, Join(path, key), out, min, max);
    }

    void ReadNumber(const json& v, const std::string& path, float& out, float min, float max) {
        if (!v.is_number() || !(v.get<double>() >= min && v.get<double>() <= max)) {
            Error(path, "a number from " + FormatNumber(min) + " to " + FormatNumber(max), &v);
            return;
        }
        out = v.get<float>();
    }

    void Integer(const json& obj, const std::string& path, const char* key, int& out, int min, int max) {
        const json* v = Find(obj, key);
        if (!v) return;
        ReadInteger(*v, Join(path, key), out, min, max);
    }

    void ReadInteger(const json& v, const std::string& path, int& out, int min, int max) {
        if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max) {
            Error(path, "an integer from " + std::to_string(min) + " to " + std::to_string(max), &v);
            return;
        }
        out = v.get<int>();
    }

    void Bool(const json& obj, const std::string& path, const char* key, bool& out) {
        const json* v = Find(obj, key);
        if (!v) return;
        if (!v->is_boolean()) return Error(Join(path, key), "true or false", v);
        out = v->get<bool>();
    }

    void String(const json& obj, const std::string& path, const char* key, std::string& out, bool required = false) {
        const json* v = Find(obj, key);
        if (!v) {
            if (required) Error(Join(path, key), "a text");
            return;
        }
        if (!v->is_string() || v->get_ref<const std::string&>().empty())
            return Error(Join(path, key), "a non-empty text", v);
        out = v->get<std::string>();
    }

    template <typename E>
    void Enum(const json& obj, const std::string& path, const char* key, E& out,
              std::initializer_list<std::pair<const char*, E>> names) {
        const json* v = Find(obj, key);
        if (!v) return;
        if (v->is_string())
            for (const auto& [name, value] : names)
                if (v->get_ref<const std::string&>() == name) {
                    out = value;
                    return;
                }
        std::string expected = "one of";
        bool first = true;
        for (const auto& n : names) {
            expected += std::string(first ? " \"" : ", \"") + n.first + "\"";
            first = false;
        }
        Error(Join(path, key), expected, v);
    }

private:
    std::string file_;
    SoundContent& into_;
};

void ReadFilter(Reader& r, const json& obj, const std::string& path, const char* key, FilterSweep& out) {
    const json* v = r.Find(obj, key);
    if (!v) return;
    const std::string p = Reader::Join(path, key);
    if (v->is_number()) {
        r.ReadNumber(*v, p, out.start, 20.0f, 20000.0f);
        return;
    }
    if (!v->is_object()) return r.Error(p, "a cutoff in Hz or an object with \"start\", \"end\", \"resonance\"", v);
    r.CheckKeys(*v, p, {"start", "end", "resonance"});
    r.Number(*v, p, "start", out.start, 20.0f, 20000.0f, true);
    r.Number(*v, p, "end", out.end, 20.0f, 20000.0f);
    r.Number(*v, p, "resonance", out.resonance, 0.1f, 20.0f);
}

// `needFrequency`: pitched waveforms of sound effects and drum hits must say
// their frequency; notes of the music take theirs from the score.
void ReadLayer(Reader& r, const json& v, const std::string& path, SoundLayer& layer, bool needFrequency) {
    if (!r.IsObject(v, path)) return;
    r.CheckKeys(v, path,
                {"waveform", "frequency", "duty", "detune", "envelope", "volume", "delay", "duration", "vibrato",
                 "lowPass", "highPass"});
    r.Enum(v, path, "waveform", layer.waveform,
           {{"sine", Waveform::Sine},
            {"square", Waveform::Square},
            {"triangle", Waveform::Triangle},
            {"saw", Waveform::Saw},
            {"noise", Waveform::Noise}});
    if (!r.Find(v, "waveform")) r.Error(Reader::Join(path, "waveform"), "a waveform");

    const json* f = r.Find(v, "frequency");
    const std::string fp = Reader::Join(path, "frequency");
    layer.hasFrequency = f != nullptr;
    if (!f) {
        if (needFrequency && layer.waveform != Waveform::Noise) r.Error(fp, "a frequency in Hz");
    } else if (f->is_number()) {
        r.ReadNumber(*f, fp, layer.frequency.start, 1.0f, 20000.0f);
        layer.frequency.end = layer.frequency.start;
    } else if (f->is_object()) {
        r.CheckKeys(*f, fp, {"start", "end", "curve", "time"});
        r.Number(*f, fp, "start", layer.frequency.start, 1.0f, 20000.0f, true);
        layer.frequency.end = layer.frequency.start;
        r.Number(*f, fp, "end", layer.frequency.end, 1.0f, 20000.0f);
        r.Enum(*f, fp, "curve", layer.frequency.curve,
               {{"linear", SweepCurve::Linear},
                {"easeIn", SweepCurve::EaseIn},
                {"easeOut", SweepCurve::EaseOut},
                {"smooth", SweepCurve::Smooth}});
        r.Number(*f, fp, "time", layer.frequency.time, 0.001f, kMaxSoundSeconds);
    } else {
        r.Error(fp, "a frequency in Hz or an object with \"start\", \"end\", \"curve\", \"time\"", f);
    }

    r.Number(v, path, "duty", layer.duty, 0.05f, 0.95f);
    r.Number(v, path, "detune", layer.detune, -100.0f, 100.0f);
    if (const json* e = r.Find(v, "envelope")) {
        const std::string ep = Reader::Join(path, "envelope");
        if (r.IsObject(*e, ep)) {
            r.CheckKeys(*e, ep, {"attack", "decay", "sustain", "release"});
            r.Number(*e, ep, "attack", layer.envelope.attack, 0.0f, kMaxSoundSeconds);
            r.Number(*e, ep, "decay", layer.envelope.decay, 0.0f, kMaxSoundSeconds);
            r.Number(*e, ep, "sustain", layer.envelope.sustain, 0.0f, 1.0f);
            r.Number(*e, ep, "release", layer.envelope.release, 0.0f, kMaxSoundSeconds);
        }
    }
    r.Number(v, path, "volume", layer.volume, 0.0f, 1.0f);
    r.Number(v, path, "delay", layer.delay, 0.0f, kMaxSoundSeconds);
    r.Number(v, path, "duration", layer.duration, 0.001f, kMaxSoundSeconds);
    if (const json* vib = r.Find(v, "vibrato")) {
        const std::string vp = Reader::Join(path, "vibrato");
        if (r.IsObject(*vib, vp)) {
            r.CheckKeys(*vib, vp, {"rate", "depth", "delay"});
            r.Number(*vib, vp, "rate", layer.vibrato.rate, 0.0f, 50.0f, true);
            r.Number(*vib, vp, "depth", layer.vibrato.depth, 0.0f, 12.0f, true);
            r.Number(*vib, vp, "delay", layer.vibrato.delay, 0.0f, kMaxSoundSeconds);
        }
    }
    ReadFilter(r, v, path, "lowPass", layer.lowPass);
    ReadFilter(r, v, path, "highPass", layer.highPass);
}

void ReadCommon(Reader& r, const json& v, const std::string& path, std::string& id, std::string& category,
                std::string& group, float& volume) {
    r.String(v, path, "id", id, true);
    r.String(v, path, "category", category);
    r.String(v, path, "group", group);
    r.Number(v, path, "volume", volume, 0.0f, 1.0f);
}

void ReadSound(Reader& r, const json& v, const std::string& path, SoundDescription& s) {
    if (!r.IsObject(v, path)) return;
    r.CheckKeys(v, path,
                {"id", "category", "group", "duration", "volume", "pitch", "pitchSteps", "maxVoices", "loop", "echo",
                 "seed", "layers"});
    ReadCommon(r, v, path, s.id, s.category, s.group, s.volume);
    r.Number(v, path, "duration", s.duration, 0.01f, kMaxSoundSeconds, true);
    r.Number(v, path, "pitch", s.pitch, 0.1f, 4.0f);
    if (const json* steps = r.Find(v, "pitchSteps")) {
        const std::string sp = Reader::Join(path, "pitchSteps");
        if (!steps->is_array())
            r.Error(sp, "an array of semitones", steps);
        else
            for (size_t i = 0; i < steps->size(); ++i) {
                float st = 0.0f;
                r.ReadNumber((*steps)[i], Reader::Index(sp, i), st, -24.0f, 36.0f);
                s.pitchSteps.push_back(st);
            }
    }
    r.Integer(v, path, "maxVoices", s.maxVoices, 1, 32);
    r.Bool(v, path, "loop", s.loop);
    if (const json* e = r.Find(v, "echo")) {
        const std::string ep = Reader::Join(path, "echo");
        if (r.IsObject(*e, ep)) {
            r.CheckKeys(*e, ep, {"delay", "feedback", "mix"});
            r.Number(*e, ep, "delay", s.echo.delay, 0.001f, 2.0f, true);
            r.Number(*e, ep, "feedback", s.echo.feedback, 0.0f, 0.95f);
            r.Number(*e, ep, "mix", s.echo.mix, 0.0f, 1.0f, true);
        }
    }
    int seed = 0;
    r.Integer(v, path, "seed", seed, 0, 2147483647);
    s.seed = static_cast<uint32_t>(seed);

    const json* layers = r.Find(v, "layers");
    const std::string lp = Reader::Join(path, "layers");
    if (!layers || !layers->is_array() || layers->empty()) {
        r.Error(lp, "a non-empty array of layers", layers);
        return;
    }
    for (size_t i = 0; i < layers->size(); ++i) {
        SoundLayer layer;
        const std::string p = Reader::Index(lp, i);
        ReadLayer(r, (*layers)[i], p, layer, true);
        if (layer.delay >= s.duration)
            r.Error(Reader::Join(p, "delay"), "less than the sound's duration");
        else if (layer.duration > 0.0f && layer.delay + layer.duration > s.duration + 1e-4f)
            r.Error(Reader::Join(p, "duration"),
                    "delay + duration at most the sound's duration (" + FormatNumber(s.duration) + " s)");
        s.layers.push_back(std::move(layer));
    }
}

bool ValidPattern(const std::string& p, std::string_view allowed) {
    return !p.empty() && std::all_of(p.begin(), p.end(), [&](char c) { return allowed.find(c) != std::string::npos; });
}

void ReadMusic(Reader& r, const json& v, const std::string& path, MusicDescription& m) {
    if (!r.IsObject(v, path)) return;
    r.CheckKeys(v, path,
                {"id", "category", "group", "volume", "tempo", "beatsPerBar", "stepsPerBeat", "bars", "loopStart",
                 "chords", "tracks", "intro"});
    ReadCommon(r, v, path, m.id, m.category, m.group, m.volume);
    r.Number(v, path, "tempo", m.tempo, 30.0f, 240.0f, true);
    r.Integer(v, path, "beatsPerBar", m.beatsPerBar, 1, 16);
    r.Integer(v, path, "stepsPerBeat", m.stepsPerBeat, 1, 8);
    r.Integer(v, path, "bars", m.bars, 1, 64);
    r.Number(v, path, "loopStart", m.loopStart, 0.0f, 30.0f);

    if (const json* chords = r.Find(v, "chords")) {
        const std::string cp = Reader::Join(path, "chords");
        if (!chords->is_array())
            r.Error(cp, "an array of chords", chords);
        else
            for (size_t i = 0; i < chords->size(); ++i) {
                const json& c = (*chords)[i];
                const std::string p = Reader::Index(cp, i);
                if (!c.is_array() || c.empty()) {
                    r.Error(p, "a non-empty array of MIDI notes", &c);
                    continue;
                }
                std::vector<int> notes;
                for (size_t k = 0; k < c.size(); ++k) {
                    int note = 60;
                    r.ReadInteger(c[k], Reader::Index(p, k), note, 0, 127);
                    notes.push_back(note);
                }
                m.chords.push_back(std::move(notes));
            }
    }

    const json* tracks = r.Find(v, "tracks");
    const std::string tp = Reader::Join(path, "tracks");
    if (!tracks || !tracks->is_array() || tracks->empty()) {
        r.Error(tp, "a non-empty array of tracks", tracks);
        return;
    }
    bool pitched = false;
    for (size_t i = 0; i < tracks->size(); ++i) {
        const json& t = (*tracks)[i];
        const std::string p = Reader::Index(tp, i);
        if (!r.IsObject(t, p)) continue;
        r.CheckKeys(t, p, {"name", "role", "pattern", "length", "octave", "order", "barMask", "instrument"});
        MusicTrack track;
        r.String(t, p, "name", track.name, true);
        r.Enum(
            t, p, "role", track.role,
            {{"chord", MusicRole::Chord}, {"arp", MusicRole::Arp}, {"bass", MusicRole::Bass}, {"hit", MusicRole::Hit}});
        if (!r.Find(t, "role")) r.Error(Reader::Join(p, "role"), "a role");
        r.String(t, p, "pattern", track.pattern, true);
        if (!ValidPattern(track.pattern, "xo."))
            r.Error(Reader::Join(p, "pattern"), "steps written with 'x', 'o' and '.'", r.Find(t, "pattern"));
        r.Number(t, p, "length", track.length, 0.0f, 64.0f);
        r.Integer(t, p, "octave", track.octave, -4, 4);
        r.Enum(t, p, "order", track.order,
               {{"up", ArpOrder::Up}, {"down", ArpOrder::Down}, {"upDown", ArpOrder::UpDown}});
        r.String(t, p, "barMask", track.barMask);
        if (!track.barMask.empty() && !ValidPattern(track.barMask, "01"))
            r.Error(Reader::Join(p, "barMask"), "bars written with '1' and '0'", r.Find(t, "barMask"));
        if (const json* inst = r.Find(t, "instrument"))
            ReadLayer(r, *inst, Reader::Join(p, "instrument"), track.instrument, track.role == MusicRole::Hit);
        else
            r.Error(Reader::Join(p, "instrument"), "an instrument layer");
        pitched = pitched || track.role != MusicRole::Hit;
        m.tracks.push_back(std::move(track));
    }
    if (pitched && m.chords.empty()) r.Error(Reader::Join(path, "chords"), "chords for the pitched tracks");

    if (const json* intro = r.Find(v, "intro")) {
        const std::string ip = Reader::Join(path, "intro");
        if (r.IsObject(*intro, ip)) {
            r.CheckKeys(*intro, ip, {"track", "notes"});
            r.String(*intro, ip, "track", m.introTrack, true);
            auto it = std::find_if(m.tracks.begin(), m.tracks.end(),
                                   [&](const MusicTrack& t) { return t.name == m.introTrack; });
            if (!m.introTrack.empty() && (it == m.tracks.end() || it->role == MusicRole::Hit))
                r.Error(Reader::Join(ip, "track"), "the name of a pitched track", r.Find(*intro, "track"));
            const json* notes = r.Find(*intro, "notes");
            const std::string np = Reader::Join(ip, "notes");
            if (!notes || !notes->is_array())
                r.Error(np, "an array of notes", notes);
            else
                for (size_t i = 0; i < notes->size(); ++i) {
                    const json& n = (*notes)[i];
                    const std::string p = Reader::Index(np, i);
                    if (!r.IsObject(n, p)) continue;
                    r.CheckKeys(n, p, {"beat", "note", "length", "velocity"});
                    MusicNote note;
                    r.Number(n, p, "beat", note.beat, 0.0f, 64.0f, true);
                    r.Integer(n, p, "note", note.note, 0, 127);
                    r.Number(n, p, "length", note.length, 0.01f, 64.0f);
                    r.Number(n, p, "velocity", note.velocity, 0.0f, 1.0f);
                    m.intro.push_back(note);
                }
        }
    }
    const float seconds = static_cast<float>(Synthesizer::LengthSamples(m)) / Synthesizer::kSampleRate;
    if (r.ok && seconds > kMaxMusicSeconds)
        r.Error(path, "music of at most " + FormatNumber(kMaxMusicSeconds) + " s, but it lasts " +
                          FormatNumber(seconds) + " s");
}

void ReadMixer(Reader& r, const json& v, SoundContent& into) {
    if (!v.is_array() || v.empty()) return r.Error("/mixer", "a non-empty array of groups", &v);
    std::vector<AudioMixerGroupLayout> layout;
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string p = Reader::Index("/mixer", i);
        const json& g = v[i];
        if (!r.IsObject(g, p)) continue;
        r.CheckKeys(g, p, {"name", "parent", "volume"});
        AudioMixerGroupLayout group;
        r.String(g, p, "name", group.name, true);
        r.String(g, p, "parent", group.parent);
        r.Number(g, p, "volume", group.volumeDb, AudioMixer::kSilenceDb, AudioMixer::kMaxDb);
        layout.push_back(std::move(group));
    }
    // A half-valid layout would silently move sounds to other groups: all or nothing.
    if (r.ok) into.mixer = std::move(layout);
}

bool IdTaken(const SoundContent& c, const std::string& id) {
    return std::any_of(c.sounds.begin(), c.sounds.end(), [&](const auto& s) { return s.id == id; }) ||
           std::any_of(c.music.begin(), c.music.end(), [&](const auto& m) { return m.id == id; });
}

template <typename T, typename F>
void ReadEntries(std::string_view file, const json& doc, const char* key, SoundContent& into, std::vector<T>& out,
                 F read) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (!it->is_array()) {
        Reader r(file, into);
        r.Error(std::string("/") + key, "an array", &*it);
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        Reader r(file, into);
        T entry;
        const std::string path = Reader::Index(std::string("/") + key, i);
        read(r, (*it)[i], path, entry);
        if (r.ok && IdTaken(into, entry.id))
            r.Error(Reader::Join(path, "id"), "an id not used by an earlier sound or music", r.Find((*it)[i], "id"));
        if (!r.ok) {
            std::string line = std::string(file) + ": " + path + " skipped";
            if (!entry.id.empty()) line += " (\"" + entry.id + "\")";
            Log::Error(line);
            continue;
        }
        out.push_back(std::move(entry));
    }
}

}  // namespace

void SoundContentLoader::Parse(const json& document, std::string_view fileName, SoundContent& into) {
    Reader top(fileName, into);
    if (!document.is_object()) {
        top.Error("", "an object with \"mixer\", \"sounds\" or \"music\"", &document);
        return;
    }
    top.CheckKeys(document, "", {"mixer", "sounds", "music"});
    if (auto it = document.find("mixer"); it != document.end()) {
        Reader r(fileName, into);
        if (!into.mixer.empty())
            r.Error("/mixer", "one mixer layout in all sound files", &*it);
        else
            ReadMixer(r, *it, into);
    }
    ReadEntries(fileName, document, "sounds", into, into.sounds, ReadSound);
    ReadEntries(fileName, document, "music", into, into.music, ReadMusic);
}

void SoundContentLoader::ParseText(std::string_view text, std::string_view fileName, SoundContent& into) {
    json document;
    try {
        document = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        // The parser's message carries the line and column.
        std::string line = std::string(fileName) + ": not valid JSON: " + e.what();
        Log::Error(line);
        into.errors.push_back(std::move(line));
        return;
    }
    Parse(document, fileName, into);
}

void SoundContentLoader::LoadFile(const std::filesystem::path& file, SoundContent& into) {
    // Files of the content folder are named as content/..., like every content error.
    std::string name = file.string();
    std::error_code ec;
    auto relative = std::filesystem::relative(file, Content::Root(), ec);
    if (!ec && !relative.empty() && *relative.begin() != "..") name = "content/" + relative.generic_string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::string line = name + ": cannot be read (missing file?)";
        Log::Error(line);
        into.errors.push_back(std::move(line));
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    ParseText(text.str(), name, into);
}

SoundContent SoundContentLoader::LoadDirectory(const std::filesystem::path& folder) {
    SoundContent content;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) {
        std::string line = folder.string() + ": cannot be read as a folder of sound files (" + ec.message() + ")";
        Log::Error(line);
        content.errors.push_back(std::move(line));
        return content;
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) LoadFile(f, content);
    return content;
}

std::filesystem::path SoundContentLoader::DefaultFolder() {
    return Content::Root() / "sounds";
}

SoundContent SoundContentLoader::LoadContent() {
    // Through the scene's content source, so a packed asset store serves sounds too.
    SoundContent content;
    for (const std::string& path : Content::AllFiles()) {
        if (path.rfind("sounds/", 0) != 0) continue;
        const std::string name = "content/" + path;
        std::optional<std::string> text = Content::ReadText(path);
        if (!text) {
            std::string line = name + ": cannot be read (missing file?)";
            Log::Error(line);
            content.errors.push_back(std::move(line));
            continue;
        }
        ParseText(*text, name, content);
    }
    return content;
}

}  // namespace Engine
