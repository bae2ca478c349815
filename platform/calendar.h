// The calendar: one leap rule and the month lengths, for every date the
// program reads, counts or moves on.
#pragma once

namespace ks {

inline constexpr bool LeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days in the month (1..12) of the year.
inline constexpr int MonthLength(int year, int month) {
  constexpr int kLength[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && LeapYear(year)) return 29;
  return kLength[month];
}

}  // namespace ks
