// The PC speaker through the kernel's input device (the pcspkr driver's
// event device, written with EV_SND / SND_TONE events).
#pragma once
#include <string>

#include "platform/speaker.h"

namespace plat {

class PcSpeaker : public Speaker {
 public:
  // Opens device for writing, or, when device is empty, the first of
  // /dev/input/by-path/*pcspkr* and then any /dev/input/event* that offers
  // SND_TONE. Throws std::runtime_error naming what failed.
  explicit PcSpeaker(const std::string& device);
  ~PcSpeaker() override;

  void Sound(int hz) override { Tone(hz); }
  void NoSound() override { Tone(0); }
  const std::string& Device() const { return device_; }

 private:
  void Tone(int hz);

  std::string device_;
  int fd_ = -1;
};

}  // namespace plat
