#include "kit/fossil.h"

#include "kit/charset.h"
#include "kit/local_text.h"
#include "kit/session.h"
#include "platform/devices.h"
#include "platform/line_open.h"
#include "platform/line_signals.h"

namespace {

std::unique_ptr<plat::Line> line;
std::string openError;
CallerEncoder encoder;
CallerDecoder decoder;
// CP437 bytes decoded from the caller's UTF-8 and not yet read.
std::string decoded;
size_t decodedPos = 0;
// The loss of carrier has been reported as a waiting character once.
bool lossAnnounced = false;
// What keeps state for the call above the line (FossilOnNewLine).
void (*forgetAbove)() = nullptr;

// Pulls what the line holds through the UTF-8 decoder.
void Decode() {
  uint8_t b;
  while (decodedPos >= decoded.size() && line && line->Read(&b, 1) == 1) {
    if (decodedPos >= decoded.size()) decoded.clear(), decodedPos = 0;
    decoder.Feed(b, decoded);
  }
}

void Send(std::string_view text) {
  if (!line || text.empty()) return;
  if (!Session.Utf8Caller) {
    line->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return;
  }
  std::string out;
  encoder.SetGlyphControls(Session.VtCaller);
  encoder.Encode(text, out);
  line->Write(reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

void ResetTranslation() {
  if (forgetAbove) forgetAbove();
  encoder = CallerEncoder{};
  decoder = CallerDecoder{};
  decoded.clear();
  decodedPos = 0;
  lossAnnounced = false;
}

}  // namespace

bool DoorCarrierOk() { return Session.LocalMode || FossilCarrier(); }
bool DoorCarrierGone() { return !Session.LocalMode && !FossilCarrier(); }

void FossilOnNewLine(void (*forget)()) { forgetAbove = forget; }

int FossilPort() { return Session.ComPort - 1; }

plat::Line* FossilLine() { return line.get(); }
void FossilUseLine(std::unique_ptr<plat::Line> l) {
  line = std::move(l);
  ResetTranslation();
}
int FossilPollFd() { return line ? line->PollFd() : -1; }

void FossilSendChar(uint8_t ch) {
  char c = static_cast<char>(ch);
  Send(std::string_view(&c, 1));
}

void FossilSendString(std::string_view text) { Send(text); }

bool FossilReadChar(uint8_t& ch) {
  ch = 0;
  if (!line) return false;
  bool got;
  if (!Session.Utf8Caller) {
    got = line->Read(&ch, 1) == 1;
  } else {
    Decode();
    got = decodedPos < decoded.size();
    if (got) ch = static_cast<uint8_t>(decoded[decodedPos++]);
  }
  // The loss stays announced until a read has met it: a picture loop that
  // polls inside an escape sequence and does not read must see it again.
  if (!got && !line->Carrier()) lossAnnounced = true;
  return got;
}

bool FossilCharWaiting() {
  if (!line) return false;
  // A modem that loses the carrier sends its NO CARRIER result: something
  // arrives once, so a loop that only polls for keys (a picture being sent)
  // goes to read it and meets the carrier check there.
  if (!lossAnnounced && !line->Carrier()) return true;
  if (!Session.Utf8Caller) return line->DataWaiting();
  if (decodedPos < decoded.size()) return true;
  // Only a complete character counts as waiting.
  if (line->DataWaiting()) Decode();
  return decodedPos < decoded.size();
}

bool FossilCarrier() { return line && line->Carrier(); }

void FossilFlush() {
  if (line) line->Flush();
}

bool FossilHoldOutput(int ms) { return line && line->HoldOutput(ms); }

size_t FossilTransmitBuffer() { return line ? line->TransmitBuffer() : plat::Line::kTransmitBuffer; }

uint8_t FossilRateCode(int32_t rate) {
  switch (rate) {
    case 300: return 0x43;
    case 600: return 0x63;
    case 1200: return 0x83;
    case 2400: return 0xA3;
    case 4800: return 0xC3;
    case 9600: return 0xE3;
    case 19200: return 0x03;
    case 38400: return 0x23;
    default: return 0x03;
  }
}

void FossilSetBaud(int32_t rate) {
  if (line) line->SetLineParameters(FossilRateCode(rate));
}

const std::string& FossilError() { return openError; }

bool FossilInit() {
  plat::InstallLineSignals();
  openError.clear();
  if (line) {
    // Suspended around a child, or put in place by a DOOR32.SYS reader or
    // a test: the connection is the same one.
    line->Resume();
    return true;
  }
  plat::LineSpec device;
  if (!plat::ParseComDevice(Session.ComDevice, device, openError)) return false;
  // The notice comes once the door listens, so that a caller who calls on
  // reading it is answered; the wait for the caller blocks, and the sysop
  // sees the summary and this notice meanwhile.
  line = plat::OpenLine(device, openError, [&device](int port) {
    DoorLocalWriteLn("Waiting for a telnet caller on " + device.host + ":" + std::to_string(port) + " ...");
    plat::Present(true);
  });
  ResetTranslation();
  return line != nullptr;
}

void FossilDeinit() {
  if (line) line->Close();
  line.reset();
  ResetTranslation();
}
