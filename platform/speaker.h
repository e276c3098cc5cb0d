// The PC speaker: a square-wave tone at a frequency, or silence.
#pragma once
#include <memory>
#include <string_view>

namespace plat {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Sound(int hz) = 0;  // tone on (CRT Sound)
  virtual void NoSound() = 0;      // tone off (CRT NoSound)
  // The tone (or silence) now on is kept for the next ms milliseconds; the
  // caller waits them out on the clock right after. Backends that record
  // samples (the WAV file) write them here, so a tune's timing in the file
  // is exact; backends driven by real time ignore it.
  virtual void Hold(int ms) {}
};

class NoSpeaker : public Speaker {
 public:
  void Sound(int) override {}
  void NoSound() override {}
};

// A speaker from a LANTHORN_SPEAKER setting: "none" (or empty), "pcspkr"
// (the kernel's PC-speaker input device; "pcspkr:/dev/input/eventN" names
// the device), "alsa" (PCM through the default ALSA device, when built with
// ALSA) or "wav:FILE" (a WAV file of the tones and silences as played).
// Throws std::runtime_error naming the setting and the reason when the
// backend cannot be opened.
std::unique_ptr<Speaker> OpenSpeaker(std::string_view setting);

// The speaker put in place by SetSpeaker, else the one LANTHORN_SPEAKER
// chose (opened on first use; unset means "none"; a setting that cannot be
// opened is reported once on standard error and gives no sound).
Speaker& TheSpeaker();
void SetSpeaker(Speaker* speaker);

}  // namespace plat
