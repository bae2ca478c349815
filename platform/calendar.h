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

// Days from 1 January 1970 for a civil date, and back (proleptic
// Gregorian, any year).
inline constexpr long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct CivilDate {
  int year = 1970, month = 1, day = 1;
};

inline constexpr CivilDate CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  CivilDate c;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2));
  return c;
}

// The ISO weekday of a day count: 1 Monday .. 7 Sunday.
inline constexpr int IsoWeekday(long days) {
  const long w = (days + 3) % 7;  // 1 January 1970 was a Thursday
  return static_cast<int>((w < 0 ? w + 7 : w) + 1);
}

// The ISO week (the year it belongs to and its number, 1..53) of a day count.
struct IsoWeek {
  int year = 1970, week = 1;
};
inline constexpr IsoWeek IsoWeekOf(long days) {
  const long thursday = days - IsoWeekday(days) + 4;  // the week's Thursday names its year
  const int year = CivilFromDays(thursday).year;
  return IsoWeek{year, static_cast<int>((thursday - DaysFromCivil(year, 1, 1)) / 7 + 1)};
}

}  // namespace ks
