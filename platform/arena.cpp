#include "platform/arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace plat {

Arena::Arena(size_t capacity) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  capacity_ = (capacity + page - 1) / page * page;
  void* p = mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::runtime_error("memory arena: mmap failed");
  base_ = static_cast<uint8_t*>(p);
}

Arena::~Arena() {
  if (base_) munmap(base_, capacity_);
}

void Arena::Release(size_t mark) {
  if (mark < top_) top_ = mark;
}

void* Arena::TryAllocate(size_t bytes, size_t align) {
  size_t start = (top_ + align - 1) / align * align;
  if (start > capacity_ || bytes > capacity_ - start) return nullptr;
  top_ = start + bytes;
  return base_ + start;
}

void* Arena::do_allocate(size_t bytes, size_t align) {
  void* p = TryAllocate(bytes, align);
  if (!p) throw std::bad_alloc();
  return p;
}

Arena& DoorArena() {
  static Arena arena([] {
    const char* env = std::getenv("LUMADEX_ARENA_BYTES");
    long long n = env ? std::atoll(env) : 0;
    return n > 4096 ? static_cast<size_t>(n) : size_t{64} << 20;
  }());
  return arena;
}

}  // namespace plat
