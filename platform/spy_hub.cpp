#include "platform/spy_hub.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pc_keys.h"
#include "platform/spy_frame.h"
#include "platform/spy_socket.h"

namespace plat {
namespace {

constexpr size_t kMaxSpies = 16;
// KeyPressed is asked for every byte of a picture; the sockets are looked
// at no more often than this.
constexpr int kServiceIntervalMs = 5;
// The drop to the shell would run a shell in the door, on no terminal the
// sysop has: it is not taken from a spy.
constexpr uint8_t kAltD = kScanAltD;

}  // namespace

SpyHub::SpyHub(int listenFd, std::string path, Display& inner, Keyboard& innerKeys, Clock& clock)
    : listen_(listenFd), path_(std::move(path)), inner_(inner), innerKeys_(innerKeys), clock_(clock) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = listen_;
  if (epoll_ >= 0) epoll_ctl(epoll_, EPOLL_CTL_ADD, listen_, &ev);
  WatchInnerKeyboard();
}

SpyHub::~SpyHub() {
  for (const Spy& s : spies_) ::close(s.fd);
  if (listen_ >= 0) ::close(listen_);
  if (epoll_ >= 0) ::close(epoll_);
  ::unlink(path_.c_str());
}

void SpyHub::WatchInnerKeyboard() {
  int fd = innerKeys_.PollFd();
  if (fd == watchedInnerFd_ || epoll_ < 0) return;
  if (watchedInnerFd_ >= 0) epoll_ctl(epoll_, EPOLL_CTL_DEL, watchedInnerFd_, nullptr);
  watchedInnerFd_ = -1;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = fd;
  if (fd >= 0 && epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) == 0) watchedInnerFd_ = fd;
}

void SpyHub::Service() {
  lastServiceMs_ = clock_.MonotonicMs();
  WatchInnerKeyboard();
  epoll_event events[kMaxSpies + 2];
  int n = epoll_ < 0 ? 0 : epoll_wait(epoll_, events, static_cast<int>(std::size(events)), 0);
  for (int e = 0; e < n; ++e) {
    int fd = events[e].data.fd;
    if (fd == listen_) {
      Accept();
      continue;
    }
    for (size_t i = 0; i < spies_.size(); ++i) {
      if (spies_[i].fd != fd) continue;
      bool gone = false;
      ReadKeys(spies_[i], gone);
      if (gone) Drop(i);
      break;
    }
  }
  Publish(false);
}

void SpyHub::Flush() {
  Service();
  Publish(true);
}

void SpyHub::Accept() {
  for (;;) {
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // The socket's mode keeps others out; the check keeps them out even
    // when the mode or the folder were opened up by mistake.
    int uid = -1, pid = 0;
    PeerCredentials(fd, uid, pid);
    if (!PeerIsOwnUser(fd)) {
      ::close(fd);
      Tell("spy refused: user " + std::to_string(uid) + " (process " + std::to_string(pid) +
           ") is not the door's");
      continue;
    }
    if (spies_.size() >= kMaxSpies) {
      ::close(fd);
      Tell("spy refused: " + std::to_string(kMaxSpies) + " spies watch already");
      continue;
    }
    // A few frames queue at most: a spy that stops reading gets the newest
    // screen when it reads again, not a backlog of old ones.
    int buffer = static_cast<int>(3 * SpyFrameBytes(kSpyMaxLines));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    spies_.push_back(Spy{fd, 0, false, pid, {}});
    Tell("spy joined (process " + std::to_string(pid) + ")");
  }
}

void SpyHub::ReadKeys(Spy& spy, bool& gone) {
  std::vector<uint8_t> buf;
  for (;;) {
    // Each send of a spy is one message, taken whole or not at all (a read
    // shorter than a message loses its rest). One that does not fit the
    // queue waits in the socket, and so does everything after it; an empty
    // queue takes any message, so a large one cannot stop the spy.
    ssize_t size = ::recv(spy.fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (size < 0 && errno == EINTR) continue;
    if (size <= 0) {
      gone = true;  // closed, or broken
      return;
    }
    if (!spy.keys.empty() && spy.keys.size() + static_cast<size_t>(size) > kKeyQueueBound) return;
    buf.resize(static_cast<size_t>(size));
    ssize_t n = ::recv(spy.fd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n > 0) {
      QueueKeys(spy, buf.data(), static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    gone = true;
    return;
  }
}

void SpyHub::QueueKeys(Spy& spy, const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = data[i];
    if (spy.halfKey) {
      // An extended key's two halves may come in two reads.
      spy.halfKey = false;
      if (b == kAltD) continue;
      spy.keys.push_back(0);
      spy.keys.push_back(b);
    } else if (b == 0) {
      spy.halfKey = true;
    } else {
      spy.keys.push_back(b);
    }
  }
}

void SpyHub::Publish(bool force) {
  if (screen_ == nullptr || spies_.empty()) return;
  int64_t now = clock_.MonotonicMs();
  if (!force && now - lastFrameMs_ < kFrameIntervalMs) return;
  uint64_t version = screen_->Version();
  bool wanted = false;
  for (const Spy& s : spies_) wanted = wanted || !s.sentOnce || s.sentVersion != version;
  if (!wanted) return;
  std::string frame = EncodeSpyFrame(*screen_);
  lastFrameMs_ = now;
  for (size_t i = 0; i < spies_.size();) {
    Spy& s = spies_[i];
    if (s.sentOnce && s.sentVersion == version) {
      ++i;
      continue;
    }
    ssize_t n = ::send(s.fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(frame.size())) {
      s.sentOnce = true;
      s.sentVersion = version;
    } else if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS || errno == EINTR))) {
      Drop(i);
      continue;
    }
    ++i;  // a full queue: this frame is dropped, a newer one goes later
  }
}

