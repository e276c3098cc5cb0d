#include "kit/local_copy_thread.h"

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/devices.h"

namespace {

// The most bytes handed over and not yet taken: a few milliseconds of
// drawing, so a picture of a megabyte or so reaches the caller without
// waiting for the local screen at all, while one of many megabytes waits
// for the drawing rather than copying itself whole.
constexpr size_t kMostAhead = 4 * 1024 * 1024;
// Bytes go over in pieces of about this size, and the drawn pieces' memory
// is kept for the next ones (up to kKeptPieces of them): a megabyte handed
// over grows no string through its reallocations and touches no fresh page
// (both cost more than the copy itself). What is kept stays small.
constexpr size_t kPieceBytes = 64 * 1024;
constexpr size_t kKeptPieces = 16;

// Bytes to draw, or a change to the model made in its turn.
struct Piece {
  std::string bytes;
  void (*draw)(std::string_view) = nullptr;
  std::function<void()> change;
};

struct Shared {
  std::mutex lock;
  std::condition_variable handed;  // pieces to draw, for the thread
  std::condition_variable drawn;   // the thread took or finished some
  std::vector<Piece> queued;       // handed over, not yet taken
  std::vector<std::string> spare;  // drawn pieces' memory, for new ones
  size_t queuedBytes = 0;
  bool drawing = false;            // the thread holds pieces it draws
};

// Never destroyed: the thread lives until the process ends, and may still
// wait on these while static objects go.
Shared& State() {
  static Shared* shared = new Shared;
  return *shared;
}

// The door's own thread only:
bool started = false;
bool behind = false;               // handed over since the last catch-up
plat::Screen* hooked = nullptr;    // the model whose hook is set

void Draw() {
  plat::drawingBeside = true;
  Shared& s = State();
  std::vector<Piece> pieces;
  std::unique_lock<std::mutex> guard(s.lock);
  for (;;) {
    s.handed.wait(guard, [&] { return !s.queued.empty(); });
    pieces.swap(s.queued);
    s.queuedBytes = 0;
    s.drawing = true;
    s.drawn.notify_all();  // room for more
    guard.unlock();
    for (Piece& p : pieces) {
      if (p.change) p.change();
      else p.draw(p.bytes);
    }
    guard.lock();
    for (Piece& p : pieces) {
      if (p.change || s.spare.size() >= kKeptPieces || p.bytes.capacity() > 2 * kPieceBytes) continue;
      p.bytes.clear();
      s.spare.push_back(std::move(p.bytes));
    }
    guard.unlock();
    pieces.clear();
    guard.lock();
    s.drawing = false;
    s.drawn.notify_all();
  }
}

void Start() {
  if (started) return;
  std::thread(Draw).detach();
  // Before the model goes with the other static objects at exit.
  std::atexit(LocalCopyCatchUp);
  started = true;
}

void Hook() {
  plat::Screen* screen = plat::Dev().screen;
  if (hooked != screen) {
    LocalCopyCatchUp();
    screen->SetCatchUp(&LocalCopyCatchUp);
    hooked = screen;
  }
}

}  // namespace

bool LocalCopyThreadUseful() {
  static const bool useful = std::thread::hardware_concurrency() > 1;
  return useful;
}

void LocalCopyHand(std::string_view bytes, void (*draw)(std::string_view)) {
  if (bytes.empty()) return;
  Shared& s = State();
  Start();
  Hook();
  {
    std::unique_lock<std::mutex> guard(s.lock);
    s.drawn.wait(guard, [&] { return s.queuedBytes < kMostAhead; });
    if (s.queued.empty() || s.queued.back().change || s.queued.back().draw != draw ||
        s.queued.back().bytes.size() >= kPieceBytes) {
      s.queued.push_back(Piece{{}, draw, {}});
      if (!s.spare.empty()) {
        s.queued.back().bytes = std::move(s.spare.back());
        s.spare.pop_back();
      } else {
        s.queued.back().bytes.reserve(kPieceBytes + bytes.size());
      }
    }
    s.queued.back().bytes.append(bytes);
    s.queuedBytes += bytes.size();
  }
  s.handed.notify_one();
  behind = true;
}

void LocalCopyChange(std::function<void()> change) {
  if (!behind) {
    change();
    return;
  }
  Shared& s = State();
  {
    std::unique_lock<std::mutex> guard(s.lock);
    s.queued.push_back(Piece{{}, nullptr, std::move(change)});
  }
  s.handed.notify_one();
}

void LocalCopyCatchUp() {
  if (plat::drawingBeside || !behind) return;
  Shared& s = State();
  {
    std::unique_lock<std::mutex> guard(s.lock);
    s.drawn.wait(guard, [&] { return s.queued.empty() && !s.drawing; });
  }
  behind = false;
  if (hooked != nullptr) hooked->SetCatchUp(nullptr);
  hooked = nullptr;
}

bool LocalCopyBehind() { return behind; }
