// PCBOARD.SYS in its two layouts: BBSTYPE PCB12 and PCB14.
#pragma once
#include <cstddef>
#include <string_view>

#include "kit/drop/caller.h"

// Bytes of the record both layouts read.
constexpr size_t kPcbRecord = 128;

// From the first layout's record: rate, the user's names, graphics and the
// minutes left from the three time values; access level 0. The port is not
// in this layout: it comes from COMPORT.
DropCaller PcbSys12Caller(std::string_view record);

// From the second layout's record: graphics, rate, the user's names,
// minutes left and port; access level 50.
DropCaller PcbSys14Caller(std::string_view record);

// A 4-byte single in Microsoft binary format, as the first layout keeps its
// times:
//   byte 3: exponent (0 means the value 0), bias 129 for 1.mantissa
//   byte 2: bit 7 sign, bits 6..0 the mantissa's top bits
//   byte 1, byte 0: the mantissa's lower bytes
double MbfSingle(std::string_view bytes);
