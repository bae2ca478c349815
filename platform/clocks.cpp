// The system clock (local time) and a fixed clock for tests.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "platform/calendar.h"
#include "platform/platform.h"

namespace ks {

namespace {

// Gives the program its date, time of day and sleep, from the machine's clock or from one that
// tests set by hand. The environment variable named here can shift or freeze the machine's time:
// ParseWallClockStandIn turns its text into a shift or a fixed moment, and LocalNow applies that
// at each reading. SettleWallClockStandIn rewrites an "@" time as a plain shift, so a reader that
// parses the variable afterwards continues the same running clock instead of starting it again.
// MonotonicMs ignores the variable, and FixedClock moves only through Set and Advance.
constexpr const char* kStandInVariable = "KESTRUNE_NOW";

double MachineNow() {
  struct timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);  // the vDSO: no system call
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// "yyyy-mm-dd hh:mm:ss" as local time, in seconds since 1970.
bool LocalDateTime(const char* text, double& seconds) {
  std::tm tm{};
  char rest = 0;
  // The final %c catches trailing text: a seventh conversion makes the count differ from 6 and the
  // text is refused.
  if (std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &rest) != 6)
    return false;
  // The month is checked first because MonthLength uses it as a table index. 2023-02-29 fails
  // here, as that month has 28 days.
  if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > MonthLength(tm.tm_year, tm.tm_mon) ||
      tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
    return false;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;  // whichever offset the zone has then
  const std::time_t t = mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  seconds = static_cast<double>(t);
  return true;
}

}  // namespace

// out is reset first, so missing or empty text, and refused text too, leave the machine's time
// unchanged.
bool ParseWallClockStandIn(const char* text, double machineNow, WallClockStandIn& out) {
  out = WallClockStandIn{};
  if (!text || !*text) return true;
  if (text[0] == '+' || text[0] == '-') {
    char* end = nullptr;
    const double shift = std::strtod(text, &end);
    // "+90" gives a shift of 90 seconds; "+90s" stops at the "s" and is refused, as are infinity
    // and NaN.
    if (end == text + 1 || *end != '\0' || !std::isfinite(shift)) return false;
    out.shift = shift;
    return true;
  }
  const bool running = text[0] == '@';
  double at = 0;
  if (!LocalDateTime(text + running, at)) return false;
  if (running) {
    // With at 1000 and machineNow 400 the shift is 600, so the clock starts at 1000 and runs on.
    out.shift = at - machineNow;
  } else {
    out.frozen = true;
    out.at = at;
  }
  return true;
}

std::string SettleWallClockStandIn() {
  const char* text = std::getenv(kStandInVariable);
  if (!text || text[0] != '@') {
    WallClockStandIn c;
    if (ParseWallClockStandIn(text, 0, c)) return std::string();
  } else if (WallClockStandIn c; ParseWallClockStandIn(text, MachineNow(), c)) {
    char shift[48];
    // The forced sign matters: the parser takes only text that begins with + or - as a shift, and
    // would try to read a bare number as a date.
    std::snprintf(shift, sizeof shift, "%+.6f", c.shift);
    setenv(kStandInVariable, shift, 1);
    return std::string();
  }
  return std::string(kStandInVariable) + "=" + text +
         ": not a date and time (yyyy-mm-dd hh:mm:ss, after @ to let the clock run, or +seconds)";
}

SystemClock::SystemClock() {
  if (!ParseWallClockStandIn(std::getenv(kStandInVariable), MachineNow(), standIn)) standIn = WallClockStandIn{};
}

// The local time now, and the seconds since midnight with their fraction.
static std::tm LocalNow(const WallClockStandIn& standIn, double* secs) {
  const double now = standIn.frozen ? standIn.at : MachineNow() + standIn.shift;
  // Rounding down, not toward zero, keeps the fraction positive before 1970: -0.25 gives whole -1
  // and fraction 0.75.
  const double whole = std::floor(now);
  const std::time_t t = static_cast<std::time_t>(whole);
  std::tm tm{};
  localtime_r(&t, &tm);
  if (secs) *secs = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + (now - whole);
  return tm;
}

std::string SystemClock::DateText() {
  std::tm tm = LocalNow(standIn, nullptr);
  char b[48];
  std::snprintf(b, sizeof b, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return b;
}

std::string SystemClock::TimeText() {
  std::tm tm = LocalNow(standIn, nullptr);
  char b[48];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return b;
}

double SystemClock::SecondsSinceMidnight() {
  double s = 0;
  LocalNow(standIn, &s);
  return s;
}

void SystemClock::SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

long long MonotonicMs() {
  struct timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void FixedClock::Set(int y, int mo, int d, int h, int mi, int s) {
  year = y;
  month = mo;
  day = d;
  seconds = h * 3600.0 + mi * 60.0 + s;
}

// Carries whole days into the date. From 23:59:30 on 31 December 2023, 60 seconds make 86430,
// which leaves 30 seconds on 1 January 2024. Only positive steps add to elapsed.
void FixedClock::Advance(double secs) {
  if (secs > 0) elapsed += secs;
  seconds += secs;
  while (seconds >= 86400.0) {
    seconds -= 86400.0;
    if (++day > MonthLength(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
}

std::string FixedClock::DateText() {
  char b[48];
  std::snprintf(b, sizeof b, "%02d-%02d-%04d", month, day, year);
  return b;
}

std::string FixedClock::TimeText() {
  // The fraction is dropped, so 3725.9 shows as 01:02:05.
  int s = static_cast<int>(seconds);
  char b[48];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return b;
}

}  // namespace ks
