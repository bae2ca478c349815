// Today's DayNumber, yesterday's and the time of day in Ticks: the one
// place the program reads today and now from the clock.
#include <cstdlib>

#include "platform/platform.h"
#include "store/store.h"
#include "store/formats.h"

namespace ks {

namespace {

struct Ymd {
  int y = 1980, m = 1, d = 1;
};

Ymd Today(Platform& pf) {
  std::string t = pf.clock->DateText();  // "mm-dd-yyyy"
  Ymd r;
  if (t.size() >= 10) {
    r.m = std::atoi(t.substr(0, 2).c_str());
    r.d = std::atoi(t.substr(3, 2).c_str());
    r.y = std::atoi(t.substr(6, 4).c_str());
  }
  return r;
}

}  // namespace

int TodayNumber(Platform& pf) {
  Ymd t = Today(pf);
  return DayNumber(t.y, t.m, t.d);
}

int YesterdayNumber(Platform& pf) { return PreviousDay(TodayNumber(pf)); }

int SystemDay(Platform& pf) { return ParseDate(pf.clock->DateText(), 0); }

int NowTicks(Platform& pf) {
  int t = ParseTime(pf.clock->TimeText());
  return t < 0 ? 0 : t;
}

}  // namespace ks
