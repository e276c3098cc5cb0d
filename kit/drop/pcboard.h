// PCBOARD.SYS in its two layouts: BBSTYPE PCB12 and PCB14.
#pragma once
#include <string_view>

// Reads the first 128-byte record of PCBOARD.SYS (first layout): rate, the
// user's names, graphics and the minutes left from the three time values.
// The port is not in this layout: it comes from COMPORT. A missing file ends
// the program (exit 0); a short file stops it with the run-time error report.
void DoorReadPcbSys12();

// Reads the first 128-byte record of pcboard.sys (second layout): graphics,
// rate, the user's names, minutes left and port; AccessLevel is 50. A
// missing or short file stops the program with the run-time error report.
void DoorReadPcbSys14();

// A 4-byte single in Microsoft binary format, as the first layout keeps its
// times:
//   byte 3: exponent (0 means the value 0), bias 129 for 1.mantissa
//   byte 2: bit 7 sign, bits 6..0 the mantissa's top bits
//   byte 1, byte 0: the mantissa's lower bytes
double MbfSingle(std::string_view bytes);
