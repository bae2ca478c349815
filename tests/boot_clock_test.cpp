// The resident kernel's clock counts the time the machine slept: it reads
// CLOCK_BOOTTIME through the C library's clock_gettime, so this test stands
// in for that call (the only stand-in in this program: every other clock
// passes through untouched) and lets an hour of suspend go by that
// CLOCK_MONOTONIC never sees.
#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <time.h>

#include "resident/kernel.h"
#include "resident/wake.h"

namespace {

std::atomic<long long> gSleptNs{0};  // suspend time added to CLOCK_BOOTTIME

}  // namespace

extern "C" int clock_gettime(clockid_t id, struct timespec* ts) {
  using Fn = int (*)(clockid_t, struct timespec*);
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "clock_gettime"));
  const int r = real(id, ts);
  const long long slept = gSleptNs.load();
  if (r == 0 && id == CLOCK_BOOTTIME && slept != 0) {
    long long ns = static_cast<long long>(ts->tv_sec) * 1'000'000'000 + ts->tv_nsec + slept;
    ts->tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    ts->tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
  return r;
}

namespace ks {
namespace {

TEST(BootClock, AnHourOfSuspendMakesTheIdleTimeOutDueAndCountsInTheIdleTicks) {
  TickClock clock;
  clock.originNs = MonotonicNs();
  WakeState w;
  w.idleLimit = IdleLimitOf(10);  // pop up after 10 minutes without input
  NoteActivity(w, clock.TickAt(MonotonicNs()));
  EXPECT_FALSE(IdleDue(w, clock.TickAt(MonotonicNs())));
  gSleptNs = 3600LL * 1'000'000'000;  // the lid closed for an hour
  const int64_t now = clock.TickAt(MonotonicNs());
  gSleptNs = 0;
  EXPECT_TRUE(IdleDue(w, now));
  // The idle time the pop-up backdates by holds the hour.
  EXPECT_GE(now - w.idleSince, clock.TickAt(clock.originNs + 3600LL * 1'000'000'000));
}

}  // namespace
}  // namespace ks
