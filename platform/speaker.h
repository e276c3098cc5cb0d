// The PC speaker: a square-wave tone at a frequency, or silence.
#pragma once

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

}  // namespace plat
