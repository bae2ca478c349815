// The idle screen saver: a blank screen or a clock that moves once a minute.
// Between minutes it sleeps until the next one or a key.
#include <cmath>

#include "platform/platform.h"
#include "store/option_lists.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

std::string SaverTimeText(std::string_view hhmmss) {
  std::string t(hhmmss.substr(0, 8));
  t.resize(8, ' ');
  std::string hh = t.substr(0, 2);
  t.replace(5, 3, hh < "12" ? " am" : " pm");
  if (hh >= "13") {
    std::string twelve = NumText(static_cast<long>(TextValue(hh)) - 12);
    t.replace(0, 2, twelve.substr(twelve.size() - 2));
  } else if (hh == "00") {
    t.replace(0, 2, "12");
  }
  if (t[0] == '0') t[0] = ' ';
  return t;
}

// RND: a value in [0, 1) from the platform's random source.
static double Rnd(Platform& pf) { return static_cast<double>(pf.rng()) / 4294967296.0; }

static void ShowClock(Platform& pf, const std::string& text) {
  int row = static_cast<int>(RoundHalfEven(Rnd(pf) * 24 + 1));
  int col = static_cast<int>(RoundHalfEven(Rnd(pf) * 71 + 1));
  SetColor(pf.screen, 0, 0);
  Cls(pf.screen);
  Locate(pf.screen, row, col);
  int c = static_cast<int>(RoundHalfEven(Rnd(pf) * 14 + 1));
  SetColor(pf.screen, c, 0);
  Print(pf.screen, text);
  SetColor(pf.screen, c + 16, 0);  // the colon blinks
  Locate(pf.screen, row, col + 2);
  Print(pf.screen, ":");
}

void ScreenSaver(State& st, Platform& pf, uint8_t code) {
  RoutineTag(st, pf, std::string("bs") + static_cast<char>(code));
  bool first = true;
  char shownMinute = 0;
  while (true) {
    if (code == entry::kSaverBlank) {
      if (first) {
        SetColor(pf.screen, 0, 0);
        Cls(pf.screen);
      }
    } else {
      std::string now = pf.clock->TimeText();
      char minute = now.size() > 4 ? now[4] : 0;
      if (first || minute != shownMinute) {
        ShowClock(pf, SaverTimeText(now));
        shownMinute = minute;
      }
    }
    first = false;
    // Just past the next minute (the clock moves then; the blank screen
    // only looks once a minute whether a key came).
    double secs = pf.clock->SecondsSinceMidnight();
    int ms = static_cast<int>(std::ceil((60.0 - std::fmod(secs < 0 ? 0 : secs, 60.0)) * 1000.0)) + 5;
    if (!WaitKeyFor(pf, ms).empty()) return;  // the key only ends the saver
  }
}

}  // namespace ks
