// A caller's line that carries the raw telnet protocol (an inherited telnet
// socket, or a caller taken by listen:). The door's offer and its questions
// go out when the line opens; no telnet byte ever reaches the door as a key.
#pragma once
#include "platform/line_fd.h"
#include "platform/telnet_parser.h"

namespace plat {

class TelnetLine : public FdLine {
 public:
  // Sends the door's option offer at once.
  explicit TelnetLine(Setup setup);
  const TelnetParser& parser() const { return parser_; }
  const TelnetClientInfo* Client() override { return &parser_.Client(); }

 protected:
  void Received(const uint8_t* data, size_t n) override;
  void Queue(const uint8_t* data, size_t n) override;

 private:
  TelnetParser parser_;
};

}  // namespace plat
