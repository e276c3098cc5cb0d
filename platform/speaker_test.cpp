#include "platform/speaker_open.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/speaker_pcspkr.h"
#include "platform/speaker_wav.h"

namespace {

using plat::OpenSpeaker;

std::filesystem::path TempName(const std::string& tag) {
  return std::filesystem::temp_directory_path() /
         ("luma_speaker_" + std::to_string(::getpid()) + "_" + tag);
}

std::vector<uint8_t> Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string ErrorOf(std::string_view setting) {
  try {
    OpenSpeaker(setting);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(OpenSpeaker, ChoosesTheBackendBySetting) {
  EXPECT_NE(dynamic_cast<plat::NoSpeaker*>(OpenSpeaker("").get()), nullptr);
  EXPECT_NE(dynamic_cast<plat::NoSpeaker*>(OpenSpeaker("none").get()), nullptr);
  auto wav = TempName("choose.wav");
  EXPECT_NE(dynamic_cast<plat::WavSpeaker*>(OpenSpeaker("wav:" + wav.string()).get()), nullptr);
  std::filesystem::remove(wav);
}

TEST(OpenSpeaker, FailuresNameTheSettingAndTheReason) {
  struct Case {
    const char* setting;
    const char* part;
  } cases[] = {
      {"bogus", "LANTHORN_SPEAKER=bogus: unknown speaker"},
      {"wav:", "unknown speaker"},
      {"wav:/nonexistent-dir/x.wav", "cannot create /nonexistent-dir/x.wav: No such file or directory"},
      {"pcspkr:/nonexistent-dir/event0", "cannot open /nonexistent-dir/event0"},
      {"alsa:no-such-alsa-device", "LANTHORN_SPEAKER=alsa:no-such-alsa-device: "},
  };
  for (const auto& c : cases) {
    std::string error = ErrorOf(c.setting);
    EXPECT_NE(error.find(c.part), std::string::npos) << c.setting << " gave: " << error;
  }
}

TEST(TheSpeaker, IsTheOneSetElseTheSettingsOne) {
  plat::NoSpeaker mine;
  plat::SetSpeaker(&mine);
  EXPECT_EQ(&plat::TheSpeaker(), &mine);
  plat::SetSpeaker(nullptr);
  EXPECT_NE(&plat::TheSpeaker(), &mine);
}

// The event device gets one EV_SND/SND_TONE event per change: the
// frequency, 0 for off; held time means nothing to it.
TEST(PcSpeaker, WritesToneEvents) {
  auto dev = TempName("event");
  std::ofstream(dev).close();
  {
    plat::PcSpeaker spk(dev.string());
    spk.Sound(1048);
    spk.Hold(437);
    spk.NoSound();
  }
  std::vector<uint8_t> b = Bytes(dev);
  ASSERT_EQ(b.size(), 3 * sizeof(input_event)) << "on, off, and off again when closed";
  auto at = [&](int i) {
    input_event ev;
    std::memcpy(&ev, b.data() + i * sizeof ev, sizeof ev);
    return ev;
  };
  int expect[] = {1048, 0, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(at(i).type, EV_SND);
    EXPECT_EQ(at(i).code, SND_TONE);
    EXPECT_EQ(at(i).value, expect[i]);
  }
  std::filesystem::remove(dev);
}

TEST(WavSpeaker, FileIsWholeAfterEveryHoldAndKeepsThePhase) {
  auto path = TempName("phase.wav");
  plat::WavSpeaker wav(path.string());
  EXPECT_EQ(Bytes(path).size(), 44u) << "a header with no samples";
  wav.Sound(1000);
  wav.Hold(1);
  wav.Hold(1);
  wav.NoSound();
  wav.Hold(2);
  std::vector<uint8_t> b = Bytes(path);
  const int perMs = plat::WavSpeaker::kRate / 1000;
  ASSERT_EQ(b.size(), 44u + 4 * perMs * 2);
  auto sample = [&](int i) { return static_cast<int16_t>(b[44 + 2 * i] | b[45 + 2 * i] << 8); };
  // 1000 Hz: half a period of +level, half of -level, twice over, with no
  // restart at the second Hold.
  for (int i = 0; i < 2 * perMs; ++i) {
    int16_t expect = (i % perMs) < perMs / 2 ? plat::WavSpeaker::kLevel : -plat::WavSpeaker::kLevel;
    ASSERT_EQ(sample(i), expect) << "sample " << i;
  }
  for (int i = 2 * perMs; i < 4 * perMs; ++i) ASSERT_EQ(sample(i), 0) << "sample " << i;
  uint32_t riff = b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24;
  uint32_t data = b[40] | b[41] << 8 | b[42] << 16 | uint32_t(b[43]) << 24;
  EXPECT_EQ(riff, b.size() - 8);
  EXPECT_EQ(data, b.size() - 44);
  std::filesystem::remove(path);
}

}  // namespace
