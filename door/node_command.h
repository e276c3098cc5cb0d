// What the sysop's commands beside the door (lumadex --check, --index)
// share: their words, an optional node number and a door configuration
// name, and the settings reset as a door of that node starts from them.
#pragma once
#include <string>
#include <vector>

struct NodeCommand {
  int node = 0;
  std::string config;  // empty: the name a door of the node would choose
};

// Reads [NODE] [CONFIG] from args; anything else writes usage on standard
// error and gives false.
bool ReadNodeCommand(const std::vector<std::string>& args, const char* usage, NodeCommand* out);

// The kit and the door configuration at their defaults, the node and the
// door's command line as a door of that node would have them.
void StartAsNode(const NodeCommand& command);
