// The door's memory arena: one mapping that holds its long-lived data (the
// configuration lists, the file list, the picture buffer). It is the region
// the launcher writes out and reads back around a child program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory_resource>

namespace plat {

class Arena : public std::pmr::memory_resource {
 public:
  // Reserves capacity bytes (rounded up to whole pages) in one mapping.
  explicit Arena(size_t capacity);
  ~Arena() override;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  uint8_t* Base() const { return base_; }
  size_t Capacity() const { return capacity_; }
  // Bytes from Base() up to the end of the highest allocation.
  size_t Top() const { return top_; }

  // Mark and release, as the PC's heap had them: Release(mark) frees every
  // allocation made after Mark() returned mark.
  size_t Mark() const { return top_; }
  void Release(size_t mark);

  // Allocates like allocate() but gives nullptr when the arena is full.
  void* TryAllocate(size_t bytes, size_t align = alignof(std::max_align_t));

 protected:
  void* do_allocate(size_t bytes, size_t align) override;  // throws std::bad_alloc when full
  void do_deallocate(void*, size_t, size_t) override {}    // freed by Release
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

 private:
  uint8_t* base_ = nullptr;
  size_t capacity_ = 0;
  size_t top_ = 0;
};

// The door's arena (capacity from LUMADEX_ARENA_BYTES, default 64 MiB).
Arena& DoorArena();

}  // namespace plat
