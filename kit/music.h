// ANSI music: tunes in the music-macro language, played on the speaker.
// Octave, length, tempo and articulation carry over from tune to tune.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// Note letter A..G to semitone above C.
inline constexpr std::array<int, 7> NoteSemitones = {9, 11, 0, 2, 4, 5, 7};

// Entry 12 * octave + semitone + 1 is a note's frequency in hertz; entry 0
// is a rest.
extern const std::array<uint16_t, 85> NoteFrequencies;

struct MusicState {
  int Octave = 4;              // 0..6
  double Length = 1.0 / 4;     // L: a fraction of a whole note
  double Quarter = 500;        // Q: a quarter note in milliseconds
  double Articulation = 7.0 / 8;  // A: the sounding part of a note
};

// Plays tune (the text between ESC "[" and Ctrl-N) on plat::TheSpeaker(),
// waiting on plat::Dev().clock; returns when it has ended, speaker off.
// What the kit cannot play is passed over and the tune goes on: a tempo of
// 0 keeps the tempo, a note length of 0 keeps L, and a note outside the
// frequency table keeps its time but sounds no tone.
void MusicPlay(std::string_view tune);

// Octave 4, A 7/8, L 1/4, Q 500.
void MusicReset();

// The music state now (for tests and the status of a tune in progress).
const MusicState& CurrentMusic();
