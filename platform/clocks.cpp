// The system clock (local time) and a fixed clock for tests.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "platform/calendar.h"
#include "platform/platform.h"

namespace ks {

// The wall clock through the C library's clock_gettime (the vDSO: no
// system call), so that a preloaded stand-in (libfaketime) sees every read.
static std::tm LocalNow(double* secs) {
  struct timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const std::time_t t = ts.tv_sec;
  std::tm tm{};
  localtime_r(&t, &tm);
  if (secs) *secs = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + ts.tv_nsec / 1e9;
  return tm;
}

std::string SystemClock::DateText() {
  std::tm tm = LocalNow(nullptr);
  char b[48];
  std::snprintf(b, sizeof b, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return b;
}

std::string SystemClock::TimeText() {
  std::tm tm = LocalNow(nullptr);
  char b[48];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return b;
}

double SystemClock::SecondsSinceMidnight() {
  double s = 0;
  LocalNow(&s);
  return s;
}

void SystemClock::SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

long long MonotonicMs() {
  struct timespec ts{};
  // The bound of every wait, never a time shown or stored: read past any
  // stand-in for the C library's clock (a frozen clock would make every
  // wait endless), the library's own read only when the call fails.
  if (syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void FixedClock::Set(int y, int mo, int d, int h, int mi, int s) {
  year = y;
  month = mo;
  day = d;
  seconds = h * 3600.0 + mi * 60.0 + s;
}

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
  int s = static_cast<int>(seconds);
  char b[48];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return b;
}

}  // namespace ks
