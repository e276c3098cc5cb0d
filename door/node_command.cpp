#include "door/node_command.h"

#include <cstdio>

#include "door/door_config.h"
#include "kit/ansi_local.h"
#include "kit/command_line.h"
#include "kit/default_hooks.h"
#include "kit/session.h"
#include "kit/text_util.h"

namespace {

bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() <= 3 && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool ReadNodeCommand(const std::vector<std::string>& args, const char* usage, NodeCommand* out) {
  size_t i = 0;
  *out = NodeCommand{};
  if (i < args.size() && AllDigits(args[i])) out->node = std::stoi(args[i++]);
  if (i < args.size() && !args[i].empty() && args[i][0] != '/' && args[i][0] != '-') out->config = args[i++];
  if (i < args.size() || out->node > 255) {
    std::fprintf(stderr, "%s\n", usage);
    return false;
  }
  return true;
}

void StartAsNode(const NodeCommand& command) {
  AnsiReset();
  DoorKitInit();
  ResetDoorConfig();
  DoorSetDefaults();
  Session.NodeNumber = static_cast<uint8_t>(command.node);
  DoorParams = {IntToText(command.node)};
  if (!command.config.empty()) DoorParams.push_back(command.config);
}
