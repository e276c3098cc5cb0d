// The door's side of the sysop's spy: a display that, besides drawing the
// local console where it did, publishes it to every spy connected to the
// node's socket, and a keyboard that merges the spies' keys into the local
// keyboard's. The door never waits for a spy: sockets are non-blocking, a
// spy that does not keep up misses frames (it gets the newest one when it
// reads again), one that goes away is forgotten. No key is lost: each spy's
// keys queue apart, and a full queue leaves the rest in the spy's socket
// (the spy waits); the keyboard takes one key from each source in turn, so
// a spy that floods keys holds back neither the console nor another spy.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"

namespace plat {

class SpyHub {
 public:
  // Frames go out at most this often while the screen changes.
  static constexpr int kFrameIntervalMs = 50;
  // Bytes of keys one spy may have queued; more wait in its socket.
  static constexpr size_t kKeyQueueBound = 1024;

  // Takes the listening socket; inner display and keyboard go on as before.
  SpyHub(int listenFd, std::string path, Display& inner, Keyboard& innerKeys, Clock& clock);
  ~SpyHub();  // closes every socket and removes the socket's name
  SpyHub(const SpyHub&) = delete;
  SpyHub& operator=(const SpyHub&) = delete;

  // Told when a spy joins, leaves or is refused (for the session log).
  using EventSink = void (*)(const std::string& event);
  void SetEventSink(EventSink sink) { sink_ = sink; }

  Display& display() { return display_; }
  Keyboard& keyboard() { return keyboard_; }
  const std::string& Path() const { return path_; }
  size_t Spies() const { return spies_.size(); }

  // Takes new spies in, reads their keys, and sends a frame when one is
  // due. Cheap when nothing happened: one epoll_wait that does not wait.
  void Service();
  // Sends the newest frame to every spy now (the door's last screen).
  void Flush();

 private:
  struct Spy {
    int fd;
    uint64_t sentVersion;
    bool sentOnce;
    int pid;
    std::deque<uint8_t> keys;  // whole keys read and not taken yet
    bool halfKey = false;      // a 0 came last: its scan code is still to come
  };

  class HubDisplay : public Display {
   public:
    explicit HubDisplay(SpyHub& hub) : hub_(hub) {}
    void Show(const Screen& s) override;
    void Suspend() override { hub_.inner_.Suspend(); }
    void Resume() override { hub_.inner_.Resume(); }
    void Beep() override { hub_.inner_.Beep(); }
    void Close(const Screen& s) override;
    // A spy watches, or the display beneath; until the first Show the hub
    // does not know the model a spy who joins would be sent.
    bool Watched() const override {
      return hub_.screen_ == nullptr || !hub_.spies_.empty() || hub_.inner_.Watched();
    }

   private:
    SpyHub& hub_;
  };

  class HubKeyboard : public Keyboard {
   public:
    explicit HubKeyboard(SpyHub& hub) : hub_(hub) {}
    bool KeyPressed() override;
    int ReadKey() override;
    int PollFd() override { return hub_.epoll_; }
    bool Absent() override {
      return hub_.innerKeys_.Absent() && hub_.spies_.empty() && hub_.departed_.empty();
    }
    int PendingTimeoutMs() override;

   private:
    // The sources in turn: the console's keyboard, the keys of spies that
    // left, then each spy. Which one gave the last key (-2, -1, a spy's fd;
    // none yet, or one that left: the turn starts at the console).
    static constexpr int kNone = -3, kInner = -2, kDeparted = -1;
    bool HasKeys();
    SpyHub& hub_;
    int lastSource_ = kNone;
    bool innerScanNext_ = false;  // the console's 0 was taken: its scan code is next
    int spyScan_ = -1;            // a spy's 0 was taken: this scan code is next
  };

  void Accept();
  void ReadKeys(Spy& spy, bool& gone);
  static void QueueKeys(Spy& spy, const uint8_t* data, size_t n);
  void Publish(bool force);
  void Drop(size_t i);
  void Tell(const std::string& event) {
    if (sink_) sink_(event);
  }
  void WatchInnerKeyboard();
  int FrameDueInMs() const;

  int listen_;
  int epoll_ = -1;
  int watchedInnerFd_ = -1;
  std::string path_;
  Display& inner_;
  Keyboard& innerKeys_;
  Clock& clock_;
  HubDisplay display_{*this};
  HubKeyboard keyboard_{*this};
  EventSink sink_ = nullptr;
  std::vector<Spy> spies_;
  std::deque<uint8_t> departed_;  // keys of spies that left, still to be taken
  const Screen* screen_ = nullptr;
  int64_t lastFrameMs_ = -1000000;
  int64_t lastServiceMs_ = -1000000;
};

}  // namespace plat
