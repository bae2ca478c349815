// Tick arithmetic and the wake-up checks of the popped-down program.
#include "resident/wake.h"

namespace ks {

namespace {
// Turns monotonic nanoseconds into ticks and decides from a WakeState whether the idle limit is
// reached, when to look next and which ringing port counts. TickAt rounds down and NsOfTick rounds
// up, so a wait until NsOfTick(t) ends on tick t, not just short of it. Of the functions here only
// RingWokenPort changes the WakeState, by starting a new quiet period.
constexpr int64_t kNsPerMinute = 60'000'000'000;
}

int64_t TickClock::TickAt(int64_t nowNs) const {
  __int128 elapsed = static_cast<__int128>(nowNs - originNs) * rate;
  if (elapsed < 0) return 0;
  return static_cast<int64_t>(elapsed * kTicksPerMinute / kNsPerMinute);
}

int64_t TickClock::NsOfTick(int64_t tick) const {
  if (tick <= 0) return originNs;
  __int128 scaled = static_cast<__int128>(tick) * kNsPerMinute;
  __int128 per = static_cast<__int128>(kTicksPerMinute) * (rate < 1 ? 1 : rate);
  // At rate 1, tick 1 falls at 54,945,054.9 ns and becomes 54,945,055; one nanosecond less would
  // still read as tick 0.
  return originNs + static_cast<int64_t>((scaled + per - 1) / per);
}

bool IdleDue(const WakeState& w, int64_t tick) {
  return w.idleLimit != 0 && tick - w.idleSince >= static_cast<int64_t>(w.idleLimit);
}

int64_t NextDueTick(const WakeState& w, int64_t tick) {
  int64_t due = -1;
  if (w.idleLimit != 0) due = w.idleSince + w.idleLimit;
  if (w.ringWatched) {
    int64_t ring = tick < w.quietUntil ? w.quietUntil : tick + 1;
    if (due < 0 || ring < due) due = ring;
  }
  return due;
}

unsigned IdleLimitOf(int minutes) {
  // 60 minutes gives 65,520 ticks, but 61 gives 66,612, which is kept as 1,076.
  return static_cast<unsigned>(minutes * kTicksPerMinute) & 0xffffu;
}

int RingCheck(ModemSource& src, const bool watched[5]) {
  int found = 0;
  // Every watched port is read, so a ring on a lower port is not kept
  // for a later tick.
  for (int port = 4; port >= 1; --port)
    if (watched[port] && src.Rang(port) && found == 0) found = port;
  return found;
}

int RingWokenPort(ModemSource& src, const bool watched[5], WakeState& w, int64_t tick, bool held) {
  int port = RingCheck(src, watched);
  if (!port || held || Quiet(w, tick)) return 0;
  StartQuiet(w, tick, kQuietAfterRing);
  return port;
}

}  // namespace ks
