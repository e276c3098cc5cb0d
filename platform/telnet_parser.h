// The telnet protocol on a caller's line: separates the caller's bytes from
// commands and option negotiation, and answers the negotiation so that a
// telnet client goes to character mode with its local echo off (the door
// echoes). Resumes on the next byte, so a command may be split across reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

namespace telnet {
constexpr uint8_t kSe = 240, kSb = 250, kWill = 251, kWont = 252, kDo = 253, kDont = 254, kIac = 255;
constexpr uint8_t kOptEcho = 1, kOptSga = 3;
}  // namespace telnet

class TelnetParser {
 public:
  // The door's opening offer (IAC WILL ECHO, IAC WILL SGA); the options are
  // then awaiting the client's answer.
  std::string Start();

  // Takes n bytes from the wire. The caller's bytes are appended to data,
  // answers to the client's negotiation to answers (send them at once).
  // CR NUL and CR LF give one CR; IAC IAC gives one 255; commands and
  // subnegotiations give nothing.
  void Feed(const uint8_t* in, size_t n, std::string& data, std::string& answers);

  // Appends bytes for the wire: a 255 is sent as IAC IAC.
  static void Escape(const uint8_t* in, size_t n, std::string& out);

  // The door's side of an option is in effect (ECHO and SGA only).
  bool Enabled(uint8_t option) const;

 private:
  enum class State { kData, kCr, kIac, kOption, kSub, kSubIac };
  // One option the door offers: in effect, or offered and not yet answered.
  struct Offer {
    bool on = false;
    bool asked = false;
  };
  Offer* OfferFor(uint8_t option);
  // DO / DONT / WILL / WONT from the client.
  void Negotiate(uint8_t verb, uint8_t option, std::string& answers);

  State state_ = State::kData;
  uint8_t verb_ = 0;
  Offer echo_, sga_;
};

}  // namespace plat
