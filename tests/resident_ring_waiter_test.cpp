// The ring waiter: a ring wakes the poll, no ring wakes nothing, stopping ends
// the thread and its descriptor, and a line that cannot be waited on falls
// back to the per-tick read.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "resident/ring_waiter.h"
#include "resident/serial_ports.h"

namespace ks {
namespace {

// A modem whose ring indicator the test changes; its wait blocks like
// TIOCMIWAIT until a ring or an interruption.
struct WaitingModem : ModemSource {
  std::mutex mu;
  std::condition_variable cv;
  int rings = 0, seenByWait = 0, seenByRang = 0;
  bool interrupt = false, waiting = false;
  void Ring() {
    std::lock_guard<std::mutex> l(mu);
    ++rings;
    cv.notify_all();
  }
  bool Rang(int) override {
    std::lock_guard<std::mutex> l(mu);
    bool r = rings != seenByRang;
    seenByRang = rings;
    return r;
  }
  ModemWait WaitForChange(int) override {
    std::unique_lock<std::mutex> l(mu);
    waiting = true;
    cv.notify_all();
    cv.wait(l, [&] { return interrupt || rings != seenByWait; });
    waiting = false;
    if (interrupt) {
      interrupt = false;
      return ModemWait::Interrupted;
    }
    seenByWait = rings;
    return ModemWait::Changed;
  }
  void Interrupt(std::thread&) override {
    std::lock_guard<std::mutex> l(mu);
    interrupt = true;
    cv.notify_all();
  }
  void AwaitWaiting() {
    std::unique_lock<std::mutex> l(mu);
    cv.wait(l, [&] { return waiting; });
  }
};

bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

int OpenDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

TEST(ResidentRingWaiter, ARingWakesThePollAndNothingElseDoesUntilStopped) {
  int before = OpenDescriptors();
  WaitingModem m;
  RingWaiter w;
  ASSERT_TRUE(StartRingWaiter(w, m, 2));
  m.AwaitWaiting();
  EXPECT_FALSE(Readable(w.eventFd, 100));  // no ring: no wake-up
  bool watched[5] = {false, false, true, false, false};
  for (int ring = 0; ring < 2; ++ring) {
    m.Ring();
    ASSERT_TRUE(Readable(w.eventFd, 5000));
    EXPECT_EQ(TakeRingEvent(w), RingEvent::Changed);
    EXPECT_EQ(RingCheck(m, watched), 2);
    m.AwaitWaiting();
    EXPECT_FALSE(Readable(w.eventFd, 50));
    EXPECT_EQ(TakeRingEvent(w), RingEvent::None);
  }
  // Unloading or a new port ends the waiter in the middle of its wait.
  StopRingWaiter(w);
  EXPECT_FALSE(w.thread.joinable());
  EXPECT_FALSE(RingWaiterRunning(w));
  EXPECT_EQ(OpenDescriptors(), before);
  StopRingWaiter(w);  // twice is harmless
}

TEST(ResidentRingWaiter, ALineThatCannotBeWaitedOnEndsTheWaiterAndSaysSo) {
  // A source without the wait, and a real line whose driver refuses
  // TIOCMIWAIT (a pseudo-terminal).
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  struct NoWait : ModemSource {
    bool Rang(int) override { return false; }
  } noWait;
  SerialModems pty;
  pty.Watch(1, slave);
  ModemSource* sources[] = {&noWait, &pty};
  for (ModemSource* src : sources) {
    RingWaiter w;
    ASSERT_TRUE(StartRingWaiter(w, *src, 1));
    ASSERT_TRUE(Readable(w.eventFd, 5000));
    EXPECT_EQ(TakeRingEvent(w), RingEvent::Unsupported);
    StopRingWaiter(w);
    EXPECT_FALSE(RingWaiterRunning(w));
  }
  pty.CloseAll();
  close(master);
}

}  // namespace
}  // namespace ks
