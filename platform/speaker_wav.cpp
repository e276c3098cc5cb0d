#include "platform/speaker_wav.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace plat {
namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

WavSpeaker::WavSpeaker(const std::string& path) : path_(path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  WriteHeader();
}

WavSpeaker::~WavSpeaker() {
  if (file_) std::fclose(file_);
}

// 16-bit mono PCM; RIFF and data sizes follow the samples written so far.
void WavSpeaker::WriteHeader() {
  std::vector<uint8_t> h;
  uint32_t dataBytes = samples_ * 2;
  PutTag(h, "RIFF");
  Put32(h, 36 + dataBytes);
  PutTag(h, "WAVE");
  PutTag(h, "fmt ");
  Put32(h, 16);
  Put16(h, 1);  // PCM
  Put16(h, 1);  // mono
  Put32(h, kRate);
  Put32(h, kRate * 2);
  Put16(h, 2);
  Put16(h, 16);
  PutTag(h, "data");
  Put32(h, dataBytes);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h.data(), 1, h.size(), file_);
  std::fseek(file_, 0, SEEK_END);
}

void WavSpeaker::Hold(int ms) {
  if (ms <= 0) return;
  size_t count = static_cast<size_t>(ms) * (kRate / 1000);
  std::vector<uint8_t> out;
  out.reserve(count * 2);
  // The phase runs on across notes of one frequency, as the PC's timer
  // chip kept counting while the speaker gate stayed open.
  // The phase counts in steps of hz / kRate of a period, in whole numbers
  // so that no rounding drifts.
  for (size_t i = 0; i < count; ++i) {
    int16_t v = 0;
    if (hz_ > 0) {
      v = phase_ < kRate / 2 ? kLevel : static_cast<int16_t>(-kLevel);
      phase_ += hz_;
      if (phase_ >= kRate) phase_ %= kRate;
    }
    Put16(out, static_cast<uint16_t>(v));
  }
  if (hz_ == 0) phase_ = 0;
  if (std::fwrite(out.data(), 1, out.size(), file_) != out.size())
    throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
  samples_ += static_cast<uint32_t>(count);
  WriteHeader();
  std::fflush(file_);
}

}  // namespace plat
