// Dates, clock times, durations and numbers to and from their text forms.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace {

using ks::DayNumber;

// Checks the conversions between text and the program's packed dates, clock ticks and numbers, in
// both directions. Most tests run a table of cases through one conversion and attach the failing
// input to the message. Dates are expected as day numbers of 384 per year from 1980, 32 per month,
// plus the day, so 31 December 2050 is 384 * 70 + 32 * 11 + 31. Times are counted in ticks of 20
// seconds, 180 to the hour, so 9:05 is 9 * 180 + 15 = 1635. The clock test sets a fixed date and
// time, so its results do not depend on the machine's clock.
struct DateParseCase {
  const char* text;
  uint8_t code;
  int expected;
};

// The code picks the order of day and month: '1' and '3' read the month first, '2', '4' and '6'
// the day first, '0' a month name in either letter case. Code 0 reads month-day-year with dashes.
// A text that gives no date from 1980 to 2050 yields -1, which cannot be mistaken for a day number
// because those start at 1.
TEST(UtilityParseDate, Table) {
  const DateParseCase cases[] = {
      {"29Feb1996", '0', DayNumber(1996, 2, 29)},
      {"02/29/1900", '1', -1},                      // outside the range
      {"02-29-2000", 0, DayNumber(2000, 2, 29)},    // system date form
      {"02-29-1997", 0, -1},
      {"01-01-1980", 0, 1},
      {"12-31-2050", 0, 384 * 70 + 32 * 11 + 31},
      {"01-01-2051", 0, -1},
      {"12-31-1979", 0, -1},
      {" 5sep1994", '0', DayNumber(1994, 9, 5)},
      {"05xyz1994", '0', -1},
      {"05Aug1994", '0', DayNumber(1994, 8, 5)},
      {"05Oct1994", '0', DayNumber(1994, 10, 5)},
      {"05Nov1994", '0', DayNumber(1994, 11, 5)},
      {"05Dec1994", '0', DayNumber(1994, 12, 5)},
      {"05FEB1994", '0', DayNumber(1994, 2, 5)},
      {"31/12/1999", '2', DayNumber(1999, 12, 31)},
      {"31-04-1999", '6', -1},                      // April has 30 days
      {"04 30 1999", '3', DayNumber(1999, 4, 30)},
      {"30 04 1999", '4', DayNumber(1999, 4, 30)},
      {"13/01/1990", '1', -1},
      {"00-10-1990", 0, -1},
      {"10-00-1990", 0, -1},
      {"", 0, -1},
      {"1994", '1', -1},
  };
  // The cast prints the code as a number; a bare uint8_t would go out as a character, and code 0
  // as an invisible NUL.
  for (const auto& c : cases)
    EXPECT_EQ(ks::ParseDate(c.text, c.code), c.expected) << '"' << c.text << "\" code " << int(c.code);
}

struct DateFormatCase {
  int n;
  uint8_t code;
  // False leaves the year off, as in " 1/05" for " 1/05/94"; an unset date gives eight blanks
  // either way.
  bool longForm;
  const char* expected;
};

