// Expanded memory. Linux has no expanded memory manager, so this is an
// emulated one: a pool of 16384-byte logical pages outside the program's own
// memory, handed out to handles and seen through a page frame of four
// physical pages, as the PC's driver showed them. Mapping a logical page
// really maps that page of the pool at its place in the frame, so writing
// through the frame writes the page and nothing else.
//
// The driver is "installed" when the environment variable LANTHORN_EMS_PAGES
// holds the number of pages it manages (0 is allowed: a driver with no free
// memory). Unset, the device "EMMXXXX0" does not exist and EmsPresent is
// false. The variable is read again whenever no handle is open.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr size_t kEmsPageBytes = 16384;
constexpr int kEmsPhysicalPages = 4;

// The driver's status codes (0 is success), with the PC driver's numbers.
enum EmsStatus : uint8_t {
  kEmsOk = 0x00,
  kEmsMalfunction = 0x80,      // the pool could not be set up
  kEmsBadHandle = 0x83,
  kEmsNoHandles = 0x85,
  kEmsTooFewTotal = 0x87,      // more pages asked for than the driver has
  kEmsTooFewFree = 0x88,       // more pages asked for than are free
  kEmsZeroPages = 0x89,
  kEmsBadLogicalPage = 0x8A,
  kEmsBadPhysicalPage = 0x8B,
  kEmsMapAlreadySaved = 0x8D,
  kEmsNoSavedMap = 0x8E,
};

// True when the device "EMMXXXX0" opens, i.e. the driver is installed.
bool EmsPresent();

// The page frame: kEmsPhysicalPages pages of kEmsPageBytes, one after the
// other. nullptr (segment 0) when the driver is absent or cannot set it up.
uint8_t* EmsPageFrame();

// Pages the driver manages in all, and how many no handle holds.
uint16_t EmsTotalPages();
uint16_t EmsFreePages();

// Allocates count pages under a new handle (their contents are undefined).
EmsStatus EmsAllocatePages(uint16_t count, uint16_t& handle);

// Shows logical page `logical` of handle at physical page `physical` of the
// frame. A physical page shows nothing before its first map.
EmsStatus EmsMapPage(uint16_t handle, uint16_t logical, int physical);

// Keeps / puts back which pages the frame showed, one saved map per handle.
EmsStatus EmsSavePageMap(uint16_t handle);
EmsStatus EmsRestorePageMap(uint16_t handle);

// Gives the handle's pages back to the driver (their memory to the system).
EmsStatus EmsDeallocatePages(uint16_t handle);

// Fault injection for tests of what relies on the driver: after `maps` more
// successful EmsMapPage calls, every further map fails with
// kEmsBadLogicalPage. A negative value switches the fault off.
void EmsFailMapsAfter(int maps);

}  // namespace plat
