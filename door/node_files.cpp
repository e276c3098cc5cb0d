#include "door/node_files.h"

std::string NodeBatchName(int node) {
  return node == 0 ? std::string("$$LUMA$$.BAT") : "$$LUMA" + std::to_string(node) + ".BAT";
}

std::string NodeSwapFileName(std::string_view name, int node) {
  std::string path(name);
  std::string number = std::to_string(node);
  if (size_t hash = path.find('#'); hash != std::string::npos) return path.replace(hash, 1, number);
  if (node == 0) return path;
  size_t last = path.find_last_of("/\\:");
  size_t start = last == std::string::npos ? 0 : last + 1;
  size_t dot = path.rfind('.');
  // A dot that begins the name (.swap) is no extension.
  if (dot == std::string::npos || dot <= start) return path + number;
  return path.insert(dot, number);
}
