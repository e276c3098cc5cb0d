#include "door/index_command.h"

#include <cstdio>

#include "door/area_menu.h"
#include "door/art_index.h"
#include "door/door_config.h"
#include "door/node_command.h"
#include "kit/ansi_local.h"
#include "kit/config_report.h"
#include "kit/default_hooks.h"
#include "kit/door_start.h"
#include "kit/kit_config.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/files/dos_files.h"

namespace {

constexpr const char* kUsage = "usage: lumadex --index [NODE] [CONFIG]";

}  // namespace

int DoorBuildIndex(const std::vector<std::string>& args) {
  NodeCommand command;
  if (!ReadNodeCommand(args, kUsage, &command)) return 2;
  StartAsNode(command);
  // Read as the sysop's check reads them: nothing is shown, nothing halts;
  // what --check reports is its business, a missing file is this one's.
  ConfigCheckBegin();
  DoorReadKitConfig("Lanthorn.Ctl");
  std::string name = DoorConfigName();
  ReadDoorConfig(name);
  ConfigCheckEnd();
  if (Config.FileRead.empty()) {
    std::fprintf(stderr, "lumadex --index: %s: the door's configuration cannot be read\n", name.c_str());
    return 1;
  }
  std::string why;
  std::string indexHost = ArtIndexFolder(&why);
  if (indexHost.empty()) {
    std::string where = Config.FileRead + (Config.FindIndexLine ? ":" + IntToText(Config.FindIndexLine) : "");
    std::fprintf(stderr, "lumadex --index: %s: %s\n", where.c_str(), why.c_str());
    return 1;
  }
  long areas = 0, fresh = 0, pictures = 0;
  plat::HostPathMemo memo;
  for (const AreaRecord* a = Config.AreaList.Head; a; a = a->Next) {
    bool rebuilt = false;
    pictures += static_cast<long>(AreaArt(*a, memo, indexHost, &rebuilt).size());
    ++areas;
    if (rebuilt) ++fresh;
  }
  std::printf("%ld areas, %ld pictures: %ld areas read afresh, the others' index current (%s)\n", areas, pictures,
              fresh, indexHost.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
