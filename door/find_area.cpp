#include "door/find_area.h"

#include <new>
#include <string>
#include <vector>

#include "door/area_list.h"
#include "door/art_search.h"
#include "door/browse_context.h"
#include "door/door_config.h"
#include "door/file_browser.h"
#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/text_util.h"
#include "platform/arena.h"

namespace {

std::string Trimmed(const std::string& text) {
  size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return "";
  return text.substr(from, text.find_last_not_of(' ') + 1 - from);
}

}  // namespace

bool FindAndBrowse() {
  DoorWrite("Find pictures by name, title, artist or group: ");
  std::string typed = Trimmed(DoorReadLine());
  std::vector<std::string> words = SearchWords(typed);
  if (words.empty()) return false;
  std::string indexHost;
  if (!Config.FindIndex.empty()) {
    std::string why;
    indexHost = ArtIndexFolder(&why);
    // Without its index the search still answers, only slower.
    if (indexHost.empty()) DoorLog("find: " + why + "; every area is read afresh");
  }
  DoorWriteLn("Searching every area ....");
  std::vector<FoundArt> hits = FindArt(words, indexHost, DoorCarrierOk);
  if (!DoorCarrierOk()) return false;  // the caller is gone: the door ends as after any key
  DoorLog("find \"" + typed + "\": " + IntToText(static_cast<long>(hits.size())) + " found");
  if (hits.empty()) {
    DoorWriteLn("No pictures found for " + typed);
    return false;
  }
  AreaRecord found;
  found.Description = Bounded("Found " + IntToText(static_cast<long>(hits.size())) + " for " + typed,
                              kAreaDescriptionBound);
  BeginAreaList(plat::DoorArena(), Bounded(std::string(found.Description), kListTitleBound));
  size_t kept = 0;
  try {
    for (const FoundArt& hit : hits) {
      AddListLine(hit.Text, hit.Name, hit.Area);
      ++kept;
    }
  } catch (const std::bad_alloc&) {
    DoorWriteLn("Only the first " + IntToText(static_cast<long>(kept)) + " pictures found fit in memory.");
    DoorWrite("Press <Enter> to continue");
    DoorReadKey();
  }
  BrowseContext context;
  context.Area = &found;
  FileBrowser(context);
  FreeAreaList();
  return true;
}
