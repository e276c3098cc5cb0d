#include "kit/music.h"

#include <cctype>

#include "platform/devices.h"
#include "platform/speaker_open.h"

namespace {

constexpr std::array<uint16_t, 85> BuildFrequencies() {
  std::array<uint16_t, 85> f{};
  constexpr uint16_t low[24] = {65,  69,  73,  78,  82,  87,  92,  98,  104, 110, 116, 123,
                                131, 139, 147, 156, 165, 175, 185, 196, 208, 220, 233, 247};
  for (int i = 0; i < 24; ++i) f[i + 1] = low[i];
  for (int i = 25; i < 85; ++i) f[i] = static_cast<uint16_t>(f[i - 12] * 2);
  return f;
}

MusicState music;

// The longest a single note or pause may hold the door. Music plays while
// nothing else runs (no key, no carrier or time check), so a tune of very
// slow tempo or many dots must not freeze the session: a dotted whole note
// at tempo 32, the slowest a tune usually asks for, is 11.25 s.
constexpr double kLongestHoldMs = 15000;

// Guards the cut to whole milliseconds against 399.99999 for 400.
int WholeMs(double ms) {
  if (!(ms > 0)) return 0;
  if (ms > kLongestHoldMs) ms = kLongestHoldMs;
  return static_cast<int>(ms + 1e-9);
}

// A run of digits at pos (none reads as 0); large values stop at 65535.
unsigned ReadNumber(std::string_view t, size_t& pos) {
  unsigned n = 0;
  while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
    n = n * 10 + static_cast<unsigned>(t[pos] - '0');
    if (n > 65535) n = 65535;
    ++pos;
  }
  return n;
}

// D: a note of the given length (a fraction of a whole note) in ms.
double NoteMs(double length) { return length / 0.25 * music.Quarter; }

void Hold(plat::Speaker& spk, int ms) {
  if (ms <= 0) return;
  spk.Hold(ms);
  plat::Dev().clock->Delay(ms);
}

void Silence(int ms) {
  plat::Speaker& spk = plat::TheSpeaker();
  spk.NoSound();
  Hold(spk, ms);
}

// Tone on for sound ms, then off for silence ms. Frequencies of 18 Hz and
// below (and notes outside the table) are silent for their time.
void Note(int entry, int soundMs, int silenceMs) {
  plat::Speaker& spk = plat::TheSpeaker();
  int hz = entry >= 0 && entry < static_cast<int>(NoteFrequencies.size()) ? NoteFrequencies[entry] : 0;
  if (hz > 18) spk.Sound(hz);
  else spk.NoSound();
  Hold(spk, soundMs);
  spk.NoSound();
  Hold(spk, silenceMs);
}

}  // namespace

const std::array<uint16_t, 85> NoteFrequencies = BuildFrequencies();

const MusicState& CurrentMusic() { return music; }

void MusicReset() { music = MusicState{}; }

void MusicPlay(std::string_view tune) {
  // The blank after the tune is what "O" or "M" read when the tune ends
  // right after them.
  auto at = [&](size_t i) -> char { return i < tune.size() ? tune[i] : ' '; };
  size_t pos = 0;
  while (pos < tune.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(tune[pos++])));
    switch (c) {
      case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': {
        int entry = 12 * music.Octave + NoteSemitones[c - 'A'] + 1;
        if (at(pos) == '#' || at(pos) == '+') ++entry, ++pos;
        else if (at(pos) == '-') --entry, ++pos;
        double length = music.Length;
        if (unsigned n = ReadNumber(tune, pos); n > 0) length = 1.0 / n;
        double d = NoteMs(length);
        int sound = WholeMs(music.Articulation * d);
        while (at(pos) == '.' && pos < tune.size()) {
          sound = WholeMs(sound * 1.5);
          ++pos;
        }
        Note(entry, sound, WholeMs((1 - music.Articulation) * d));
        break;
      }
      case 'N': {
        unsigned n = ReadNumber(tune, pos);
        double d = NoteMs(music.Length);
        if (n == 0) Silence(WholeMs(music.Articulation * d));
        else Note(n <= 84 ? static_cast<int>(n) : -1, WholeMs(music.Articulation * d),
                  WholeMs((1 - music.Articulation) * d));
        break;
      }
      case 'O': {
        char o = at(pos++);
        music.Octave = o >= '0' && o <= '6' ? o - '0' : 4;
        break;
      }
      case '<':
        if (music.Octave > 0) --music.Octave;
        break;
      case '>':
        if (music.Octave < 6) ++music.Octave;
        break;
      case 'L':
        if (unsigned n = ReadNumber(tune, pos); n > 0) music.Length = 1.0 / n;
        break;
      case 'T':
        if (unsigned n = ReadNumber(tune, pos); n > 0) music.Quarter = 60.0 / n * 1000;
        break;
      case 'P': {
        unsigned n = ReadNumber(tune, pos);
        if (n < 1) n = 1;
        if (n > 64) n = 64;
        Silence(WholeMs(NoteMs(1.0 / n)));
        break;
      }
      case 'M': {
        switch (at(pos++)) {
          case 'N': music.Articulation = 7.0 / 8; break;
          case 'L': music.Articulation = 1; break;
          case 'S': music.Articulation = 3.0 / 4; break;
          default: break;  // "F", "B": foreground or background, all the same here
        }
        break;
      }
      default:
        break;
    }
  }
  plat::TheSpeaker().NoSound();
}
