#include "platform/line_telnet.h"

namespace plat {

TelnetLine::TelnetLine(Setup setup) : FdLine(setup) {
  std::string offer = parser_.Start();
  QueueRaw(offer.data(), offer.size());
  Push(false);
}

void TelnetLine::Received(const uint8_t* data, size_t n) {
  std::string bytes, answers;
  parser_.Feed(data, n, bytes, answers);
  Deliver(bytes);
  QueueRaw(answers.data(), answers.size());
}

void TelnetLine::Queue(const uint8_t* data, size_t n) {
  std::string wire;
  TelnetParser::Escape(data, n, wire);
  QueueRaw(wire.data(), wire.size());
}

}  // namespace plat
