// A real serial port (a modem line): 8 data bits, no parity, one stop bit
// at the rate the FOSSIL line-parameter byte names; carrier from DCD.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/line.h"

namespace plat {

// Opens the device without waiting for carrier; nullptr and the reason when
// it cannot be opened or is not a terminal.
std::unique_ptr<Line> OpenSerialLine(const std::string& device, std::string& error);

// Bits per second of a FOSSIL line-parameter byte (bits 7..5):
// 010 300, 011 600, 100 1200, 101 2400, 110 4800, 111 9600, 000 19200, 001 38400.
int RateOfLineParameters(uint8_t code);

// What a modem line holds for the caller at a rate: about a second of
// characters (ten bits each), at least 64.
size_t TransmitBufferAt(int bitsPerSecond);

}  // namespace plat
