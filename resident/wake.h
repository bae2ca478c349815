// When the popped-down program wakes: ticks from a monotonic clock, the quiet
// countdown, the idle counter and the ring indicator of the watched port.
#pragma once

#include <cstdint>
#include <thread>

namespace ks {

inline constexpr int kTicksPerMinute = 1092;
inline constexpr int kQuietAfterFirstPopDown = 1;
inline constexpr int kQuietAfterPopDown = 3;
inline constexpr int kQuietAfterRing = 218;
inline constexpr int kReasonHotKey = 6;
inline constexpr int kReasonIdle = 202;

// Ticks counted from elapsed monotonic time (never from wake-ups), so a clock
// that runs rate times fast gives rate times the ticks.
struct TickClock {
  int64_t originNs = 0;
  int rate = 1;
  int64_t TickAt(int64_t nowNs) const;
  // The first moment (ns) at which TickAt reaches tick.
  int64_t NsOfTick(int64_t tick) const;
};

// The kernel's wake-up counters, all in ticks.
struct WakeState {
  int64_t quietUntil = 0;   // hot key and ring are ignored before this tick
  int64_t idleSince = 0;    // tick of the last activity
  unsigned idleLimit = 0;   // 0 = no time-out
  bool ringWatched = false;
};

// Every input byte (and every pop-down) is activity.
inline void NoteActivity(WakeState& w, int64_t tick) { w.idleSince = tick; }
inline void StartQuiet(WakeState& w, int64_t tick, int ticks) { w.quietUntil = tick + ticks; }
inline bool Quiet(const WakeState& w, int64_t tick) { return tick < w.quietUntil; }
// True when the idle counter has reached the limit.
bool IdleDue(const WakeState& w, int64_t tick);
// The next tick at which something is due (the idle time-out, or the next
// ring poll when a port is watched); -1 when nothing is.
int64_t NextDueTick(const WakeState& w, int64_t tick);
// "Time out pop up" minutes as the kernel's limit: the product with 1,092
// taken as a 16-bit pattern.
unsigned IdleLimitOf(int minutes);

enum class ModemWait { Changed, Interrupted, Unsupported };

// The modem lines of the four ports.
struct ModemSource {
  virtual ~ModemSource() = default;
  // True when the port (1..4) has rung since the last call.
  virtual bool Rang(int port) = 0;
  // Blocks (on a ring waiter's thread) until the port's ring indicator
  // changes; Unsupported when the line cannot be waited on.
  virtual ModemWait WaitForChange(int port) {
    (void)port;
    return ModemWait::Unsupported;
  }
  // Makes a WaitForChange in progress on that thread return Interrupted.
  virtual void Interrupt(std::thread& waiter) { (void)waiter; }
  // Runs first on the waiter's thread.
  virtual void PrepareWaiter() {}
};

// The ring check of one tick: the highest-numbered watched port that rang
// (4 down to 1), 0 when none. watched[1..4].
int RingCheck(ModemSource& src, const bool watched[5]);
// The ring check when the ring waiter reports a change: the port to pop up
// for (and the quiet countdown after a ring started), 0 when none rang or the
// ring is ignored (quiet, or held is set: the program is up or on its way).
// The lines are read either way, so an ignored ring does not pop up later.
int RingWokenPort(ModemSource& src, const bool watched[5], WakeState& w, int64_t tick, bool held);

}  // namespace ks
