#include "kit/fossil.h"

#include "kit/session.h"

namespace {
std::unique_ptr<plat::Line> line;
}

int FossilPort() { return Session.ComPort - 1; }

plat::Line* FossilLine() { return line.get(); }
void FossilUseLine(std::unique_ptr<plat::Line> l) { line = std::move(l); }
int FossilPollFd() { return line ? line->PollFd() : -1; }

void FossilSendChar(uint8_t ch) {
  if (line) line->Write(&ch, 1);
}

void FossilSendString(std::string_view text) {
  if (line) line->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool FossilReadChar(uint8_t& ch) {
  ch = 0;
  return line && line->Read(&ch, 1) == 1;
}

bool FossilCharWaiting() { return line && line->DataWaiting(); }
bool FossilCarrier() { return line && line->Carrier(); }
void FossilFlush() {
  if (line) line->Flush();
}

void FossilOpen() {
  // Filled in by the line backends.
}

void FossilClose() {
  if (line) line->Close();
  line.reset();
}

void FossilSuspend() {
  if (line) line->Suspend();
}

void FossilResume() {
  if (line) line->Resume();
}
