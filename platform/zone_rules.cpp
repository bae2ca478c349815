// Spans across a change of the local UTC offset, read through mktime and
// localtime_r: the zone rules the C library has for TZ.
#include "platform/zone_rules.h"

#include <ctime>
#include <initializer_list>

#include "platform/calendar.h"

namespace ks {

namespace {

constexpr long kDay = 86400;

std::tm Wall(int y, int m, int d, int secs, int isdst) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = secs / 3600;
  tm.tm_min = secs / 60 % 60;
  tm.tm_sec = secs % 60;
  tm.tm_isdst = isdst;
  return tm;
}

// The instants at which the wall time occurs on the date: none (a skipped
// hour), one, or two (a repeated hour), earliest first. An instant showing
// it is the wall time read as UTC less the offset in force then, and that
// offset is one of those in force a day before, at, or a day after that
// reading (the rules change the offset at most once in a day). Found with
// localtime_r alone: mktime asked for a summer time the zone does not have
// searches years of instants for it, at every call.
int Instants(int y, int m, int d, int secs, std::time_t out[2]) {
  std::tm wall = Wall(y, m, d, secs, 0);
  const std::time_t asUtc = timegm(&wall);
  if (asUtc == static_cast<std::time_t>(-1)) return 0;
  int n = 0;
  for (std::time_t probe : {asUtc - kDay, asUtc, asUtc + kDay}) {
    std::tm at{};
    if (!localtime_r(&probe, &at)) continue;
    const std::time_t t = asUtc - static_cast<std::time_t>(at.tm_gmtoff);
    std::tm back{};
    if (!localtime_r(&t, &back)) continue;
    if (back.tm_year != y - 1900 || back.tm_mon != m - 1 || back.tm_mday != d ||
        back.tm_hour * 3600 + back.tm_min * 60 + back.tm_sec != secs)
      continue;
    if ((n >= 1 && out[0] == t) || (n == 2 && out[1] == t)) continue;
    if (n < 2) out[n++] = t;
  }
  if (n == 2 && out[1] < out[0]) {
    const std::time_t t = out[0];
    out[0] = out[1];
    out[1] = t;
  }
  return n;
}

// The instant the C library gives a wall time that may not exist.
std::time_t Normalised(int y, int m, int d, int secs) {
  std::tm tm = Wall(y, m, d, secs, -1);
  return std::mktime(&tm);
}

}  // namespace

long ZoneShiftSeconds(int year, int month, int day, int startSecs, int stopSecs) {
  tzset();  // the rules of TZ as it is now (localtime_r alone keeps the first it read)
  const bool nextDay = stopSecs <= startSecs;
  const long wall = stopSecs - startSecs + (nextDay ? kDay : 0);
  const CivilDate end = nextDay ? CivilFromDays(DaysFromCivil(year, month, day) + 1) : CivilDate{year, month, day};
  std::time_t s[2], e[2];
  const int ns = Instants(year, month, day, startSecs, s);
  const int ne = Instants(end.year, end.month, end.day, stopSecs, e);
  if (ns == 1 && ne == 1) return static_cast<long>(e[0] - s[0]) - wall;
  if (ns == 0 || ne == 0) {  // a time in a skipped hour: as the C library reads it
    const std::time_t a = Normalised(year, month, day, startSecs);
    const std::time_t b = Normalised(end.year, end.month, end.day, stopSecs);
    if (a == static_cast<std::time_t>(-1) || b == static_cast<std::time_t>(-1)) return 0;
    return static_cast<long>(b - a) - wall;
  }
  // A repeated hour: the readings of the start's own day with the stop after
  // the start; exactly one of them is read, across the change.
  std::time_t same[2];
  const int nsame = Instants(year, month, day, stopSecs, same);
  int readings = 0;
  long real = 0;
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < nsame; ++j)
      if (same[j] > s[i] && same[j] - s[i] < kDay) {
        ++readings;
        real = static_cast<long>(same[j] - s[i]);
      }
  return readings == 1 ? real - wall : 0;
}

}  // namespace ks
