// lumalist FOLDER: leaves a Files.BBS listing in FOLDER; --help and
// --version answer and end.
#include <cstring>
#include <iostream>
#include <string>

#include "listgen/listing.h"
#include "platform/files/exit_chain.h"

namespace {

std::string folderArg;

int Body() { return listgen::EnsureListing(folderArg, std::cout); }

const char kHelp[] =
    "Usage: lumalist [FOLDER]\n"
    "       lumalist --help | --version\n"
    "Leaves a Files.BBS listing that the Lumadex door can browse in FOLDER\n"
    "(a Linux path or a DOS name; the current folder when none is given):\n"
    "an existing Files.BBS is kept, a File.BBS, Files.Lst or File.Lst is\n"
    "renamed, else one line is written for each file. See lumalist(1).\n";

int Answer(const char* text) {
  std::cout << text;
  std::cout.flush();
  return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) return Answer(kHelp);
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) return Answer("lumalist (Lumadex) " LUMA_VERSION "\n");
  if (argc > 1) folderArg = argv[1];
  int code = plat::RunProgram(Body);
  std::cout.flush();
  return code;
}
