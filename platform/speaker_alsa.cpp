#include "platform/speaker_alsa.h"

#include <stdexcept>

#if LUMA_HAVE_ALSA
#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace plat {

#if LUMA_HAVE_ALSA
namespace {

constexpr unsigned kRate = 48000;
constexpr unsigned kLatencyUs = 30000;      // what the device buffers ahead
constexpr int kPeriodFrames = kRate / 200;  // 5 ms per write
constexpr int16_t kLevel = 6000;
// After this much silence the device is stopped until the next tone.
constexpr int kIdleFrames = kRate / 4;

class AlsaSpeaker : public Speaker {
 public:
  explicit AlsaSpeaker(const std::string& device) {
    int err = snd_pcm_open(&pcm_, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) throw std::runtime_error("cannot open ALSA device " + device + ": " + snd_strerror(err));
    err = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                             kLatencyUs);
    if (err < 0) {
      snd_pcm_close(pcm_);
      throw std::runtime_error("cannot set up ALSA device " + device + ": " + snd_strerror(err));
    }
    thread_ = std::thread([this] { Run(); });
  }

  ~AlsaSpeaker() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }

  void Sound(int hz) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);  // no wake-up lost
      hz_.store(hz);
    }
    wake_.notify_one();
  }
  void NoSound() override { hz_.store(0); }

 private:
  void Run() {
    std::vector<int16_t> buf(kPeriodFrames);
    double phase = 0;
    int silentFrames = kIdleFrames;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (silentFrames >= kIdleFrames && hz_.load() == 0 && !stop_) {
          snd_pcm_drop(pcm_);
          wake_.wait(lock, [this] { return stop_ || hz_.load() != 0; });
          snd_pcm_prepare(pcm_);
        }
        if (stop_) return;
      }
      int hz = hz_.load();
      double step = static_cast<double>(hz) / kRate;
      for (int16_t& s : buf) {
        if (hz > 0) {
          s = phase < 0.5 ? kLevel : static_cast<int16_t>(-kLevel);
          phase += step;
          if (phase >= 1) phase -= 1;
        } else {
          s = 0;
        }
      }
      silentFrames = hz > 0 ? 0 : silentFrames + kPeriodFrames;
      snd_pcm_sframes_t n = snd_pcm_writei(pcm_, buf.data(), buf.size());
      if (n < 0) snd_pcm_recover(pcm_, static_cast<int>(n), 1);
    }
  }

  snd_pcm_t* pcm_ = nullptr;
  std::atomic<int> hz_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Speaker> OpenAlsaSpeaker(const std::string& device) {
  return std::make_unique<AlsaSpeaker>(device);
}
#else
std::unique_ptr<Speaker> OpenAlsaSpeaker(const std::string&) {
  throw std::runtime_error("this program was built without ALSA");
}
#endif

}  // namespace plat
