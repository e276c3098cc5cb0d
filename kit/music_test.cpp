#include "kit/music.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/ansi_local.h"
#include "kit/session.h"
#include "platform/speaker_wav.h"
#include "tests/fakes/fakes.h"

namespace {

struct Segment {
  int hz;  // 0: silence
  int ms;
  bool operator==(const Segment&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Segment& s) { return os << s.hz << "Hz/" << s.ms << "ms"; }

// Collects the held tones and silences, joining neighbours of one pitch.
class SegmentSpeaker : public plat::Speaker {
 public:
  void Sound(int hz) override { hz_ = hz; }
  void NoSound() override { hz_ = 0; }
  void Hold(int ms) override {
    if (!segments.empty() && segments.back().hz == hz_) segments.back().ms += ms;
    else segments.push_back({hz_, ms});
  }
  bool On() const { return hz_ != 0; }
  std::vector<Segment> segments;

 private:
  int hz_ = 0;
};

class MusicTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    AnsiReset();
    plat::SetSpeaker(&segments);
  }
  std::vector<Segment> Play(std::string_view tune) {
    segments.segments.clear();
    MusicPlay(tune);
    return segments.segments;
  }
  SegmentSpeaker segments;
};

TEST_F(MusicTest, FrequencyTable) {
  EXPECT_EQ(NoteFrequencies[0], 0);
  EXPECT_EQ(NoteFrequencies[1], 65);
  EXPECT_EQ(NoteFrequencies[12], 123);
  EXPECT_EQ(NoteFrequencies[13], 131);
  EXPECT_EQ(NoteFrequencies[24], 247);
  EXPECT_EQ(NoteFrequencies[25], 262);
  EXPECT_EQ(NoteFrequencies[37], 524);
  EXPECT_EQ(NoteFrequencies[49], 1048);
  EXPECT_EQ(NoteFrequencies[84], 7904);
}

TEST_F(MusicTest, Tunes) {
  const int c4 = 1048, c6 = 4192;
  struct Case {
    const char* tune;
    std::vector<Segment> played;
  } cases[] = {
      {"T120O4C", {{c4, 437}, {0, 62}}},
      {"T120O4C8.", {{c4, 327}, {0, 31}}},
      {"C8..", {{c4, 490}, {0, 31}}},
      // No single note or pause holds the door for more than 15 s, however
      // slow the tempo or many the dots.
      {"T1L1C", {{c4, 15000}, {0, 15000}}},
      {"MLC........................................", {{c4, 15000}}},
      {"T1P1", {{0, 15000}}},
      {"c", {{c4, 437}, {0, 62}}},
      {"MLC", {{c4, 500}}},
      {"MSC", {{c4, 375}, {0, 125}}},
      {"MLMnC", {{c4, 500}}},  // the letter after M keeps its case: "n" is no change
      {"C#", {{NoteFrequencies[50], 437}, {0, 62}}},
      {"C+", {{NoteFrequencies[50], 437}, {0, 62}}},
      {"D-", {{NoteFrequencies[50], 437}, {0, 62}}},
      {"A", {{NoteFrequencies[58], 437}, {0, 62}}},
      {"O2G", {{NoteFrequencies[32], 437}, {0, 62}}},
      {"O6C", {{c6, 437}, {0, 62}}},
      {"O9C", {{c4, 437}, {0, 62}}},
      {"O6>C", {{c6, 437}, {0, 62}}},
      {"O0<C", {{NoteFrequencies[1], 437}, {0, 62}}},
      {"O5<C", {{c4, 437}, {0, 62}}},
      {"L8C", {{c4, 218}, {0, 31}}},
      {"L0C", {{c4, 437}, {0, 62}}},
      {"C2", {{c4, 875}, {0, 125}}},
      {"T60C", {{c4, 875}, {0, 125}}},
      {"T150C", {{c4, 350}, {0, 50}}},
      {"N49", {{c4, 437}, {0, 62}}},
      {"N0", {{0, 437}}},
      {"P4", {{0, 500}}},
      {"P8", {{0, 250}}},
      {"P0", {{0, 2000}}},   // limited to 1
      {"P99", {{0, 31}}},    // limited to 64
      {"CXYZ!C", {{c4, 437}, {0, 62}, {c4, 437}, {0, 62}}},
      // What the kit cannot play is passed over and the tune goes on.
      {"T0C", {{c4, 437}, {0, 62}}},
      {"TC", {{c4, 437}, {0, 62}}},
      {"C0", {{c4, 437}, {0, 62}}},
      {"N85C", {{0, 499}, {c4, 437}, {0, 62}}},
      {"N9999C", {{0, 499}, {c4, 437}, {0, 62}}},
      {"O6B#O4C", {{0, 499}, {c4, 437}, {0, 62}}},
      {"O0C-C", {{0, 499}, {NoteFrequencies[1], 437}, {0, 62}}},  // entry 0 is a rest
  };
  for (const auto& c : cases) {
    MusicReset();
    int64_t before = clock.MonotonicMs();
    std::vector<Segment> played = Play(c.tune);
    EXPECT_EQ(played, c.played) << c.tune;
    int total = 0;
    for (const Segment& s : played) total += s.ms;
    EXPECT_EQ(clock.MonotonicMs() - before, total) << c.tune << ": the door waits out what it plays";
    EXPECT_FALSE(segments.On()) << c.tune << ": speaker off at the end";
  }
}

