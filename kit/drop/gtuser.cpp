#include "kit/drop/gtuser.h"

#include "kit/drop/reader.h"
#include "kit/session.h"
#include "kit/text_util.h"

DropCaller GtUserCaller(const std::vector<std::string>& lines) {
  const std::string& line = lines[0];
  DropCaller c;
  size_t pos = 0;
  DoorField level = DoorNextField(line, pos);
  c.access = level.text.empty() ? 0 : static_cast<uint8_t>(level.text[0]);
  c.firstName = Bounded(DoorNextField(line, pos).text, kNameBound);
  c.lastName = Bounded(DoorNextField(line, pos).text, kNameBound);
  // The place: "AUSTIN,TX" is one step however many commas it has.
  for (;;) {
    DoorField place = DoorNextField(line, pos);
    if (place.end != ',') break;
  }
  // The whole rate: 38400 and above are ordinary and must not wrap.
  c.rate = DropNumber(DoorNextField(line, pos).text);
  if (*c.rate == 0) c.line.local = true;
  DoorNextField(line, pos);
  if (UpperText(DoorNextField(line, pos).text) == "ANSI") c.graphics = 3;
  return c;
}
