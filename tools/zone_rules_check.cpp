// Checks the zone rules' answers against the rule as it first stood (read
// in full at every span, kept below as it was) over whole years of spans,
// zone by zone: the spans of every day at many start and stop times, and
// on the days around each change of offset every few minutes, in date
// order, in reverse and shuffled (the shortcut keeps what it saw between
// calls). Prints each zone's count of spans and every difference; exits 1
// on a difference. Built beside the core library by hand:
//   c++ -std=c++20 -O2 -I. tools/zone_rules_check.cpp build/libkestrune_core.a -o zone_rules_check
//   ./zone_rules_check --years=1970-2040 Europe/Berlin right/Europe/London "CET-1CEST,M3.5.0,M10.5.0/3"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "platform/zone_rules.h"

namespace before {

using namespace ks;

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

long Reference(int year, int month, int day, int startSecs, int stopSecs) {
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


}  // namespace before

namespace {

struct Span {
  int y, m, d, start, stop;
};

long Offset(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_gmtoff;
}

// The spans of one year: every day at starts every hour (and the half
// hours) with stops from a minute to a day later, the end of the day and
// the same time the next day; the three days around a change every ten
// minutes to stops every quarter hour through the next day.
std::vector<Span> YearSpans(int year) {
  std::vector<Span> out;
  const int later[] = {60, 1200, 2400, 3600, 5400, 9000, 28800, 50400, 82800, 86340};
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= ks::MonthLength(year, m); ++d) {
      const long days = ks::DaysFromCivil(year, m, d);
      const std::time_t noon = days * 86400 + 43200;
      const bool near = Offset(noon - 2 * 86400) != Offset(noon + 2 * 86400) ||
                        Offset(noon - 86400) != Offset(noon + 86400) || Offset(noon - 43200) != Offset(noon + 43200);
      if (near) {
        for (int s = 0; s < 86400; s += 600)
          for (int e = 0; e <= 86400; e += 900) out.push_back({year, m, d, s, e});
        continue;
      }
      for (int s = 0; s < 86400; s += 1800) {
        for (int l : later) out.push_back({year, m, d, s, (s + l) % 86400});
        out.push_back({year, m, d, s, 86400});
        out.push_back({year, m, d, s, s});
      }
    }
  }
  return out;
}

long Check(const std::string& zone, const std::vector<int>& years, long& spans, long& unsteady) {
  setenv("TZ", zone.c_str(), 1);
  tzset();
  long diffs = 0;
  std::mt19937 rng(12345);
  for (int year : years) {
    std::vector<Span> all = YearSpans(year);
    for (int order = 0; order < 3; ++order) {
      if (order == 1) std::reverse(all.begin(), all.end());
      if (order == 2) std::shuffle(all.begin(), all.end(), rng);
      for (const Span& s : all) {
        const long want = before::Reference(s.y, s.m, s.d, s.start, s.stop);
        const long fast = ks::ZoneShiftSeconds(s.y, s.m, s.d, s.start, s.stop);
        const long rule = order == 0 ? ks::ZoneShiftSecondsByRule(s.y, s.m, s.d, s.start, s.stop) : want;
        ++spans;
        if (fast != want || rule != want) {
          // The rule as it stood read a time in a skipped or repeated hour
          // through mktime, whose answer there leans on the offset of the
          // call before: such an answer is only counted.
          long primed[2];
          for (int p = 0; p < 2; ++p) {  // mktime left on the offset of the day before, or after
            std::tm tm{};
            tm.tm_year = s.y - 1900;
            tm.tm_mon = s.m - 1;
            tm.tm_mday = s.d + (p == 0 ? -1 : 2);
            tm.tm_hour = 12;
            tm.tm_isdst = -1;
            std::mktime(&tm);
            primed[p] = before::Reference(s.y, s.m, s.d, s.start, s.stop);
          }
          auto either = [&](long v) { return v == primed[0] || v == primed[1]; };
          if (primed[0] != primed[1] && either(fast) && (either(rule) || rule == want)) {
            if (++unsteady <= 5)
              std::printf("UNSTEADY before %s %04d-%02d-%02d %d..%d: before %ld or %ld, now %ld\n", zone.c_str(), s.y,
                          s.m, s.d, s.start, s.stop, primed[0], primed[1], fast);
            continue;
          }
          if (++diffs <= 20)
            std::printf("DIFF %s %04d-%02d-%02d %d..%d: before %ld, now %ld, by rule %ld (order %d)\n", zone.c_str(),
                        s.y, s.m, s.d, s.start, s.stop, want, fast, rule, order);
        }
      }
    }
  }
  return diffs;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> years;
  std::vector<std::string> zones;
  for (int i = 1; i < argc; ++i) {
    int a = 0, b = 0;
    if (std::sscanf(argv[i], "--years=%d-%d", &a, &b) == 2) {
      for (int y = a; y <= b; ++y) years.push_back(y);
    } else if (std::strncmp(argv[i], "--years=", 8) == 0) {
      for (const char* p = argv[i] + 8; *p;) {
        years.push_back(std::atoi(p));
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
      }
    } else {
      zones.push_back(argv[i]);
    }
  }
  if (years.empty()) years = {1990, 2011, 2014, 2020, 2026};
  long total = 0, diffs = 0;
  for (const std::string& z : zones) {
    long spans = 0, unsteady = 0;
    const long d = Check(z, years, spans, unsteady);
    std::printf("%s: %ld spans, %ld differences, %ld unsteady before\n", z.c_str(), spans, d, unsteady);
    total += spans;
    diffs += d;
  }
  std::printf("all: %ld spans, %ld differences\n", total, diffs);
  return diffs == 0 ? 0 : 1;
}
