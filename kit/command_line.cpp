#include "kit/command_line.h"

#include "kit/text_util.h"

std::vector<std::string> DoorParams;

bool DoorHasParam(std::string_view text) {
  for (const auto& p : DoorParams)
    if (UpperText(p) == text) return true;
  return false;
}
