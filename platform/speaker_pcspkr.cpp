#include "platform/speaker_pcspkr.h"

#include <fcntl.h>
#include <glob.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace plat {
namespace {

std::vector<std::string> Glob(const char* pattern) {
  std::vector<std::string> names;
  glob_t g{};
  if (glob(pattern, 0, nullptr, &g) == 0)
    for (size_t i = 0; i < g.gl_pathc; ++i) names.emplace_back(g.gl_pathv[i]);
  globfree(&g);
  return names;
}

bool OffersTone(int fd) {
  unsigned long bits = 0;
  if (ioctl(fd, EVIOCGBIT(EV_SND, sizeof bits), &bits) < 0) return false;
  return bits & (1ul << SND_TONE);
}

}  // namespace

PcSpeaker::PcSpeaker(const std::string& device) {
  if (!device.empty()) {
    fd_ = open(device.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + device + ": " + std::strerror(errno));
    device_ = device;
    return;
  }
  std::string firstError;
  std::vector<std::string> candidates = Glob("/dev/input/by-path/*pcspkr*");
  for (auto& n : Glob("/dev/input/event*")) candidates.push_back(n);
  for (const std::string& name : candidates) {
    int fd = open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
      if (firstError.empty()) firstError = name + ": " + std::strerror(errno);
      continue;
    }
    if (OffersTone(fd)) {
      fd_ = fd;
      device_ = name;
      return;
    }
    close(fd);
  }
  throw std::runtime_error("no PC speaker input device" +
                           (firstError.empty() ? std::string(" (is the pcspkr module loaded?)")
                                               : " that can be opened (" + firstError + ")"));
}

PcSpeaker::~PcSpeaker() {
  if (fd_ >= 0) {
    Tone(0);
    close(fd_);
  }
}

// A lost write leaves a tone on or off for one note; nothing to recover.
void PcSpeaker::Tone(int hz) {
  input_event ev{};
  ev.type = EV_SND;
  ev.code = SND_TONE;
  ev.value = hz;
  (void)!write(fd_, &ev, sizeof ev);
}

}  // namespace plat
