#include "door/node_files.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(NodeFilesTest, BatchFilePerNode) {
  EXPECT_EQ(NodeBatchName(0), "$$LUMA$$.BAT");
  EXPECT_EQ(NodeBatchName(1), "$$LUMA1.BAT");
  EXPECT_EQ(NodeBatchName(12), "$$LUMA12.BAT");
  std::set<std::string> names;
  for (int node = 0; node <= 255; ++node) names.insert(NodeBatchName(node));
  EXPECT_EQ(names.size(), 256u) << "two nodes would share a batch file";
}

TEST(NodeFilesTest, SwapFilePerNode) {
  struct {
    const char* name;
    int node;
    const char* expected;
  } cases[] = {
      {"/bbs/SWAP#.DAT", 2, "/bbs/SWAP2.DAT"},
      {"/bbs/SWAP#.DAT", 12, "/bbs/SWAP12.DAT"},  // the whole number, not its first digit
      {"/bbs/SWAP#.DAT", 0, "/bbs/SWAP0.DAT"},
      {"/bbs/S#/#.DAT", 3, "/bbs/S3/#.DAT"},  // only the first "#"
      {"/bbs/LUMA.SWP", 2, "/bbs/LUMA2.SWP"},
      {"/bbs/LUMA.SWP", 0, "/bbs/LUMA.SWP"},
      {"/bbs.d/LUMASWAP", 4, "/bbs.d/LUMASWAP4"},  // a dot in a folder is no extension
      {"/bbs/.swap", 4, "/bbs/.swap4"},
      {"C:\\BBS.1\\SWAP", 7, "C:\\BBS.1\\SWAP7"},
  };
  for (const auto& c : cases) EXPECT_EQ(NodeSwapFileName(c.name, c.node), c.expected) << c.name << " node " << c.node;
}

}  // namespace
