/*
 * Reads JSON sound files into a SoundContent and gathers problems as lines of text instead of
 * stopping at the first one. Loading a folder, a single file or the content source all lead to
 * ParseText and then Parse, which applies the static field tables to the document. Those tables
 * handle types and ranges of single fields; the Check functions then compare fields with one
 * another. The same SoundContent is passed from file to file, so ids and the mixer layout are
 * checked across all files read into it, and the reading order decides which of two conflicting
 * entries is kept.
 */
#include "engine/audio/SoundContentLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/Synthesizer.h"
#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"

namespace Engine {
namespace {

using nlohmann::json;

// Limits the length of a sound and also the times inside a layer, such as its delay, envelope and
// sweep time, including layers used as music instruments.
constexpr float kMaxSoundSeconds = 10.0f;
// Music has no authored length, so this is compared in CheckMusic with the length worked out from
// the finished description.
constexpr float kMaxMusicSeconds = 120.0f;

// Stream formatting drops trailing zeros, so a limit of 10.0f reads "10" in an error where
// std::to_string would print "10.000000".
std::string FormatNumber(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// An empty pattern fails, although all_of alone would accept it; a field that may be empty has to
// test for that first, as barMask does. With "xo." allowed, "x.o" passes and "x-o" does not.
bool ValidPattern(const std::string& p, std::string_view allowed) {
    return !p.empty() && std::all_of(p.begin(), p.end(), [&](char c) { return allowed.find(c) != std::string::npos; });
}

// A frequency in Hz (the sweep starts and ends there) or a sweep object.
void ReadFrequency(const JsonReader& v, SoundLayer& layer, const FieldContext& ctx) {
    // Records that the author wrote a frequency at all, which the numbers alone cannot show, since
    // an untouched layer also holds some value.
    layer.hasFrequency = true;
    if (v.json().is_number()) {
        // Works on a copy of the layer's sweep, so its curve and time are kept: a plain 440 sets
        // start and end to 440 and leaves the rest alone.
        FrequencySweep f = layer.frequency;
        f.start = v.AsFloat();
        // A custom reader gets no rules from the table, so the range is tested by hand; it has to
        // match the range in FrequencySweep::AuthoredFields.
        if (auto bad = Range(1, 20000)(f.start)) v.FailHere(*bad);
        f.end = f.start;
        layer.frequency = f;
        return;
    }
    if (!v.json().is_object())
        v.FailHere("a frequency in Hz or an object with \"start\", \"end\", \"curve\", \"time\"");
    // The object form starts from a fresh sweep, and the layer is changed only after the fields
    // have been applied without failure.
    FrequencySweep f;
    if (!FrequencySweep::AuthoredFields().Apply(v, f, ctx)) return;
    // Tests for the key, not the value, because a missing end leaves the default of the struct in
    // f. {"start": 440} thus holds 440 instead of sliding towards that default.
    if (!v.Has("end")) f.end = f.start;
    layer.frequency = f;
}

// A cutoff in Hz or a filter object.
Fields<SoundLayer>::Reader ReadFilter(FilterSweep SoundLayer::*member) {
    // Captures which filter to fill, so one reader serves both lowPass and highPass.
    return [member](const JsonReader& v, SoundLayer& layer, const FieldContext& ctx) {
        // The short form sets only the start; the end and resonance keep what the layer already
        // holds.
        if (v.json().is_number()) {
            const float hz = v.AsFloat();
            if (auto bad = Range(20, 20000)(hz)) v.FailHere(*bad);
            (layer.*member).start = hz;
            return;
        }
        if (!v.json().is_object()) v.FailHere("a cutoff in Hz or an object with \"start\", \"end\", \"resonance\"");
        // Edits a copy, so an object with a bad field leaves the layer's filter as it was.
        FilterSweep f = layer.*member;
        if (FilterSweep::AuthoredFields().Apply(v, f, ctx)) layer.*member = f;
    };
}

// What every layer of `layers` needs beyond its own fields: a frequency unless it is
// noise (sound effects and drum hits), and a place inside the sound's length.
void CheckLayer(const JsonReader& r, const SoundLayer& layer, bool needFrequency, ContentErrors& errors) {
    // Looks only at the frequency; CheckSound compares the timing, as it knows the sound's
    // duration. Noise is exempt, and callers pass false for instruments on pitched tracks, which
    // need chords instead.
    if (needFrequency && !layer.hasFrequency && layer.waveform != Waveform::Noise)
        errors.Add(r.ErrorAt("frequency", "a frequency in Hz", "nothing (missing)"));
}

// These tables hold the spellings used in the JSON files. Renaming an entry makes existing content
// fail to load, while a new enum value stays out of reach for authors until it is listed here.
constexpr std::pair<std::string_view, Waveform> kWaveforms[] = {{"sine", Waveform::Sine},
                                                                {"square", Waveform::Square},
                                                                {"triangle", Waveform::Triangle},
                                                                {"saw", Waveform::Saw},
                                                                {"noise", Waveform::Noise}};
constexpr std::pair<std::string_view, SweepCurve> kCurves[] = {{"linear", SweepCurve::Linear},
                                                               {"easeIn", SweepCurve::EaseIn},
                                                               {"easeOut", SweepCurve::EaseOut},
                                                               {"smooth", SweepCurve::Smooth}};
constexpr std::pair<std::string_view, MusicRole> kRoles[] = {
    {"chord", MusicRole::Chord}, {"arp", MusicRole::Arp}, {"bass", MusicRole::Bass}, {"hit", MusicRole::Hit}};
constexpr std::pair<std::string_view, ArpOrder> kOrders[] = {
    {"up", ArpOrder::Up}, {"down", ArpOrder::Down}, {"upDown", ArpOrder::UpDown}};

// The intro of a music: whose instrument plays it and its notes.
struct Intro {
    // Must equal the name of a track in the same music. This struct cannot see the tracks, so
    // CheckMusic does the comparison.
    std::string track;
    std::vector<MusicNote> notes;
    static const Fields<Intro>& AuthoredFields() {
        static const Fields<Intro> fields =
            Fields<Intro>().Add("track", &Intro::track, Required(), NonEmpty()).Add("notes", &Intro::notes, Required());
        return fields;
    }
};

// Sounds and music share one set of ids. Only accepted entries are searched, so an entry rejected
// for some other error does not reserve its id.
bool IdTaken(const SoundContent& c, const std::string& id) {
    return std::any_of(c.sounds.begin(), c.sounds.end(), [&](const auto& s) { return s.id == id; }) ||
           std::any_of(c.music.begin(), c.music.end(), [&](const auto& m) { return m.id == id; });
}

// The checks a sound needs beyond its fields: its layers against its length.
void CheckSound(const JsonReader& r, SoundDescription& s, ContentErrors& errors) {
    // The readers run parallel to s.layers: layers[i] is the JSON that s.layers[i] came from,
    // which lets an error point at its exact place. This holds only once the fields have been read
    // successfully, which ReadEntries ensures.
    const std::vector<JsonReader> layers = r.At("layers").Elements();
    for (size_t i = 0; i < s.layers.size(); ++i) {
        SoundLayer& layer = s.layers[i];
        layer.hasFrequency = layers[i].Has("frequency");
        CheckLayer(layers[i], layer, true, errors);
        // A layer starting at or after the end would never be heard. In a sound of 1 s, delay 0.5
        // with duration 0.5 passes and duration 0.6 fails, as 1.1 exceeds 1. The slack of 0.0001
        // absorbs float rounding in the sum, and a layer duration of 0 skips the second test.
        if (layer.delay >= s.duration)
            errors.Add(layers[i].At("delay").ErrorHere("less than the sound's duration"));
        else if (layer.duration > 0.0f && layer.delay + layer.duration > s.duration + 1e-4f)
            errors.Add(
                layers[i]
                    .At("duration")
                    .ErrorHere("delay + duration at most the sound's duration (" + FormatNumber(s.duration) + " s)"));
    }
}

// The checks a music needs beyond its fields: its tracks, chords and intro together.
void CheckMusic(const JsonReader& r, MusicDescription& m, ContentErrors& errors) {
    // Paired with m.tracks by index, under the same condition as the layers in CheckSound.
    const std::vector<JsonReader> tracks = r.At("tracks").Elements();
    bool pitched = false;
    for (size_t i = 0; i < m.tracks.size(); ++i) {
        MusicTrack& t = m.tracks[i];
        t.instrument.hasFrequency = tracks[i].At("instrument").Has("frequency");
        // Only a hit must name its own frequency; the other roles are the pitched ones.
        CheckLayer(tracks[i].At("instrument"), t.instrument, t.role == MusicRole::Hit, errors);
        pitched = pitched || t.role != MusicRole::Hit;
    }
    // Chords are optional in the field table because music made only of hits needs none. A single
    // track of another role makes them mandatory.
    if (pitched && m.chords.empty())
        errors.Add(r.ErrorAt("chords", "chords for the pitched tracks", r.Has("chords") ? "an empty list" : "nothing"));
    // Asks the JSON whether an intro was written, since an empty introTrack alone could not tell.
    // If two tracks share a name, the first one found is the one tested.
    if (r.Has("intro")) {
        auto it =
            std::find_if(m.tracks.begin(), m.tracks.end(), [&](const MusicTrack& t) { return t.name == m.introTrack; });
        if (it == m.tracks.end() || it->role == MusicRole::Hit)
            errors.Add(r.At("intro").At("track").ErrorHere("the name of a pitched track"));
    }
    // The length is computed only from a description that passed the checks above, so
    // LengthSamples is not run on one already known to be broken.
    if (!errors.empty()) return;
    // Converts samples to seconds; the division is done in float, so fractions of a second count
    // against the limit.
    const float seconds = static_cast<float>(Synthesizer::LengthSamples(m)) / Synthesizer::kSampleRate;
    if (seconds > kMaxMusicSeconds)
        errors.Add(r.ErrorHere("music of at most " + FormatNumber(kMaxMusicSeconds) + " s",
                               "one of " + FormatNumber(seconds) + " s"));
}

// The entries of one list ("sounds" or "music"), each on its own: an entry with a
// problem is left out, its neighbours are not.
template <class T>
void ReadEntries(const JsonReader& list, SoundContent& into, std::vector<T>& out,
                 void (*check)(const JsonReader&, T&, ContentErrors&)) {
    for (const JsonReader& e : list.Elements()) {
        // A fresh list for each entry, so one entry's errors cannot cause the next to be rejected.
        ContentErrors found;
        T entry;
        // The check runs only after the fields were read, because it indexes the JSON lists and
        // the parsed lists side by side.
        if (T::AuthoredFields().Apply(e, entry, found)) check(e, entry, found);
        // Tested last, when the entry is otherwise good. Accepted entries are already in the
        // content, so of two equal ids the one read first wins, whether they are in one file or in
        // two.
        if (found.empty() && IdTaken(into, entry.id))
            found.Add(e.At("id").ErrorHere("an id not used by an earlier sound or music"));
        for (const std::string& line : found.lines()) into.errors.push_back(line);
        if (found.empty()) out.push_back(std::move(entry));
    }
}

// A sound file: {"mixer": [...], "sounds": [...], "music": [...]}, read into the content.
struct SoundFile {
    // Not owned, and dereferenced by the readers below, so it must be set before the table is
    // applied; Parse does so.
    SoundContent* into = nullptr;
    static const Fields<SoundFile>& AuthoredFields() {
        static const Fields<SoundFile> fields =
            Fields<SoundFile>()
                .Custom("mixer",
                        [](const JsonReader& v, SoundFile& f, const FieldContext& ctx) {
                            // The content outlives a single file, so this catches a second layout
                            // in a later file as well. Refusing an empty list on the next line
                            // keeps the test sound: a mixer that is not empty means a layout was
                            // accepted.
                            if (!f.into->mixer.empty()) v.FailHere("one mixer layout in all sound files");
                            if (!v.json().is_array() || v.json().empty()) v.FailHere("a non-empty list of groups");
                            // A half-valid layout would silently move sounds to other groups: all or nothing.
                            if (auto layout = ReadValue<std::vector<AudioMixerGroupLayout>>(v, ctx))
                                f.into->mixer = std::move(*layout);
                        })
                .Custom("sounds",
                        [](const JsonReader& v, SoundFile& f, const FieldContext&) {
                            // The context goes unused because ReadEntries keeps errors per entry
                            // and writes them straight to the content; a bad sound therefore does
                            // not fail the file as a whole.
                            ReadEntries<SoundDescription>(v, *f.into, f.into->sounds, &CheckSound);
                        })
                .Custom("music", [](const JsonReader& v, SoundFile& f, const FieldContext&) {
                    ReadEntries<MusicDescription>(v, *f.into, f.into->music, &CheckMusic);
                });
        return fields;
    }
};

}  // namespace

// The value of the argument is ignored; its type alone selects the overload, which is how each
// enum finds its own table.
EnumNames<Waveform> FieldEnumNames(Waveform) {
    return {kWaveforms};
}
EnumNames<SweepCurve> FieldEnumNames(SweepCurve) {
    return {kCurves};
}
EnumNames<MusicRole> FieldEnumNames(MusicRole) {
    return {kRoles};
}
EnumNames<ArpOrder> FieldEnumNames(ArpOrder) {
    return {kOrders};
}

// The table is built once, on the first call, and shared from then on. The end is optional here,
// and ReadFrequency fills it in from the start. The lower limit on time rules out a sweep of zero
// length.
const Fields<FrequencySweep>& FrequencySweep::AuthoredFields() {
    using F = FrequencySweep;
    static const Fields<F> fields = Fields<F>()
                                        .Add("start", &F::start, Required(), Range(1, 20000))
                                        .Add("end", &F::end, Range(1, 20000))
                                        .Add("curve", &F::curve)
                                        .Add("time", &F::time, Range(0.001, kMaxSoundSeconds));
    return fields;
}

// Each part may be left out and then keeps its default. Sustain is a level from 0 to 1, while the
// other three are times.
const Fields<Envelope>& Envelope::AuthoredFields() {
    using E = Envelope;
    static const Fields<E> fields = Fields<E>()
                                        .Add("attack", &E::attack, Range(0, kMaxSoundSeconds))
                                        .Add("decay", &E::decay, Range(0, kMaxSoundSeconds))
                                        .Add("sustain", &E::sustain, Range(0, 1))
                                        .Add("release", &E::release, Range(0, kMaxSoundSeconds));
    return fields;
}

// Vibrato itself is optional in a layer, but once written it must give both rate and depth.
const Fields<Vibrato>& Vibrato::AuthoredFields() {
    using V = Vibrato;
    static const Fields<V> fields = Fields<V>()
                                        .Add("rate", &V::rate, Required(), Range(0, 50))
                                        .Add("depth", &V::depth, Required(), Range(0, 12))
                                        .Add("delay", &V::delay, Range(0, kMaxSoundSeconds));
    return fields;
}

// Used for the object form of a filter only; a plain number is checked in ReadFilter against the
// same 20 to 20000, so the two ranges should change together.
const Fields<FilterSweep>& FilterSweep::AuthoredFields() {
    using F = FilterSweep;
    static const Fields<F> fields = Fields<F>()
                                        .Add("start", &F::start, Required(), Range(20, 20000))
                                        .Add("end", &F::end, Range(20, 20000))
                                        .Add("resonance", &F::resonance, Range(0.1, 20));
    return fields;
}

// Feedback stops short of 1, the point at which the repeats of an echo no longer fade out.
const Fields<Echo>& Echo::AuthoredFields() {
    using E = Echo;
    static const Fields<E> fields = Fields<E>()
                                        .Add("delay", &E::delay, Required(), Range(0.001, 2))
                                        .Add("feedback", &E::feedback, Range(0, 0.95))
                                        .Add("mix", &E::mix, Required(), Range(0, 1));
    return fields;
}

// Frequency is not marked as required because that depends on the waveform and on where the layer
// is used; CheckLayer decides. A field added here that alters the samples also belongs in AddLayer
// of the sound cache, or edits to it would keep returning the old clip.
const Fields<SoundLayer>& SoundLayer::AuthoredFields() {
    using L = SoundLayer;
    static const Fields<L> fields = Fields<L>()
                                        .Add("waveform", &L::waveform, Required())
                                        .Custom("frequency", &ReadFrequency)
                                        .Add("duty", &L::duty, Range(0.05, 0.95))
                                        .Add("detune", &L::detune, Range(-100, 100))
                                        .Add("envelope", &L::envelope)
                                        .Add("volume", &L::volume, Range(0, 1))
                                        .Add("delay", &L::delay, Range(0, kMaxSoundSeconds))
                                        .Add("duration", &L::duration, Range(0.001, kMaxSoundSeconds))
                                        .Add("vibrato", &L::vibrato)
                                        .Custom("lowPass", ReadFilter(&L::lowPass))
                                        .Custom("highPass", ReadFilter(&L::highPass));
    return fields;
}

// Fields fall into two kinds: those that shape the samples, such as duration, echo, seed and
// layers, and those such as volume, pitch and group that are left out of the cache key. A new
// field has to be placed in one of them, and SoundCache::Key extended if it is the first kind.
const Fields<SoundDescription>& SoundDescription::AuthoredFields() {
    using S = SoundDescription;
    static const Fields<S> fields =
        Fields<S>()
            .Add("id", &S::id, Required(), NonEmpty())
            .Add("category", &S::category, NonEmpty())
            .Add("group", &S::group, NonEmpty())
            .Add("volume", &S::volume, Range(0, 1))
            .Add("duration", &S::duration, Required(), Range(0.01, kMaxSoundSeconds))
            .Add("pitch", &S::pitch, Range(0.1, 4))
            .Add("pitchSteps", &S::pitchSteps, Each{Range(-24, 36)})
            .Add("maxVoices", &S::maxVoices, Range(1, 32))
            .Add("loop", &S::loop)
            .Add("echo", &S::echo)
            .Custom("seed",
                    [](const JsonReader& v, S& s, const FieldContext&) {
                        // Read as a signed int, so a negative number can be refused before the
                        // cast would turn -1 into 4294967295. An explicit 0 is accepted and acts
                        // like no seed: the id is used instead.
                        const int seed = v.AsInt();
                        if (seed < 0) v.FailHere("a whole number of 0 or more");
                        s.seed = static_cast<uint32_t>(seed);
                    })
            .Add("layers", &S::layers, Required(),
                 Expect{"a non-empty list of layers", [](const std::vector<SoundLayer>& l) { return !l.empty(); }});
    return fields;
}

// The mask may be empty, which ValidPattern would reject, so that case is let through first. The
// pattern has no such exception and needs at least one step.
const Fields<MusicTrack>& MusicTrack::AuthoredFields() {
    using T = MusicTrack;
    static const Fields<T> fields =
        Fields<T>()
            .Add("name", &T::name, Required(), NonEmpty())
            .Add("role", &T::role, Required())
            .Add("pattern", &T::pattern, Required(),
                 Expect{"steps written with 'x', 'o' and '.'",
                        [](const std::string& p) { return ValidPattern(p, "xo."); }})
            .Add("length", &T::length, Range(0, 64))
            .Add("octave", &T::octave, Range(-4, 4))
            .Add("order", &T::order)
            .Add("barMask", &T::barMask,
                 Expect{"bars written with '1' and '0'",
                        [](const std::string& m) { return m.empty() || ValidPattern(m, "01"); }})
            .Add("instrument", &T::instrument, Required());
    return fields;
}

// Only the beat is required. Notes use the same 0 to 127 range as the chords.
const Fields<MusicNote>& MusicNote::AuthoredFields() {
    using N = MusicNote;
    static const Fields<N> fields = Fields<N>()
                                        .Add("beat", &N::beat, Required(), Range(0, 64))
                                        .Add("note", &N::note, Range(0, 127))
                                        .Add("length", &N::length, Range(0.01, 64))
                                        .Add("velocity", &N::velocity, Range(0, 1));
    return fields;
}

// Single fields are limited here, but large values can still combine into a music that is too
// long: many bars at a slow tempo pass this table and are stopped by the length check in
// CheckMusic.
const Fields<MusicDescription>& MusicDescription::AuthoredFields() {
    using M = MusicDescription;
    static const Fields<M> fields =
        Fields<M>()
            .Add("id", &M::id, Required(), NonEmpty())
            .Add("category", &M::category, NonEmpty())
            .Add("group", &M::group, NonEmpty())
            .Add("volume", &M::volume, Range(0, 1))
            .Add("tempo", &M::tempo, Required(), Range(30, 240))
            .Add("beatsPerBar", &M::beatsPerBar, Range(1, 16))
            .Add("stepsPerBeat", &M::stepsPerBeat, Range(1, 8))
            .Add("bars", &M::bars, Range(1, 64))
            .Add("loopStart", &M::loopStart, Range(0, 30))
            .Add("chords", &M::chords,
                 Each{Expect{"a non-empty list of MIDI notes 0..127",
                             [](const std::vector<int>& c) {
                                 // Each chord must hold a note, though the list of chords may
                                 // itself be empty as far as this table goes.
                                 return !c.empty() &&
                                        std::all_of(c.begin(), c.end(), [](int n) { return n >= 0 && n <= 127; });
                             }}})
            .Add("tracks", &M::tracks, Required(),
                 Expect{"a non-empty list of tracks", [](const std::vector<MusicTrack>& t) { return !t.empty(); }})
            .Custom("intro", [](const JsonReader& v, M& m, const FieldContext& ctx) {
                // Read into a local first, so a faulty intro leaves neither a track name without
                // notes nor notes without a track. Whether the track exists is checked later, once
                // the tracks are known too.
                Intro intro;
                if (!Intro::AuthoredFields().Apply(v, intro, ctx)) return;
                m.introTrack = intro.track;
                m.intro = intro.notes;
            });
    return fields;
}

// The key is "volume" but the value is in decibels, from the mixer's silence level to its maximum,
// unlike the 0 to 1 volumes of sounds and music.
const Fields<AudioMixerGroupLayout>& AudioMixerGroupLayout::AuthoredFields() {
    using G = AudioMixerGroupLayout;
    static const Fields<G> fields = Fields<G>()
                                        .Add("name", &G::name, Required(), NonEmpty())
                                        .Add("parent", &G::parent, NonEmpty())
                                        .Add("volume", &G::volumeDb, Range(AudioMixer::kSilenceDb, AudioMixer::kMaxDb));
    return fields;
}

// Adds to the content and never clears it, so several documents can be parsed into one result.
// Entries that were accepted stay even when other parts of the document fail.
void SoundContentLoader::Parse(const json& document, std::string_view fileName, SoundContent& into) {
    ContentErrors errors;
    SoundFile file{&into};
    SoundFile::AuthoredFields().Apply(JsonReader(document, std::string(fileName)), file, errors);
    // Holds only what the file's own table reported, such as a bad mixer. Errors of single sounds
    // and music were added during Apply and so come earlier in the list.
    for (const std::string& line : errors.lines()) into.errors.push_back(line);
}

void SoundContentLoader::ParseText(std::string_view text, std::string_view fileName, SoundContent& into) {
    json document;
    try {
        // The arguments are no parser callback, exceptions on, and comments allowed, so authors
        // may annotate their files. The catch below relies on exceptions staying on.
        document = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        // The parser's message carries the line and column.
        into.errors.push_back(std::string(fileName) + ": not valid JSON: " + e.what());
        return;
    }
    Parse(document, fileName, into);
}

void SoundContentLoader::LoadFile(const std::filesystem::path& file, SoundContent& into) {
    // Files of the content folder are named as content/..., like every content error.
    std::string name = file.string();
    std::error_code ec;
    // The error_code form keeps a failed lookup from throwing; the name then stays the path as
    // given. So it does for a file outside the root, whose relative path begins with "..". With
    // the root at /game/data, /game/data/sounds/ui.json is reported as content/sounds/ui.json.
    auto relative = std::filesystem::relative(file, Content::Root(), ec);
    if (!ec && !relative.empty() && *relative.begin() != "..") name = "content/" + relative.generic_string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        into.errors.push_back(name + ": cannot be read (missing file?)");
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    ParseText(text.str(), name, into);
}

// Looks at the folder itself and not at subfolders. If the listing fails, even partway, the result
// holds just that error and no sounds, because files are loaded only after the listing is
// complete.
SoundContent SoundContentLoader::LoadDirectory(const std::filesystem::path& folder) {
    SoundContent content;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) {
        content.errors.push_back(folder.string() + ": cannot be read as a folder of sound files (" + ec.message() +
                                 ")");
        return content;
    }
    // Directory order is unspecified, and order matters here: the first file to use an id or to
    // set the mixer wins. Sorting gives the same outcome on every machine.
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
    // Files are read in the order the content source lists them, and that order settles conflicts
    // over ids and the mixer.
    for (const std::string& path : Content::AllFiles()) {
        // Searching backwards from position 0 makes this a prefix test: sounds/ui.json matches and
        // old/sounds/ui.json does not. Files in subfolders of sounds pass as well.
        if (path.rfind("sounds/", 0) != 0) continue;
        const std::string name = "content/" + path;
        std::optional<std::string> text = Content::ReadText(path);
        // One unreadable file costs only its own entries; the loop goes on with the others.
        if (!text) {
            content.errors.push_back(name + ": cannot be read (missing file?)");
            continue;
        }
        ParseText(*text, name, content);
    }
    return content;
}

}  // namespace Engine
