// The "/D" routine trace, the warning tone and the wait of whole seconds.
#include "platform/platform.h"
#include "platform/terminal_signals.h"
#include "store/option_lists.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

void RoutineTag(State& st, Platform& pf, std::string_view tag) {
  if (!st.sw.debug) return;
  std::string line;
  if (tag.size() < 80) line.assign(80 - tag.size(), '-');
  line.append(tag);
  // The trace must not disturb the screen it interrupts: the cursor goes back.
  Screen& s = pf.screen;
  int row = s.row, col = s.col;
  bool visible = s.cursorVisible;
  Locate(s, 21, 1);
  Print(s, line);
  if (!st.sw.quiet) Sound(pf, 4000, 1);
  WaitKey(pf);
  s.row = row;
  s.col = col;
  s.cursorVisible = visible;
}

void WarningBeep(State& st, Platform& pf) {
  if (st.sw.quiet || GetByte(st.sb, pos::kWarningSounds) != entry::kYes) return;
  Sound(pf, 1800, 3);
}

void WaitSeconds(Platform& pf, int seconds) {
  // After a hang-up or an end request nobody is there to read a message.
  if (pf.endRequested) return;
  FlushScreen(pf);
  // Seconds are counted as changes of the clock's last seconds digit, so the
  // first one may be short, as on the PC. The wait never outlasts its
  // seconds of elapsed time, even when the time of day stands still.
  auto lastDigit = [&pf] {
    std::string t = pf.clock->TimeText();
    return t.empty() ? '\0' : t.back();
  };
  const long long until = pf.clock->ElapsedMs() + 1000LL * seconds;
  char last = lastDigit();
  int counted = 0;
  while (counted < seconds && pf.clock->ElapsedMs() < until) {
    if (PendingHangup()) return;  // the terminal went away meanwhile
    pf.clock->SleepMs(50);
    char now = lastDigit();
    if (now != last) {
      ++counted;
      last = now;
    }
  }
}

}  // namespace ks
