// The PC speaker's square wave as PCM on an ALSA device. A generator thread
// plays the tone that is on, the way the PC's timer chip sounded on its own
// while the program waited: Sound and NoSound only change the frequency and
// never block the door's thread.
#pragma once
#include <memory>
#include <string>

#include "platform/speaker.h"

namespace plat {

// Opens the ALSA PCM device (usually "default"); throws std::runtime_error
// with ALSA's reason, or when the program was built without ALSA.
std::unique_ptr<Speaker> OpenAlsaSpeaker(const std::string& device);

}  // namespace plat
