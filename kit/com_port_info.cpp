#include "kit/com_port_info.h"

#include "kit/local_text.h"
#include "kit/session.h"
#include "kit/text_util.h"

void DoorWriteCallerLines() {
  const DoorSession& s = Session;
  DoorLocalWriteLn("    Baud rate: " + IntToText(s.CallerBaud));
  DoorLocalWriteLn(std::string("        Local: ") + (s.LocalMode ? "TRUE" : "FALSE"));
  DoorLocalWriteLn("     Graphics: " + IntToText(s.Graphics));
  DoorLocalWriteLn("    Time left: " + IntToText(s.TimeLeft));
  DoorLocalWriteLn("     Com Port: " + IntToText(s.ComPort));
  DoorLocalWriteLn("         User: " + s.UserFirstName + " " + s.UserLastName);
  DoorLocalWriteLn(" Access level: " + IntToText(s.AccessLevel));
}

void DoorShowComPortInfo() {
  DoorLocalWriteLn("");
  DoorLocalWriteLn("Com port information");
  DoorWriteCallerLines();
  DoorLocalWriteLn("");
}
