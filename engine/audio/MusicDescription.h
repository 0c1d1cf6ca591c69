#pragma once
#include <string>
#include <vector>

#include "engine/audio/SoundDescription.h"

namespace Engine {

// What a music track plays on each hit of its pattern.
enum class MusicRole {
    Chord,  // every note of the bar's chord
    Arp,    // the chord's notes one per hit
    Bass,   // the chord's lowest note
    Hit     // the instrument's own sound (drums)
};

enum class ArpOrder { Up, Down, UpDown };
EnumNames<MusicRole> FieldEnumNames(MusicRole);
EnumNames<ArpOrder> FieldEnumNames(ArpOrder);

struct MusicTrack {
    std::string name;
    MusicRole role = MusicRole::Chord;
    // One character per step, repeated over the loop: 'x' a hit, 'o' a soft hit,
    // '.' a rest.
    std::string pattern = "x";
    // Steps each note is held; 0 = until the next hit of the pattern.
    float length = 0.0f;
    int octave = 0;  // added to the chord's notes
    ArpOrder order = ArpOrder::Up;
    // '1' or '0' per bar, repeated: which bars the track plays in; empty = all.
    std::string barMask;
    // The sound of one note. Pitched roles take the note's frequency; Hit uses
    // the instrument's own frequency and duration.
    SoundLayer instrument;

    static const Fields<MusicTrack>& AuthoredFields();
};

// A note of the intro, before the loop point. Its note is played as written
// (the track's octave does not apply).
struct MusicNote {
    float beat = 0.0f;
    int note = 60;        // MIDI note number
    float length = 1.0f;  // beats
    float velocity = 1.0f;

    static const Fields<MusicNote>& AuthoredFields();
};

// A music loop as authored in content/sounds. The clip is the intro followed by
// the loop; a looping source returns to `loopStart` when it reaches the end.
struct MusicDescription {
    std::string id;
    std::string category = "Music";
    std::string group = "Music";
    float volume = 0.8f;
    float tempo = 110.0f;  // beats per minute
    int beatsPerBar = 4;
    int stepsPerBeat = 4;
    int bars = 8;
    float loopStart = 0.0f;                // seconds: the length of the intro
    std::vector<std::vector<int>> chords;  // MIDI notes per bar, repeated
    std::vector<MusicTrack> tracks;
    std::string introTrack;  // whose instrument plays the intro notes
    std::vector<MusicNote> intro;

    static const Fields<MusicDescription>& AuthoredFields();
};

}  // namespace Engine
