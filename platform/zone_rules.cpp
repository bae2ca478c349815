// Spans across a change of the local UTC offset, read through localtime_r
// (and mktime in a zone that counts leap seconds): the zone rules the C
// library has for TZ.
#include "platform/zone_rules.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>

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
// searches years of instants for it, at every call. The midnight that ends
// the day (24:00) is the next day's 00:00.
int Instants(int y, int m, int d, int secs, std::time_t out[2]) {
  if (secs == kDay && m >= 1 && m <= 12) {
    const CivilDate next = CivilFromDays(DaysFromCivil(y, m, d) + 1);
    return Instants(next.year, next.month, next.day, 0, out);
  }
  std::tm wall = Wall(y, m, d, secs, 0);
  const std::time_t asUtc = timegm(&wall);
  if (asUtc == static_cast<std::time_t>(-1)) return 0;
  int n = 0;
  std::time_t tried[3];
  int ntried = 0;
  for (std::time_t probe : {asUtc - kDay, asUtc, asUtc + kDay}) {
    std::tm at{};
    if (!localtime_r(&probe, &at)) continue;
    const std::time_t t = asUtc - static_cast<std::time_t>(at.tm_gmtoff);
    // The same offset again gives the same instant, already taken or not.
    bool seen = false;
    for (int i = 0; i < ntried; ++i) seen = seen || tried[i] == t;
    if (seen) continue;
    tried[ntried++] = t;
    std::tm back{};
    if (!localtime_r(&t, &back)) continue;
    // Field by field: a leap second (23:59:60) is not the next minute's start.
    if (back.tm_year != y - 1900 || back.tm_mon != m - 1 || back.tm_mday != d || back.tm_hour != secs / 3600 ||
        back.tm_min != secs / 60 % 60 || back.tm_sec != secs % 60)
      continue;
    if (n < 2) out[n++] = t;
  }
  if (n == 2 && out[1] < out[0]) {
    const std::time_t t = out[0];
    out[0] = out[1];
    out[1] = t;
  }
  return n;
}

// The offset in force at t, when localtime_r's wall time there is t plus
// that offset (a zone that counts leap seconds shows other seconds).
bool PlainOffsetAt(std::time_t t, long& offset) {
  std::tm at{};
  if (!localtime_r(&t, &at)) return false;
  offset = at.tm_gmtoff;
  const std::time_t wall = t + offset;
  long days = static_cast<long>(wall / kDay);
  if (days * kDay > wall) --days;
  const long secs = static_cast<long>(wall - days * kDay);
  const CivilDate c = CivilFromDays(days);
  return at.tm_year == c.year - 1900 && at.tm_mon == c.month - 1 && at.tm_mday == c.day &&
         at.tm_hour * 3600L + at.tm_min * 60L + at.tm_sec == secs;
}

// The instant of a wall time with one reading: its one instant, or for a
// time in a skipped hour (or day) the instant mktime gives it just after
// reading a time of the day before. mktime starts from the offset of its
// call before: where the zone calls both offsets standard time (Moscow in
// 2011) a skipped time read after one side of the change is read by that
// side's offset, and the answer would lean on whatever was read last; in
// other zones either start gives the same. A day or time past its end runs
// on into the next ones. False for a time in a repeated hour, in a zone
// that counts leap seconds (it shows no wall time at a reading as UTC less
// its offset) and under rules that move the clock on and back within a day.
bool OneReading(int y, int m, int d, int secs, std::time_t& out) {
  std::tm wall = Wall(y, m, d, secs, 0);
  const std::time_t asUtc = timegm(&wall);  // and the fields run on into their days
  if (asUtc == static_cast<std::time_t>(-1)) return false;
  std::time_t at[2];
  const int n = Instants(wall.tm_year + 1900, wall.tm_mon + 1, wall.tm_mday,
                         wall.tm_hour * 3600 + wall.tm_min * 60 + wall.tm_sec, at);
  out = at[0];
  if (n != 0) return n == 1;
  long before = 0, after = 0;
  if (!PlainOffsetAt(asUtc - kDay, before) || !PlainOffsetAt(asUtc + kDay, after) || after <= before) return false;
  const std::time_t dayBefore = asUtc - kDay;
  std::tm start{};
  if (!localtime_r(&dayBefore, &start)) return false;
  std::mktime(&start);
  std::tm tm = Wall(y, m, d, secs, -1);
  out = std::mktime(&tm);
  return out != static_cast<std::time_t>(-1);
}

// The instant mktime gives a wall time (of a repeated hour the reading of
// the offset its call before gave).
std::time_t Normalised(int y, int m, int d, int secs) {
  std::tm tm = Wall(y, m, d, secs, -1);
  return std::mktime(&tm);
}

