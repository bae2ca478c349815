// The idle loop: while no key is waiting, the clock line and the screen saver.
#include "app/kestrune.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "store/store.h"
#include "utility/utility.h"

namespace ks {

// Pause between two polls of an idle keyboard.
static constexpr int kIdlePollMs = 25;

static void RunScreenSaver(State& st, Platform& pf) {
  StoreField(st, pf);
  Locate(pf.screen, 21, 1, false);
  StoreDataFile(st, pf);
  ScreenSaver(st, pf, GetByte(st.sb, pos::kScreenSaveDisplay));
  SetColorByte(pf, GetByte(st.sb, pos::kColors));
  Cls(pf.screen);
  DrawFrame(st, pf);
  SetByte(st.sb, pos::kRedraw, 'r');
  RefreshScreen(st, pf);
}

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
    PlaceMainCursor(st, pf);
    std::string key = PollKey(pf);
    if (!key.empty()) return key;
    pf.clock->SleepMs(kIdlePollMs);
  }
}

}  // namespace ks
