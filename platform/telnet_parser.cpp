#include "platform/telnet_parser.h"

#include <cstring>

namespace plat {

using namespace telnet;

namespace {
void Answer(std::string& out, uint8_t verb, uint8_t option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}
}  // namespace

namespace {
void AskTerminalType(std::string& out);
}  // namespace

std::string TelnetParser::Start(bool midCall) {
  std::string out;
  for (uint8_t opt : {kOptEcho, kOptSga}) {
    Offer* o = OfferFor(opt);
    if (o->on || o->asked) continue;
    o->asked = true;
    Answer(out, kWill, opt);
  }
  for (uint8_t opt : {kOptTtype, kOptNaws}) {
    Offer* o = AskFor(opt);
    if (o->on || o->asked) continue;
    o->asked = true;
    Answer(out, kDo, opt);
  }
  if (midCall && !client_.typeSettled && !asked_) {
    AskTerminalType(out);
    asked_ = true;
  }
  return out;
}

TelnetParser::Offer* TelnetParser::AskFor(uint8_t option) {
  if (option == kOptTtype) return &ttype_;
  if (option == kOptNaws) return &naws_;
  return nullptr;
}

namespace {
void AskTerminalType(std::string& out) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(kSb);
  out += static_cast<char>(kOptTtype);
  out += static_cast<char>(kTtypeSend);
  out += static_cast<char>(kIac);
  out += static_cast<char>(kSe);
}
}  // namespace

void TelnetParser::Subnegotiation(std::string& answers) {
  if (sub_.empty()) return;
  const auto at = [this](size_t i) { return static_cast<uint8_t>(sub_[i]); };
  if (at(0) == kOptTtype && sub_.size() >= 2 && at(1) == kTtypeIs && !client_.typeSettled) {
    // The first name a client sends is its most particular one.
    client_.type = sub_.substr(2);
    client_.typeSettled = true;
  } else if (at(0) == kOptNaws && sub_.size() >= 5) {
    client_.columns = at(1) << 8 | at(2);
    client_.rows = at(3) << 8 | at(4);
  }
}

TelnetParser::Offer* TelnetParser::OfferFor(uint8_t option) {
  if (option == kOptEcho) return &echo_;
  if (option == kOptSga) return &sga_;
  return nullptr;
}

bool TelnetParser::Enabled(uint8_t option) const {
  if (option == kOptEcho) return echo_.on;
  if (option == kOptSga) return sga_.on;
  return false;
}

// Answers only change of state, so two compliant ends never loop.
void TelnetParser::Negotiate(uint8_t verb, uint8_t option, std::string& answers) {
  Offer* o = OfferFor(option);
  switch (verb) {
    case kDo:
      if (!o) {
        Answer(answers, kWont, option);
      } else if (!o->on) {
        if (!o->asked) Answer(answers, kWill, option);
        o->on = true;
        o->asked = false;
      }
      break;
    case kDont:
      if (o && (o->on || o->asked)) {
        if (o->on) Answer(answers, kWont, option);
        o->on = o->asked = false;
      }
      break;
    case kWill: {
      // The client's own options are refused, but for the two the door
      // asks for; the terminal type is then asked at once.
      Offer* a = AskFor(option);
      if (!a) {
        Answer(answers, kDont, option);
        break;
      }
      if (a->on) break;
      if (!a->asked) Answer(answers, kDo, option);
      a->on = true;
      a->asked = false;
      if (option == kOptTtype && !client_.typeSettled && !asked_) {
        AskTerminalType(answers);
        asked_ = true;
      }
      break;
    }
    case kWont: {
      // Already off on our side; nothing to confirm. A refused question is
      // settled: there is nothing to wait for.
      Offer* a = AskFor(option);
      if (a && (a->on || a->asked)) {
        if (a->on) Answer(answers, kDont, option);
        a->on = a->asked = false;
      }
      if (option == kOptTtype) client_.typeSettled = true;
      break;
    }
  }
}

void TelnetParser::Feed(const uint8_t* in, size_t n, std::string& data, std::string& answers) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = in[i];
    switch (state_) {
      case State::kCr:
        state_ = State::kData;
        if (b == 0 || b == '\n') break;  // the CR went out already
        [[fallthrough]];
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          data += static_cast<char>(b);
          if (b == '\r') state_ = State::kCr;
        }
        break;
      case State::kIac:
        if (b == kIac) {
          data += static_cast<char>(kIac);
          state_ = State::kData;
        } else if (b >= kWill) {
          verb_ = b;
          state_ = State::kOption;
        } else if (b == kSb) {
          sub_.clear();
          state_ = State::kSub;
        } else {
          state_ = State::kData;  // NOP, GA, AYT, BRK ...: nothing for the door
        }
        break;
      case State::kOption:
        Negotiate(verb_, b, answers);
        state_ = State::kData;
        break;
      case State::kSub:
        if (b == kIac) state_ = State::kSubIac;
        else if (sub_.size() < kSubBound) sub_ += static_cast<char>(b);
        break;
      case State::kSubIac:
        if (b == kSe) {
          Subnegotiation(answers);
          state_ = State::kData;
        } else {
          // IAC IAC is one 255 of the subnegotiation's data.
          if (b == kIac && sub_.size() < kSubBound) sub_ += static_cast<char>(b);
          state_ = State::kSub;
        }
        break;
    }
  }
}

void TelnetParser::Escape(const uint8_t* in, size_t n, std::string& out) {
  // Runs without an IAC are appended whole: every byte of a picture passes.
  const uint8_t* end = in + n;
  while (in < end) {
    const uint8_t* iac = static_cast<const uint8_t*>(std::memchr(in, kIac, static_cast<size_t>(end - in)));
    const uint8_t* stop = iac ? iac + 1 : end;
    out.append(reinterpret_cast<const char*>(in), static_cast<size_t>(stop - in));
    if (iac) out += static_cast<char>(kIac);
    in = stop;
  }
}

}  // namespace plat
