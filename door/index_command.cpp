#include "door/index_command.h"

#include <cstdio>

#include "door/area_menu.h"
#include "door/art_index.h"
#include "door/door_config.h"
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

bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() <= 3 && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int DoorBuildIndex(const std::vector<std::string>& args) {
  size_t i = 0;
  int node = 0;
  if (i < args.size() && AllDigits(args[i])) node = std::stoi(args[i++]);
  std::string config;
  if (i < args.size() && !args[i].empty() && args[i][0] != '/' && args[i][0] != '-') config = args[i++];
  if (i < args.size() || node > 255) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  AnsiReset();
  DoorKitInit();
  ResetDoorConfig();
  DoorSetDefaults();
  Session.NodeNumber = static_cast<uint8_t>(node);
  DoorParams = {IntToText(node)};
  if (!config.empty()) DoorParams.push_back(config);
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
