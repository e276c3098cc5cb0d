#include "kit/drop/gtuser.h"

#include "kit/drop/reader.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/files/exit_chain.h"

void DoorReadGtUser() {
  auto lines = ReadDropLines("GtUser.bbs", 1);
  if (!lines) {
    DoorLocalWriteLn("\a\aError in opening \"GtUser.bbs\"");
    plat::Halt(0);
  }
  const std::string& line = (*lines)[0];
  DoorSession& s = Session;
  size_t pos = 0;
  DoorField level = DoorNextField(line, pos);
  s.AccessLevel = level.text.empty() ? 0 : static_cast<uint8_t>(level.text[0]);
  s.UserFirstName = Bounded(DoorNextField(line, pos).text, kNameBound);
  s.UserLastName = Bounded(DoorNextField(line, pos).text, kNameBound);
  // The place: "AUSTIN,TX" is one step however many commas it has.
  for (;;) {
    DoorField place = DoorNextField(line, pos);
    if (place.end != ',') break;
  }
  // The whole rate: 38400 and above are ordinary and must not wrap.
  s.CallerBaud = DropNumber(DoorNextField(line, pos).text);
  if (s.CallerBaud == 0) s.LocalMode = true;
  DoorNextField(line, pos);
  if (UpperText(DoorNextField(line, pos).text) == "ANSI") s.Graphics = 3;
}
