// The telnet protocol on a caller's line: separates the caller's bytes from
// commands and option negotiation, and answers the negotiation so that a
// telnet client goes to character mode with its local echo off (the door
// echoes). It asks the client for its terminal type (TERMINAL-TYPE) and
// window size (NAWS), which the door chooses the caller's terminal family
// and prompt row by. Resumes on the next byte, so a command may be split
// across reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

namespace telnet {
constexpr uint8_t kSe = 240, kSb = 250, kWill = 251, kWont = 252, kDo = 253, kDont = 254, kIac = 255;
constexpr uint8_t kOptEcho = 1, kOptSga = 3, kOptTtype = 24, kOptNaws = 31;
constexpr uint8_t kTtypeIs = 0, kTtypeSend = 1;
}  // namespace telnet

// What a telnet client told of itself.
struct TelnetClientInfo {
  // The terminal type question is settled: answered, or refused.
  bool typeSettled = false;
  std::string type;  // as sent (clients send upper or lower case)
  int columns = 0, rows = 0;  // 0 until the client tells
};

class TelnetParser {
 public:
  // The door's opening offer (IAC WILL ECHO, IAC WILL SGA) and questions
  // (IAC DO TERMINAL-TYPE, IAC DO NAWS); they then await the client's
  // answer. midCall: the connection comes from a BBS that has negotiated
  // with the client already, which then does not answer a DO of an option
  // it has on; the terminal type is asked for at once as well.
  std::string Start(bool midCall = false);

  // Takes n bytes from the wire. The caller's bytes are appended to data,
  // answers to the client's negotiation to answers (send them at once).
  // CR NUL and CR LF give one CR; IAC IAC gives one 255; commands and
  // subnegotiations give nothing.
  void Feed(const uint8_t* in, size_t n, std::string& data, std::string& answers);

  // Appends bytes for the wire: a 255 is sent as IAC IAC.
  static void Escape(const uint8_t* in, size_t n, std::string& out);

  // The door's side of an option is in effect (ECHO and SGA only).
  bool Enabled(uint8_t option) const;
  const TelnetClientInfo& Client() const { return client_; }

 private:
  enum class State { kData, kCr, kIac, kOption, kSub, kSubIac };
  // A subnegotiation's bytes are kept up to this many (a terminal type is
  // at most 40 characters).
  static constexpr size_t kSubBound = 64;
  // One option the door offers: in effect, or offered and not yet answered.
  struct Offer {
    bool on = false;
    bool asked = false;
  };
  Offer* OfferFor(uint8_t option);
  // An option of the client's side the door asked for.
  Offer* AskFor(uint8_t option);
  // DO / DONT / WILL / WONT from the client.
  void Negotiate(uint8_t verb, uint8_t option, std::string& answers);
  // IAC SE: the subnegotiation collected in sub_.
  void Subnegotiation(std::string& answers);

  State state_ = State::kData;
  uint8_t verb_ = 0;
  Offer echo_, sga_;
  Offer ttype_, naws_;
  std::string sub_;
  TelnetClientInfo client_;
  bool asked_ = false;  // the terminal type was asked for
};

}  // namespace plat
