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

Ymd Today(Clock& clock) {
  std::string t = clock.DateText();  // "mm-dd-yyyy"
  Ymd r;
  if (t.size() >= 10) {
    r.m = std::atoi(t.substr(0, 2).c_str());
    r.d = std::atoi(t.substr(3, 2).c_str());
    r.y = std::atoi(t.substr(6, 4).c_str());
  }
  return r;
}

}  // namespace

int TodayNumber(const StoreContext& sc) {
  Ymd t = Today(*sc.clock);
  return DayNumber(t.y, t.m, t.d);
}

int YesterdayNumber(const StoreContext& sc) { return PreviousDay(TodayNumber(sc)); }

int SystemDay(const StoreContext& sc) { return ParseDate(sc.clock->DateText(), 0); }

int NowTicks(const StoreContext& sc) {
  int t = ParseTime(sc.clock->TimeText());
  return t < 0 ? 0 : t;
}

}  // namespace ks
