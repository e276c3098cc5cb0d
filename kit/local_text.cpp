#include "kit/local_text.h"

#include "kit/local_screen.h"
#include "platform/devices.h"

void DoorLocalWrite(std::string_view text) {
  LocalScreen().Write(text);
  plat::Present();
}

void DoorLocalWriteLn(std::string_view text) {
  LocalScreen().Write(text);
  LocalScreen().Write("\r\n");
  plat::Present();
}
