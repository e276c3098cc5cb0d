#include "platform/speaker_open.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/speaker_alsa.h"
#include "platform/speaker_pcspkr.h"
#include "platform/speaker_wav.h"

namespace plat {
namespace {

NoSpeaker none;
Speaker* current = nullptr;

Speaker& FromEnvironment() {
  static std::unique_ptr<Speaker> chosen = [] {
    const char* setting = std::getenv("LANTHORN_SPEAKER");
    try {
      return OpenSpeaker(setting ? setting : "");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s; no sound\n", e.what());
      return std::unique_ptr<Speaker>(std::make_unique<NoSpeaker>());
    }
  }();
  return *chosen;
}

}  // namespace

std::unique_ptr<Speaker> OpenSpeaker(std::string_view setting) {
  std::string s(setting);
  try {
    if (s.empty() || s == "none") return std::make_unique<NoSpeaker>();
    if (s == "pcspkr") return std::make_unique<PcSpeaker>("");
    if (s.starts_with("pcspkr:")) return std::make_unique<PcSpeaker>(s.substr(7));
    if (s == "alsa") return OpenAlsaSpeaker("default");
    if (s.starts_with("alsa:")) return OpenAlsaSpeaker(s.substr(5));
    if (s.starts_with("wav:") && s.size() > 4) return std::make_unique<WavSpeaker>(s.substr(4));
  } catch (const std::exception& e) {
    throw std::runtime_error("LANTHORN_SPEAKER=" + s + ": " + e.what());
  }
  throw std::runtime_error("LANTHORN_SPEAKER=" + s +
                           ": unknown speaker (none, pcspkr[:DEVICE], alsa[:DEVICE] or wav:FILE)");
}

Speaker& TheSpeaker() { return current ? *current : FromEnvironment(); }
void SetSpeaker(Speaker* speaker) { current = speaker; }

}  // namespace plat
