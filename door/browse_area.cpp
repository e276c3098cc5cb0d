#include "door/browse_area.h"

#include "door/area_list.h"
#include "door/browse_context.h"
#include "door/file_browser.h"

void BrowseArea(AreaRecord* area) {
  BrowseContext context;
  context.Area = area;
  if (!ReadAreaList(context)) return;
  FileBrowser(context);
  FreeAreaList();
}