// The stretch of instants last seen to keep one offset, for the TZ it was
// seen under. It is seen through offsets read at most a day apart, all the
// same: the zone database never changes an offset twice within four days
// (the nearest two are 95 hours apart, Africa/Freetown in 1939), so one
// offset a day apart is that offset all the way between. A TZ that spells
// out its own rules (a POSIX string with dates, which hold a comma) may
// change sooner, and is read by the rule at every span. Without TZ the C
// library reads the system's zone file again when it has changed, at every
// tzset: a stretch seen then is kept a second at most, so that a zone
// changed while the program runs is followed within that second.
struct OneOffsetStretch {
  bool known = false;
  bool tzSet = false;
  std::string tz;
  std::time_t from = 0, to = 0;
  long offset = 0;
  std::chrono::steady_clock::time_point since{};

  bool SameTz(const char* now) const {
    return (now != nullptr) == tzSet && (now == nullptr || tz == now);
  }
  // Whether [lo, hi] lies in one offset, reading the offsets it does not
  // yet know (and keeping what it learns).
  bool Covers(std::time_t lo, std::time_t hi) {
    const char* now = std::getenv("TZ");
    if (now != nullptr && std::strchr(now, ',') != nullptr) return false;
    if (!SameTz(now)) {
      known = false;
      tzSet = now != nullptr;
      tz = now ? now : "";
    }
    if (known && !tzSet && std::chrono::steady_clock::now() - since > std::chrono::seconds(1)) known = false;
    if (known && lo >= from && hi <= to) return true;
    tzset();  // the rules of TZ as it is now
    if (known && lo <= to + kDay && hi >= from - kDay) return Grow(lo, hi);
    long off = 0;
    if (!PlainOffsetAt(lo, off) || off <= -kDay || off >= kDay) return false;
    known = true;
    from = to = lo;
    offset = off;
    since = std::chrono::steady_clock::now();
    return Grow(lo, hi);
  }
  // Reads on from the stretch's ends a day at a time to lo and hi, a day
  // past them where that day keeps the offset too (the next spans mostly
  // lie a little later or earlier).
  bool Grow(std::time_t lo, std::time_t hi) {
    while (to < hi) {
      if (!Reach(to + kDay) && !(hi < to + kDay && Reach(hi))) return false;
    }
    while (from > lo) {
      if (!Reach(from - kDay) && !(lo > from - kDay && Reach(lo))) return false;
    }
    return true;
  }
  // Takes t, at most a day beyond an end, into the stretch when its offset
  // is the stretch's.
  bool Reach(std::time_t t) {
    long off = 0;
    if (!PlainOffsetAt(t, off) || off != offset) return false;
    if (t > to) to = t;
    if (t < from) from = t;
    return true;
  }
};

// The program reads its zone from one thread at a time; each thread that
// asks keeps its own stretch.
thread_local OneOffsetStretch stretch;

}  // namespace

long ZoneShiftSecondsByRule(int year, int month, int day, int startSecs, int stopSecs) {
  tzset();  // the rules of TZ as it is now (localtime_r alone keeps the first it read)
  const bool nextDay = stopSecs <= startSecs;
  const long wall = stopSecs - startSecs + (nextDay ? kDay : 0);
  const CivilDate end = nextDay ? CivilFromDays(DaysFromCivil(year, month, day) + 1) : CivilDate{year, month, day};
  std::time_t s[2], e[2];
  const int ns = Instants(year, month, day, startSecs, s);
  const int ne = Instants(end.year, end.month, end.day, stopSecs, e);
  if (ns == 1 && ne == 1) return static_cast<long>(e[0] - s[0]) - wall;
  if (ns == 0 || ne == 0) {  // a time in a skipped hour
    std::time_t a = 0, b = 0;
    if (OneReading(year, month, day, startSecs, a) && OneReading(end.year, end.month, end.day, stopSecs, b))
      return static_cast<long>(b - a) - wall;
    a = Normalised(year, month, day, startSecs);
    b = Normalised(end.year, end.month, end.day, stopSecs);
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

// Every instant the rule reads for a span of real date and times lies
// within a day before its start and a day after its stop (read as UTC).
// When one offset holds there, each time has one instant, that offset
// before its reading as UTC, and the span is its wall clock.
long ZoneShiftSeconds(int year, int month, int day, int startSecs, int stopSecs) {
  const bool real = month >= 1 && month <= 12 && day >= 1 && day <= MonthLength(year, month) && startSecs >= 0 &&
                    startSecs < kDay && stopSecs >= 0 && stopSecs <= kDay;
  if (real) {
    const std::time_t start = static_cast<std::time_t>(DaysFromCivil(year, month, day) * kDay + startSecs);
    const long wall = stopSecs - startSecs + (stopSecs <= startSecs ? kDay : 0);
    if (stretch.Covers(start - kDay, start + wall + kDay)) return 0;
  }
  return ZoneShiftSecondsByRule(year, month, day, startSecs, stopSecs);
}

}  // namespace ks