void SpyHub::Drop(size_t i) {
  // What it typed before it left is still the sysop's, up to a bound that
  // spies joining and leaving over and over cannot push further.
  std::deque<uint8_t>& keys = spies_[i].keys;
  std::string untaken;
  if (departed_.size() + keys.size() <= kMaxSpies * kKeyQueueBound) {
    departed_.insert(departed_.end(), keys.begin(), keys.end());
  } else {
    untaken = ", " + std::to_string(keys.size()) + " bytes of its keys not taken";
  }
  Tell("spy left (process " + std::to_string(spies_[i].pid) + ")" + untaken);
  epoll_ctl(epoll_, EPOLL_CTL_DEL, spies_[i].fd, nullptr);
  ::close(spies_[i].fd);
  spies_.erase(spies_.begin() + static_cast<long>(i));
}

int SpyHub::FrameDueInMs() const {
  if (screen_ == nullptr || spies_.empty()) return -1;
  uint64_t version = screen_->Version();
  bool wanted = false;
  for (const Spy& s : spies_) wanted = wanted || !s.sentOnce || s.sentVersion != version;
  if (!wanted) return -1;
  int64_t left = kFrameIntervalMs - (clock_.MonotonicMs() - lastFrameMs_);
  return left < 0 ? 0 : static_cast<int>(left);
}

void SpyHub::HubDisplay::Show(const Screen& s) {
  hub_.inner_.Show(s);
  hub_.screen_ = &s;
  hub_.Service();
}

void SpyHub::HubDisplay::Close(const Screen& s) {
  hub_.inner_.Close(s);
  hub_.screen_ = &s;
  hub_.Flush();
}

bool SpyHub::HubKeyboard::HasKeys() {
  if (!hub_.departed_.empty()) return true;
  for (const Spy& spy : hub_.spies_)
    if (!spy.keys.empty()) return true;
  return hub_.innerKeys_.KeyPressed();
}

bool SpyHub::HubKeyboard::KeyPressed() {
  if (innerScanNext_) return hub_.innerKeys_.KeyPressed();
  if (spyScan_ >= 0) return true;
  // The sockets are looked at every few milliseconds, keys queued or not,
  // so a spy whose queue is empty is read while another's is full.
  if (hub_.clock_.MonotonicMs() - hub_.lastServiceMs_ >= kServiceIntervalMs) hub_.Service();
  return HasKeys();
}

int SpyHub::HubKeyboard::ReadKey() {
  if (innerScanNext_) {
    innerScanNext_ = false;
    return hub_.innerKeys_.ReadKey();
  }
  if (spyScan_ >= 0) {
    int scan = spyScan_;
    spyScan_ = -1;
    return scan;
  }
  // One key from the next source after the last one that gave a key.
  std::vector<int> order;
  order.reserve(hub_.spies_.size() + 2);
  order.push_back(kInner);
  order.push_back(kDeparted);
  for (const Spy& spy : hub_.spies_) order.push_back(spy.fd);
  size_t start = 0;
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == lastSource_) start = i + 1;
  for (size_t n = 0; n < order.size(); ++n) {
    int source = order[(start + n) % order.size()];
    if (source == kInner) {
      if (!hub_.innerKeys_.KeyPressed()) continue;
      lastSource_ = source;
      int k = hub_.innerKeys_.ReadKey();
      if (k == 0) innerScanNext_ = true;
      return k;
    }
    std::deque<uint8_t>* keys = &hub_.departed_;
    if (source != kDeparted) {
      for (Spy& spy : hub_.spies_)
        if (spy.fd == source) keys = &spy.keys;
    }
    if (keys->empty()) continue;
    lastSource_ = source;
    int k = keys->front();
    keys->pop_front();
    // Only whole keys are queued: the scan code is there.
    if (k == 0) {
      spyScan_ = keys->front();
      keys->pop_front();
    }
    return k;
  }
  return 0;
}

int SpyHub::HubKeyboard::PendingTimeoutMs() {
  int inner = hub_.innerKeys_.PendingTimeoutMs();
  int frame = hub_.FrameDueInMs();
  if (inner < 0) return frame;
  if (frame < 0) return inner;
  return inner < frame ? inner : frame;
}

}  // namespace plat
