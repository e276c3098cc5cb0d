// The files a node keeps in its door folder, named by its node number so
// that several nodes can run from one folder and share none of them: the
// unpack batch file and the swap file. (The node's lock is
// platform/node_lock, its work folder NODEn below ARCHIVEDIR.)
#pragma once
#include <string>
#include <string_view>

// The unpack batch file of a node: $$LUMA$$.BAT for node 0 (a local
// session, or a door started without a node number), $$LUMAn.BAT for node n
// ($$LUMA1.BAT, $$LUMA12.BAT).
std::string NodeBatchName(int node);

// SWAPFILENAME for a node: its first "#" replaced by the node number
// (SWAP#.DAT is SWAP2.DAT on node 2, SWAP12.DAT on node 12). A name without
// "#" gets the number before its extension on nodes 1 and up (LUMA.SWP is
// LUMA2.SWP on node 2) and stays as written on node 0.
std::string NodeSwapFileName(std::string_view name, int node);
