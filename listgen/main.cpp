// lumalist FOLDER: leaves a Files.BBS listing in FOLDER.
#include <iostream>
#include <string>

#include "listgen/listing.h"
#include "platform/exit_chain.h"

namespace {

std::string folderArg;

int Body() { return listgen::EnsureListing(folderArg, std::cout); }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) folderArg = argv[1];
  int code = plat::RunProgram(Body);
  std::cout.flush();
  return code;
}
