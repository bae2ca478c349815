// The idle loop: while no key is waiting, the clock line and the screen
// saver. It sleeps until the next 20-second step of the clock (which is also
// when the screen saver can become due), a key or a signal.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/kestrune.h"
#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// Wake just after the step, so the new value is read on the first look.
constexpr int kStepMarginMs = 5;

// The Ticks the clock shows at a whole second of the day.
int TicksAtSecond(long second) {
  second %= 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", second / 3600, second / 60 % 60, second % 60);
  return ParseTime(text);
}

// Milliseconds until the clock's Ticks next change (the seconds round to
// the nearest 20, so the steps fall at :11, :30 and :51 of each minute).
int MsToNextStep(Platform& pf) {
  double secs = pf.clock->SecondsSinceMidnight();
  if (secs < 0) secs = 0;
  long whole = static_cast<long>(std::floor(secs));
  int shownNow = TicksAtSecond(whole);
  for (long k = 1; k <= 60; ++k) {
    if (TicksAtSecond(whole + k) == shownNow) continue;
    int ms = static_cast<int>(std::ceil((static_cast<double>(whole + k) - secs) * 1000.0));
    return std::max(ms, 1) + kStepMarginMs;
  }
  return 20 * 1000;
}

void RunScreenSaver(State& st, Platform& pf) {
  StoreField(st, pf);
  Locate(pf.screen, 21, 1, false);
  StoreDataFile(st, pf);
  ScreenSaver(st, pf, GetByte(st.sb, pos::kScreenSaveDisplay));
  SetColorByte(pf, GetByte(st.sb, pos::kColors));
  Cls(pf.screen);
  BackToDataScreen(st, pf);
}

}  // namespace

std::string IdleLoop(State& st, Platform& pf, int& shown) {
  int t0 = NowTicks(pf);
  while (true) {
    int now = NowTicks(pf);
    // After midnight the idle time counts from midnight.
    if (t0 > now) now += t0;
    if (now - 3 * GetByte(st.sb, pos::kScreenSaverDelay) > t0) {
      RunScreenSaver(st, pf);
      t0 = NowTicks(pf);
    }
    if (now != shown) {
      ShowClockLine(st, pf);
      shown = now;
    }
    PlaceDataCursor(st, pf);
    std::string key = WaitKeyFor(pf, MsToNextStep(pf));
    if (!key.empty()) return key;
  }
}

}  // namespace ks
