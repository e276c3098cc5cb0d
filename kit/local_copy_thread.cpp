#include "kit/local_copy_thread.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/devices.h"

namespace {

// The most bytes handed over and not yet taken: a few milliseconds of
// drawing, so a picture of a megabyte or so reaches the caller without
// waiting for the local screen at all, while one of many megabytes waits
// for the drawing rather than copying itself whole.
constexpr size_t kMostAhead = 4 * 1024 * 1024;

struct Shared {
  std::mutex lock;
  std::condition_variable handed;  // bytes to draw, for the thread
  std::condition_variable drawn;   // the thread took or finished some
  std::string queued;              // handed over, not yet taken
  bool drawing = false;            // the thread holds bytes it draws
  void (*draw)(std::string_view) = nullptr;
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
  std::string chunk;
  std::unique_lock<std::mutex> guard(s.lock);
  for (;;) {
    s.handed.wait(guard, [&] { return !s.queued.empty(); });
    chunk.swap(s.queued);
    void (*draw)(std::string_view) = s.draw;
    s.drawing = true;
    s.drawn.notify_all();  // room for more
    guard.unlock();
    draw(chunk);
    chunk.clear();
    guard.lock();
    s.drawing = false;
    s.drawn.notify_all();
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
  if (!started) {
    std::thread(Draw).detach();
    // Before the model goes with the other static objects at exit.
    std::atexit(LocalCopyCatchUp);
    started = true;
  }
  plat::Screen* screen = plat::Dev().screen;
  if (hooked != screen) {
    LocalCopyCatchUp();
    screen->SetCatchUp(&LocalCopyCatchUp);
    hooked = screen;
  }
  {
    std::unique_lock<std::mutex> guard(s.lock);
    s.drawn.wait(guard, [&] { return s.queued.size() < kMostAhead; });
    s.draw = draw;
    s.queued.append(bytes);
  }
  s.handed.notify_one();
  behind = true;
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
