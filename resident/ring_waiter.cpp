// The ring waiter's thread and its hand-over to the kernel's poll.
#include "resident/ring_waiter.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace ks {

namespace {

void Signal(int fd) {
  uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Run(RingWaiter* w) {
  w->src->PrepareWaiter();
  while (!w->stop.load()) {
    ModemWait r = w->src->WaitForChange(w->port);
    if (w->stop.load()) break;
    if (r == ModemWait::Unsupported) {
      w->unsupported.store(true);
      Signal(w->eventFd);
      break;
    }
    if (r == ModemWait::Changed) Signal(w->eventFd);
  }
  w->done.store(true);
}

}  // namespace

bool StartRingWaiter(RingWaiter& w, ModemSource& src, int port) {
  StopRingWaiter(w);
  w.eventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (w.eventFd < 0) return false;
  w.src = &src;
  w.port = port;
  w.stop.store(false);
  w.done.store(false);
  w.unsupported.store(false);
  try {
    w.thread = std::thread(Run, &w);
  } catch (...) {
    close(w.eventFd);
    w.eventFd = -1;
    return false;
  }
  return true;
}

void StopRingWaiter(RingWaiter& w) {
  if (w.thread.joinable()) {
    w.stop.store(true);
    // The interruption may come before the thread is in its wait: repeat it
    // until the thread has seen the stop.
    while (!w.done.load()) {
      w.src->Interrupt(w.thread);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    w.thread.join();
  }
  if (w.eventFd >= 0) close(w.eventFd);
  w.eventFd = -1;
  w.src = nullptr;
}

RingEvent TakeRingEvent(RingWaiter& w) {
  uint64_t count = 0;
  if (w.eventFd < 0 || read(w.eventFd, &count, sizeof count) != static_cast<ssize_t>(sizeof count))
    return RingEvent::None;
  return w.unsupported.load() ? RingEvent::Unsupported : RingEvent::Changed;
}

}  // namespace ks
