// Chooses the speaker from its LANTHORN_SPEAKER setting, as line_open
// chooses the caller's line from COMDEVICE: the one place that knows every
// backend (speaker_pcspkr, speaker_alsa, speaker_wav).
#pragma once
#include <memory>
#include <string_view>

#include "platform/speaker.h"

namespace plat {

// A speaker from a LANTHORN_SPEAKER setting: "none" (or empty), "pcspkr"
// (the kernel's PC-speaker input device; "pcspkr:/dev/input/eventN" names
// the device), "alsa" (PCM through the default ALSA device, when built with
// ALSA) or "wav:FILE" (a WAV file of the tones and silences as played).
// Throws std::runtime_error naming the setting and the reason when the
// backend cannot be opened.
std::unique_ptr<Speaker> OpenSpeaker(std::string_view setting);

// The speaker put in place by SetSpeaker, else the one LANTHORN_SPEAKER
// chose (opened on first use; unset means "none"; a setting that cannot be
// opened is reported once on standard error and gives no sound).
Speaker& TheSpeaker();
void SetSpeaker(Speaker* speaker);

}  // namespace plat
