#include "platform/line_telnet.h"

namespace plat {

TelnetLine::TelnetLine(Setup setup) : FdLine(setup) {
  // A connection handed over by a BBS has been negotiated on already.
  std::string offer = parser_.Start(!setup.owned);
  QueueRaw(offer.data(), offer.size());
  Push(false);
}

void TelnetLine::Received(const uint8_t* data, size_t n) {
  std::string bytes, answers;
  parser_.Feed(data, n, bytes, answers);
  Deliver(bytes);
  QueueRaw(answers.data(), answers.size());
}

// Escaped straight into what waits to be sent: every byte of a picture
// passes here.
void TelnetLine::Queue(const uint8_t* data, size_t n) { TelnetParser::Escape(data, n, Outgoing()); }

}  // namespace plat
