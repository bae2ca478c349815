// A thread that sleeps until a watched serial line rings, so that a watched
// line costs the kernel no wake-ups; lines that cannot be waited on are read
// once per tick instead.
#pragma once

#include <atomic>
#include <thread>

#include "resident/wake.h"

namespace ks {

// The waiter of one port. Its eventfd becomes readable at each change the
// source reports, and once more when the source cannot wait (then the waiter
// has ended and the line is to be read each tick).
struct RingWaiter {
  int eventFd = -1;
  int port = 0;
  ModemSource* src = nullptr;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::atomic<bool> unsupported{false};
};

enum class RingEvent { None, Changed, Unsupported };

// Starts waiting on the port; false (nothing started) when no eventfd can be
// made or the thread cannot start.
bool StartRingWaiter(RingWaiter& w, ModemSource& src, int port);
// Ends the thread (interrupting a wait in progress) and closes the eventfd.
// Safe on a waiter that never started or has already ended.
void StopRingWaiter(RingWaiter& w);
inline bool RingWaiterRunning(const RingWaiter& w) { return w.eventFd >= 0; }
// Takes what made the eventfd readable.
RingEvent TakeRingEvent(RingWaiter& w);

}  // namespace ks