// Code 'i' needs a true count of days, not the day number with its gaps: 1 January 1980 and 1
// January 1994 come out 5114 apart, while their day numbers differ by 384 * 14 = 5376.
TEST(UtilityFormatDate, Table) {
  const int jan5 = DayNumber(1994, 1, 5);
  const DateFormatCase cases[] = {
      {jan5, '1', true, " 1/05/94"},   {jan5, '1', false, " 1/05"},
      {jan5, '0', true, " 5Jan94"},    {jan5, '0', false, " 5Jan"},
      {jan5, '3', true, " 1  5 94"},   {jan5, '3', false, " 1  5"},
      {jan5, '4', true, " 5  1 94"},   {jan5, '2', true, " 5/01/94"},
      {jan5, '5', true, " 1-05-94"},   {jan5, '6', true, " 5-01-94"},
      {jan5, '6', false, " 5-01"},     {jan5, '9', true, " 5/01/94"},
      {jan5, 'y', true, "00940105"},   {jan5, 'y', false, "0105"},
      {DayNumber(1994, 1, 1), 'i', true, " 0034335"},
      {1, 'i', true, " 0029221"},
      {DayNumber(2003, 11, 15), '0', true, "15Nov03"},
      {384 * 70 + 32 * 11 + 31, '2', true, "31/12/50"},
      {DayNumber(2012, 10, 21), 'y', true, "00121021"},
      {0, '1', true, "        "},      {-5, '0', false, "        "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ks::FormatDate(c.n, c.code, c.longForm), c.expected)
        << c.n << " code " << c.code << (c.longForm ? " long" : " short");
}

TEST(UtilityFormatDate, RoundTripsThroughParse) {
  for (int y : {1980, 1996, 2000, 2050})
    for (int m = 1; m <= 12; ++m) {
      // Day 28 exists in every month, so one day serves the whole loop.
      int n = DayNumber(y, m, 28);
      // The formatted year has two digits, so it is cut off and the full year put on: "28/01/80"
      // keeps "28/01/" and becomes "28/01/1980". With a month name the part kept is five
      // characters, "28Jan".
      EXPECT_EQ(ks::ParseDate(ks::FormatDate(n, '2', true).substr(0, 6) + std::to_string(y), '2'), n);
      EXPECT_EQ(ks::ParseDate(ks::FormatDate(n, '0', true).substr(0, 5) + std::to_string(y), '0'), n);
    }
}

// Today and now are read from the clock the store's context carries: a file
// table and a clock alone, no platform.
TEST(UtilityClockValues, TodayAndNowFromTheContextsClock) {
  struct Case {
    int y, mo, d, h, mi;
    // Yesterday can't be today's number less one across a month end: 1 March 2028 is 65 within its
    // year and 29 February is 61.
    int yesterday;  // DayNumber
    int now;        // Ticks
    int systemDay;  // -1 outside 1980..2050
  } cases[] = {
      {2026, 12, 20, 9, 5, DayNumber(2026, 12, 19), 1635, DayNumber(2026, 12, 20)},
      {2027, 1, 1, 0, 0, DayNumber(2026, 12, 31), 0, DayNumber(2027, 1, 1)},
      {2028, 3, 1, 13, 40, DayNumber(2028, 2, 29), 13 * 180 + 120, DayNumber(2028, 3, 1)},
      {2051, 6, 2, 12, 0, DayNumber(2051, 6, 1), 12 * 180, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d);
    ks::FileTable files;
    ks::FixedClock fixed;
    fixed.Set(c.y, c.mo, c.d, c.h, c.mi, 0);
    const ks::StoreContext sc(files, &fixed);
    // Today and yesterday still get numbers in 2051, while SystemDay reports -1 for the same
    // clock.
    EXPECT_EQ(ks::TodayNumber(sc), DayNumber(c.y, c.mo, c.d));
    EXPECT_EQ(ks::YesterdayNumber(sc), c.yesterday);
    EXPECT_EQ(ks::NowTicks(sc), c.now);
    EXPECT_EQ(ks::SystemTicks(sc), c.now);
    EXPECT_EQ(ks::SystemDay(sc), c.systemDay);
  }
}

// Seconds are rounded to ticks on their own before they are added. For 09:05:30, 1.5 ticks round
// to 2 and give 1637; rounding the sum 1636.5 half to even would give 1636. Minute 60 is accepted
// and 61 refused, so 24:60:59 is 4320 + 180 + 3 = 4503. The seconds may be left out.
TEST(UtilityParseTime, Table) {
  const std::pair<const char*, int> cases[] = {
      {"24:00:00", 4320},  {"24:60:59", 4503},  {"25:00:00", -1},
      {"09:05:00", 1635},  {"09:05:10", 1635},  // 10 s rounds down
      {"09:05:30", 1637},  {"09:05:50", 1637},  // 2.5 ticks to even
      {"00:61:00", -1},    {"00:00:70", -1},    {"-1:00:00", -1},
      {"00:00:00", 0},     {"13:40", 13 * 180 + 120},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ks::ParseTime(text), expected) << text;
}

struct TicksCase {
  double value;
  uint8_t code;
  // Divides the ticks for code 'u': 54 with unit 18 shows 3. Zero shows the ticks undivided.
  double unit;
  int width;
  // True keeps '.' as the decimal character whatever the settings say.
  bool plain;
  const char* expected;
};

TEST(UtilityFormatTicks, Table) {
  ks::SettingsBlock sb;
  // The two characters are swapped from the plain form, so a result shows whether the settings
  // were used.
  ks::SetByte(sb, ks::pos::kDecimalChar, ',');
  ks::SetByte(sb, ks::pos::kThousandsDelimiter, '.');
  const TicksCase cases[] = {
      {1635, 24, 0, 5, true, " 9:05"},
      {2430, 12, 0, 5, true, " 1:30"},   // 13:30 on the 12-hour clock
      {45, 12, 0, 5, true, "12:15"},     // 00:15
      {2250, 12, 0, 5, true, "12:30"},
      {4320, 12, 0, 5, true, "12:00"},
      {4500, 12, 0, 5, true, "*****"},
      {54, 24, 0, 5, true, " 0:18"},
      {54, 'h', 0, 5, true, " 0.30"},
      {54, 'h', 0, 5, false, " 0,30"},   // the settings' decimal character
      {54, 'u', 18, 5, true, "    3"},
      {54, 'u', 0, 5, true, "   54"},
      {54, 'd', 0, 5, true, "0.013"},
      {1620, 'd', 0, 5, true, "0.375"},
      {270, 'h', 0, 5, true, " 1.50"},
      {18, 'h', 0, 5, true, " 0.10"},
      {15, 24, 0, 5, true, " 0:05"},
      {18015, 24, 0, 5, true, "100:0"},  // cut to the width
      {-40, 24, 0, 5, true, " 0:00"},
      {2430, 12, 0, 8, true, "    1:30"},
      {53.5, 24, 0, 5, true, " 0:18"},   // half to even: 54
      {54.5, 'u', 1, 5, true, "   54"},
      {1500, 'u', 1, 7, false, "  1.500"},  // delimiter from the settings
      {1635, 24, 0, 0, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ks::FormatTicks(sb, c.value, c.code, c.unit, c.width, c.plain), c.expected)
        << c.value << " code " << int(c.code);
}

struct NumberCase {
  double x;
  // q is the room for the whole part, with its sign and delimiters, and r the number of decimals.
  // With r above 0 the point adds one, so q 6 and r 2 fill 6 + 1 + 2 = 9 characters. A negative r
  // rounds to the left of the point: 1250 with r -2 becomes 1300.
  int q, r;
  uint8_t delimiter;
  // Decides whether a zero shows: without it 0 prints as blanks and 0.5 as ".50".
  bool keepZero;
  uint8_t decimal;
  // Three characters of symbol, then the side. With 'l' the symbol takes over padding blanks and
  // the width stays; with 'r' it is added after the number, so 9 characters become 12.
  const char* currency;
  const char* expected;
};

TEST(UtilityFormatNumber, Table) {
  const NumberCase cases[] = {
      {1234.5, 6, 2, ',', false, '.', "", " 1,234.50"},
      {1234.5, 3, 2, ',', false, '.', "", "1234.5"},        // too wide: first 6 characters
      {123456, 3, 0, ',', false, '.', "", "123"},
      {0, 6, 2, ',', false, '.', "", "         "},
      {0, 1, 3, 0, true, '.', "", "0.000"},
      {0, 5, 0, 0, true, '.', "", "    0"},
      {0.5, 3, 2, 0, false, '.', "", "   .50"},
      {0.5, 3, 2, 0, true, '.', "", "  0.50"},
      {2.675, 3, 2, 0, false, '.', "", "  2.68"},           // the written digits round
      {static_cast<float>(1.005), 3, 2, 0, false, '.', "", "  1.01"},
      {999.996, 6, 2, ',', false, '.', "", " 1,000.00"},
      {2.5, 5, 0, 0, false, '.', "", "    3"},
      {0.0125, 1, 3, 0, true, '.', "", "0.013"},
      {1234, 4, 0, ',', false, '.', "", "1234"},             // q 4 has no delimiter
      {1234, 5, 0, ',', false, '.', "", "1,234"},
      {1234567, 7, 0, ',', false, '.', "", "1234567"},      // no blank to absorb it
      {1234567, 9, 0, ',', false, '.', "", " 1234,567"},    // millions need q > 9
      {1234567, 10, 0, ',', false, '.', "", " 1,234,567"},
      {1234567890, 12, 0, ',', false, '.', "", "1234,567,890"},
      {1234567890, 13, 0, ',', false, '.', "", "1,234,567,890"},
      {1234.5, 6, 2, '.', false, ',', "", " 1.234,50"},
      {1234.5, 6, 2, ' ', false, ',', "", " 1 234,50"},
      {1234.5, 8, 2, ',', false, '.', "$  l", "  $1,234.50"},
      {1234.5, 5, 2, ',', false, '.', "$  l", "1,234.50"},  // no room: no symbol
      {12.5, 6, 2, ',', false, '.', "kr l", "  kr12.50"},
      {12.5, 6, 2, ',', false, '.', "USDr", "    12.50USD"},
      {12.5, 6, 2, ',', false, '.', "USD", "    12.50"},    // 3 characters: no currency
      {1234.5, 3, 2, ',', false, '.', "USDr", "1234.5"},    // overflow: no currency
      {1e15, 15, 0, 0, false, '.', "", "100000000000000"},
      {1250, 6, -2, 0, false, '.', "", "  1300"},
      {-12.5, 6, 2, 0, false, '.', "", "   -12.50"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ks::FormatNumber(c.x, c.q, c.r, c.delimiter, c.keepZero, c.decimal, c.currency),
              c.expected)
        << c.x << " q " << c.q << " r " << c.r;
}

TEST(UtilityFormatNumber, ClampsWidthsAndReportsIt) {
  bool clamped = false;
  // q is held to 15, so the width is 15 + 1 + 2 = 18: 14 blanks and "5.00".
  EXPECT_EQ(ks::FormatNumber(5, 20, 2, 0, true, '.', "", &clamped), std::string(14, ' ') + "5.00");
  EXPECT_TRUE(clamped);
  // r is held to 10, which gives 1 + 1 + 10 = 12 characters.
  EXPECT_EQ(ks::FormatNumber(5, 1, 12, 0, true, '.', "", &clamped), "5.0000000000");
  EXPECT_TRUE(clamped);
  EXPECT_EQ(ks::FormatNumber(5, 1, -9, 0, true, '.', "", &clamped), "0");
  EXPECT_TRUE(clamped);
  // Both values sit on their upper limits and are accepted. The flag is still true from the call
  // before, so this also shows that a call clears it.
  ks::FormatNumber(5, 15, 10, 0, true, '.', "", &clamped);
  EXPECT_FALSE(clamped);
}

TEST(UtilityFormatNumber, OutOfRangeValuesStayInWidth) {
  // Only the length is checked, 6 + 1 + 2, because columns to the right would shift if a value
  // that can't be shown changed the width.
  for (double x : {1e20, -1e20, 1e-30, double(NAN), double(INFINITY), -double(INFINITY)})
    EXPECT_EQ(ks::FormatNumber(x, 6, 2, ',', true, '.', "").size(), 9u) << x;
}

// Only the given decimal character splits the number, and other separators are passed over:
// "1.234,5" with ',' is 1234.5. When the decimal character is a blank, leading blanks must not
// count as one, so "  12 50" is 12.5. Text with no digits gives 0, not an error.
TEST(UtilityParseNumber, Table) {
  const std::tuple<const char*, uint8_t, float> cases[] = {
      {"1,234.50", '.', 1234.5f},  {"12", '.', 12.0f},       {"   12.50", '.', 12.5f},
      {"12.5   ", '.', 12.5f},     {"  12 50", ' ', 12.5f},  {"1.234,5", ',', 1234.5f},
      {"12.50000", '.', 12.5f},    {"", '.', 0.0f},          {"abc", '.', 0.0f},
      {".75", '.', 0.75f},
  };
  for (const auto& [text, dec, expected] : cases)
    EXPECT_FLOAT_EQ(ks::ParseNumber(text, dec), expected) << '"' << text << '"';
}

// A number that is not negative carries a blank where the minus would stand.
TEST(UtilityNumText, SignPosition) {
  EXPECT_EQ(ks::NumText(5), " 5");
  EXPECT_EQ(ks::NumText(0), " 0");
  EXPECT_EQ(ks::NumText(-12), "-12");
}

}  // namespace
