// A speaker that records into a WAV file: the square-wave tones and the
// silences of every tune with their held durations, so a tune can be heard
// or measured afterwards. Time outside tunes is not recorded.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/speaker.h"

namespace plat {

class WavSpeaker : public Speaker {
 public:
  static constexpr int kRate = 48000;  // a whole number of samples per ms
  static constexpr int16_t kLevel = 8000;

  // Creates (truncates) the file; throws std::runtime_error on failure.
  explicit WavSpeaker(const std::string& path);
  ~WavSpeaker() override;

  void Sound(int hz) override { hz_ = hz; }
  void NoSound() override { hz_ = 0; }
  // Appends ms milliseconds of the current tone or silence and brings the
  // header's sizes up to date, so the file is whole at any moment.
  void Hold(int ms) override;

 private:
  void WriteHeader();

  std::string path_;
  std::FILE* file_ = nullptr;
  int hz_ = 0;
  int64_t phase_ = 0;  // position in the current period, 0..kRate
  uint32_t samples_ = 0;
};

}  // namespace plat
