/*
 * Exercises the emulated driver through its public calls, with a pool of eight pages configured
 * before each test. The tests share one driver in the process, so the fixture records the handles
 * it allocates and frees them afterwards. Contents are checked by writing and reading through the
 * page frame, refusals by their status codes.
 */
#include "platform/ems.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace plat;

class EmsTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("LANTHORN_EMS_PAGES", "8", 1); }
  void TearDown() override {
    // Handles go first: the variable is read again only while none is open, so a leftover one
    // would carry this pool into the next test.
    for (uint16_t h : open_) EmsDeallocatePages(h);
    EmsFailMapsAfter(-1);
    unsetenv("LANTHORN_EMS_PAGES");
  }
  uint16_t Allocate(uint16_t pages) {
    uint16_t h = 0;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(EmsAllocatePages(pages, h), kEmsOk);
    open_.push_back(h);
    return h;
  }
  std::vector<uint16_t> open_;
};

TEST_F(EmsTest, AbsentWithoutTheSetting) {
  unsetenv("LANTHORN_EMS_PAGES");
  EXPECT_FALSE(EmsPresent());
  EXPECT_EQ(EmsPageFrame(), nullptr);
  uint16_t h = 0;
  EXPECT_NE(EmsAllocatePages(1, h), kEmsOk);
}

TEST_F(EmsTest, AllocationIsLimitedToTheConfiguredPages) {
  ASSERT_TRUE(EmsPresent());
  EXPECT_EQ(EmsTotalPages(), 8);
  uint16_t h = 0;
  EXPECT_EQ(EmsAllocatePages(9, h), kEmsTooFewTotal);
  EXPECT_EQ(EmsAllocatePages(0, h), kEmsZeroPages);
  Allocate(5);
  EXPECT_EQ(EmsFreePages(), 3);
  // Four pages would fit the total of 8, but 8 - 5 leaves 3 free, hence the other status than for
  // 9.
  EXPECT_EQ(EmsAllocatePages(4, h), kEmsTooFewFree);
  uint16_t second = Allocate(3);
  EXPECT_EQ(EmsFreePages(), 0);
  EXPECT_EQ(EmsDeallocatePages(second), kEmsOk);
  // The handle just freed is the last one recorded; dropping it keeps TearDown from freeing it
  // twice.
  open_.pop_back();
  EXPECT_EQ(EmsFreePages(), 3);
  EXPECT_EQ(EmsDeallocatePages(second), kEmsBadHandle);
}

TEST_F(EmsTest, EachLogicalPageKeepsItsOwnBytes) {
  uint8_t* frame = EmsPageFrame();
  ASSERT_NE(frame, nullptr);
  uint16_t a = Allocate(2);
  uint16_t b = Allocate(1);
  struct Fill {
    uint16_t handle, page;
    uint8_t value;
  } fills[] = {{a, 0, 0x11}, {a, 1, 0x22}, {b, 0, 0x33}};
  // All three pages pass through physical page 0, so a value survives to the second loop only if
  // its page kept it while out of view.
  for (const Fill& f : fills) {
    ASSERT_EQ(EmsMapPage(f.handle, f.page, 0), kEmsOk);
    std::memset(frame, f.value, kEmsPageBytes);
  }
  for (const Fill& f : fills) {
    ASSERT_EQ(EmsMapPage(f.handle, f.page, 0), kEmsOk);
    EXPECT_EQ(frame[0], f.value);
    EXPECT_EQ(frame[kEmsPageBytes - 1], f.value);
  }
  // The same page seen at two physical pages is one page.
  ASSERT_EQ(EmsMapPage(a, 1, 3), kEmsOk);
  EXPECT_EQ(frame[3 * kEmsPageBytes], 0x22);
  frame[3 * kEmsPageBytes] = 0x44;
  // Physical page 0 still shows b's page here, so 0x44 can only come from the write made through
  // physical page 3.
  ASSERT_EQ(EmsMapPage(a, 1, 0), kEmsOk);
  EXPECT_EQ(frame[0], 0x44);

  EXPECT_EQ(EmsMapPage(a, 2, 0), kEmsBadLogicalPage);
  EXPECT_EQ(EmsMapPage(a, 0, kEmsPhysicalPages), kEmsBadPhysicalPage);
  EXPECT_EQ(EmsMapPage(200, 0, 0), kEmsBadHandle);
}

TEST_F(EmsTest, SavedMapComesBack) {
  uint8_t* frame = EmsPageFrame();
  uint16_t h = Allocate(2);
  ASSERT_EQ(EmsMapPage(h, 0, 0), kEmsOk);
  frame[0] = 7;
  ASSERT_EQ(EmsMapPage(h, 1, 0), kEmsOk);
  frame[0] = 9;
  // The map saved next shows page 0, which holds 7; page 1 holds 9.
  ASSERT_EQ(EmsMapPage(h, 0, 0), kEmsOk);
  EXPECT_EQ(EmsSavePageMap(h), kEmsOk);
  EXPECT_EQ(EmsSavePageMap(h), kEmsMapAlreadySaved);
  ASSERT_EQ(EmsMapPage(h, 1, 0), kEmsOk);
  EXPECT_EQ(frame[0], 9);
  EXPECT_EQ(EmsRestorePageMap(h), kEmsOk);
  EXPECT_EQ(frame[0], 7);
  // Restoring used up the saved map.
  EXPECT_EQ(EmsRestorePageMap(h), kEmsNoSavedMap);
}

TEST_F(EmsTest, InjectedFaultFailsMapsAfterTheCount) {
  uint16_t h = Allocate(1);
  EmsFailMapsAfter(2);
  EXPECT_EQ(EmsMapPage(h, 0, 0), kEmsOk);
  EXPECT_EQ(EmsMapPage(h, 0, 0), kEmsOk);
  EXPECT_NE(EmsMapPage(h, 0, 0), kEmsOk);
  EmsFailMapsAfter(-1);
  EXPECT_EQ(EmsMapPage(h, 0, 0), kEmsOk);
}

}  // namespace
