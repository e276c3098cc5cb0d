#include "platform/speaker.h"

namespace plat {
namespace {
NoSpeaker none;
Speaker* current = nullptr;
}  // namespace

Speaker& TheSpeaker() { return current ? *current : none; }
void SetSpeaker(Speaker* speaker) { current = speaker; }

}  // namespace plat
