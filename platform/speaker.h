// The PC speaker: a square-wave tone at a frequency, or silence.
#pragma once

namespace plat {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Sound(int hz) = 0;  // tone on (CRT Sound)
  virtual void NoSound() = 0;      // tone off (CRT NoSound)
};

class NoSpeaker : public Speaker {
 public:
  void Sound(int) override {}
  void NoSound() override {}
};

// The speaker chosen by LANTHORN_SPEAKER.
Speaker& TheSpeaker();
void SetSpeaker(Speaker* speaker);

}  // namespace plat
