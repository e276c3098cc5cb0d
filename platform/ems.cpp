#include "platform/ems.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace plat {
namespace {

constexpr int kMaxHandles = 255;  // handle 0 belongs to the system, as on the PC
constexpr int32_t kNoPage = -1;

struct Handle {
  bool open = false;
  std::vector<uint16_t> pages;  // pool pages, in logical order
  bool mapSaved = false;
  std::array<int32_t, kEmsPhysicalPages> savedMap{};
};

struct Driver {
  bool present = false;
  int poolFd = -1;  // the pool: a memory file of total pages
  uint16_t total = 0;
  std::vector<uint8_t> taken;  // per pool page: held by a handle
  uint16_t free = 0;
  uint8_t* frame = nullptr;
  std::array<int32_t, kEmsPhysicalPages> shown{kNoPage, kNoPage, kNoPage, kNoPage};
  std::array<Handle, kMaxHandles> handles;
  int mapsBeforeFault = -1;
};

Driver drv;

bool AnyHandleOpen() {
  for (int h = 1; h < kMaxHandles; ++h)
    if (drv.handles[h].open) return true;
  return false;
}

uint8_t* PhysicalPage(int physical) { return drv.frame + static_cast<size_t>(physical) * kEmsPageBytes; }

// A physical page that shows no logical page cannot be touched.
void Blank(int physical) {
  mmap(PhysicalPage(physical), kEmsPageBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  drv.shown[physical] = kNoPage;
}

bool Show(int physical, int32_t poolPage) {
  if (poolPage == kNoPage) {
    Blank(physical);
    return true;
  }
  void* p = mmap(PhysicalPage(physical), kEmsPageBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, drv.poolFd,
                 static_cast<off_t>(poolPage) * static_cast<off_t>(kEmsPageBytes));
  if (p == MAP_FAILED) {
    Blank(physical);
    return false;
  }
  drv.shown[physical] = poolPage;
  return true;
}

void DropPool() {
  if (drv.frame)
    for (int i = 0; i < kEmsPhysicalPages; ++i) Blank(i);
  if (drv.poolFd >= 0) close(drv.poolFd);
  drv.poolFd = -1;
  drv.total = drv.free = 0;
  drv.taken.clear();
}

// Reads LANTHORN_EMS_PAGES and sets the driver up for it. With handles open
// the driver stays as it is: their pages must not move under them.
void Load() {
  if (AnyHandleOpen()) return;
  const char* env = std::getenv("LANTHORN_EMS_PAGES");
  if (env == nullptr) {
    DropPool();
    drv.present = false;
    return;
  }
  long n = std::strtol(env, nullptr, 10);
  if (n < 0) n = 0;
  if (n > 0xFFFF) n = 0xFFFF;
  drv.present = true;
  if (drv.frame == nullptr) {
    void* f = mmap(nullptr, kEmsPhysicalPages * kEmsPageBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    drv.frame = f == MAP_FAILED ? nullptr : static_cast<uint8_t*>(f);
  }
  if (drv.poolFd >= 0 && drv.total == n) return;
  DropPool();
  if (n == 0) return;
  int fd = memfd_create("lanthorn-ems", MFD_CLOEXEC);
  if (fd < 0) return;
  if (ftruncate(fd, static_cast<off_t>(n) * static_cast<off_t>(kEmsPageBytes)) != 0) {
    close(fd);
    return;
  }
  drv.poolFd = fd;
  drv.total = drv.free = static_cast<uint16_t>(n);
  drv.taken.assign(static_cast<size_t>(n), 0);
}

Handle* Find(uint16_t handle) {
  if (handle == 0 || handle >= kMaxHandles || !drv.handles[handle].open) return nullptr;
  return &drv.handles[handle];
}

}  // namespace

bool EmsPresent() {
  Load();
  return drv.present;
}

uint8_t* EmsPageFrame() {
  Load();
  return drv.present ? drv.frame : nullptr;
}

uint16_t EmsTotalPages() {
  Load();
  return drv.total;
}

uint16_t EmsFreePages() {
  Load();
  return drv.free;
}

EmsStatus EmsAllocatePages(uint16_t count, uint16_t& handle) {
  Load();
  if (!drv.present) return kEmsMalfunction;
  if (count == 0) return kEmsZeroPages;
  if (count > drv.total) return kEmsTooFewTotal;
  if (count > drv.free) return kEmsTooFewFree;
  int h = 1;
  while (h < kMaxHandles && drv.handles[h].open) ++h;
  if (h == kMaxHandles) return kEmsNoHandles;
  Handle& hd = drv.handles[h];
  hd = Handle{};
  hd.open = true;
  for (uint16_t p = 0; p < drv.total && hd.pages.size() < count; ++p)
    if (!drv.taken[p]) {
      drv.taken[p] = 1;
      hd.pages.push_back(p);
    }
  drv.free = static_cast<uint16_t>(drv.free - count);
  handle = static_cast<uint16_t>(h);
  return kEmsOk;
}

EmsStatus EmsMapPage(uint16_t handle, uint16_t logical, int physical) {
  Handle* hd = Find(handle);
  if (hd == nullptr) return kEmsBadHandle;
  if (physical < 0 || physical >= kEmsPhysicalPages || drv.frame == nullptr) return kEmsBadPhysicalPage;
  if (logical >= hd->pages.size()) return kEmsBadLogicalPage;
  if (drv.mapsBeforeFault == 0) return kEmsBadLogicalPage;
  if (drv.mapsBeforeFault > 0) --drv.mapsBeforeFault;
  return Show(physical, hd->pages[logical]) ? kEmsOk : kEmsMalfunction;
}

EmsStatus EmsSavePageMap(uint16_t handle) {
  Handle* hd = Find(handle);
  if (hd == nullptr) return kEmsBadHandle;
  if (hd->mapSaved) return kEmsMapAlreadySaved;
  hd->savedMap = drv.shown;
  hd->mapSaved = true;
  return kEmsOk;
}

EmsStatus EmsRestorePageMap(uint16_t handle) {
  Handle* hd = Find(handle);
  if (hd == nullptr) return kEmsBadHandle;
  if (!hd->mapSaved) return kEmsNoSavedMap;
  hd->mapSaved = false;
  bool ok = true;
  for (int i = 0; i < kEmsPhysicalPages; ++i) {
    int32_t page = hd->savedMap[i];
    // A page given back since the map was saved is not shown again.
    if (page != kNoPage && !drv.taken[static_cast<size_t>(page)]) page = kNoPage;
    ok = Show(i, page) && ok;
  }
  return ok ? kEmsOk : kEmsMalfunction;
}

EmsStatus EmsDeallocatePages(uint16_t handle) {
  Handle* hd = Find(handle);
  if (hd == nullptr) return kEmsBadHandle;
  for (uint16_t p : hd->pages) {
    for (int i = 0; i < kEmsPhysicalPages; ++i)
      if (drv.shown[i] == p) Blank(i);
    // The page's memory goes back to the system, not just to the pool.
    fallocate(drv.poolFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
              static_cast<off_t>(p) * static_cast<off_t>(kEmsPageBytes), kEmsPageBytes);
    drv.taken[p] = 0;
  }
  drv.free = static_cast<uint16_t>(drv.free + hd->pages.size());
  *hd = Handle{};
  return kEmsOk;
}

void EmsFailMapsAfter(int maps) { drv.mapsBeforeFault = maps; }

}  // namespace plat