TEST_F(MusicTest, StateCarriesIntoTheNextTune) {
  Play("T60L8O2MS");
  EXPECT_EQ(CurrentMusic().Octave, 2);
  EXPECT_EQ(Play("C"), (std::vector<Segment>{{NoteFrequencies[25], 375}, {0, 125}}));
  MusicReset();
  EXPECT_EQ(CurrentMusic().Octave, 4);
  EXPECT_EQ(CurrentMusic().Quarter, 500);
  EXPECT_EQ(CurrentMusic().Length, 0.25);
  EXPECT_EQ(CurrentMusic().Articulation, 0.875);
}

TEST_F(MusicTest, OctaveLetterAtTheEndReadsTheBlank) {
  Play("O2");
  EXPECT_EQ(CurrentMusic().Octave, 2);
  Play("O");
  EXPECT_EQ(CurrentMusic().Octave, 4);
}

// A WAV file as the tests read it back: 16-bit mono samples.
struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

Wav ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  auto u32 = [&](size_t o) { return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24; };
  auto u16 = [&](size_t o) { return uint16_t(b[o] | b[o + 1] << 8); };
  Wav w;
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return w;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1);
  w.channels = u16(22);
  w.rate = static_cast<int>(u32(24));
  w.bits = u16(34);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  uint32_t bytes = u32(40);
  EXPECT_EQ(bytes, b.size() - 44);
  for (size_t o = 44; o + 1 < b.size(); o += 2) w.samples.push_back(static_cast<int16_t>(u16(o)));
  return w;
}

struct SoundRun {
  bool tone;
  double ms;
  double hz;  // from the sign changes of a tone
};

// Splits the samples into runs of tone (non-zero) and silence (zero).
std::vector<SoundRun> Runs(const Wav& w) {
  std::vector<SoundRun> runs;
  size_t i = 0;
  while (i < w.samples.size()) {
    bool tone = w.samples[i] != 0;
    size_t j = i, changes = 0;
    while (j < w.samples.size() && (w.samples[j] != 0) == tone) {
      if (j > i && (w.samples[j] < 0) != (w.samples[j - 1] < 0)) ++changes;
      ++j;
    }
    double ms = (j - i) * 1000.0 / w.rate;
    runs.push_back({tone, ms, tone ? changes / 2.0 / (ms / 1000) : 0});
    i = j;
  }
  return runs;
}

class MusicWavTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    AnsiReset();
    path_ = std::filesystem::temp_directory_path() /
            ("luma_music_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav");
  }
  void TearDown() override {
    plat::SetSpeaker(nullptr);
    std::filesystem::remove(path_);
    KitTest::TearDown();
  }
  // Plays bytes through the local interpreter into a WAV file; returns its runs.
  std::vector<SoundRun> PlayIntoWav(std::string_view bytes) {
    {
      std::unique_ptr<plat::Speaker> wav = plat::OpenSpeaker("wav:" + path_.string());
      plat::SetSpeaker(wav.get());
      for (unsigned char c : bytes) AnsiLocalChar(c);
      plat::SetSpeaker(nullptr);
    }
    Wav w = ReadWav(path_.string());
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_GT(w.rate, 0);
    return w.rate > 0 ? Runs(w) : std::vector<SoundRun>{};
  }
  std::filesystem::path path_;
};

TEST_F(MusicWavTest, QuarterNoteAtTempo120) {
  std::vector<SoundRun> runs = PlayIntoWav("\x1b[MFT120O4C\x0e");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].tone);
  EXPECT_NEAR(runs[0].ms, 437, 0.05);
  EXPECT_NEAR(runs[0].hz, 1048, 3);
  EXPECT_FALSE(runs[1].tone);
  EXPECT_NEAR(runs[1].ms, 62, 0.05);
}

TEST_F(MusicWavTest, DottedEighth) {
  std::vector<SoundRun> runs = PlayIntoWav("\x1b[MFT120O4C8.\x0e");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].tone);
  EXPECT_NEAR(runs[0].ms, 327, 0.05);
  EXPECT_NEAR(runs[0].hz, 1048, 3);
  EXPECT_NEAR(runs[1].ms, 31, 0.05);
}

TEST_F(MusicWavTest, TwoNotesAndARest) {
  std::vector<SoundRun> runs = PlayIntoWav("\x1b[MFT120O4L8EP8G\x0e");
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_NEAR(runs[0].hz, NoteFrequencies[53], 5);
  EXPECT_NEAR(runs[0].ms, 218, 0.05);
  EXPECT_NEAR(runs[1].ms, 31 + 250, 0.05);
  EXPECT_NEAR(runs[2].hz, NoteFrequencies[56], 5);
  EXPECT_NEAR(runs[2].ms, 218, 0.05);
  EXPECT_NEAR(runs[3].ms, 31, 0.05);
}

TEST_F(MusicWavTest, QuietPlaysNothing) {
  Session.Quiet = true;
  std::vector<SoundRun> runs = PlayIntoWav("\x1b[MFT120O4C\x0e");
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(Row(1), "");
}

}  // namespace
