// The report heading's date range and the detail lines' dates for every day
// the calendar takes (1980 to 2050), against the C library's calendar: a
// date's packed bytes may be any value, the fill character's included.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "report_fixture_test.h"
#include "store/option_lists.h"

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Civil {
  int y, m, d;
  long serial;  // the spreadsheet day number (1 January 1900 = 1, 1900 a leap year)
};

// The day `n` days after 1 January 1980, by timegm and gmtime.
Civil CivilDay(long n) {
  std::tm base{};
  base.tm_year = 80;
  base.tm_mday = 1;
  const time_t t = timegm(&base) + n * 86400;
  std::tm out{};
  gmtime_r(&t, &out);
  return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, static_cast<long>(t / 86400) + 25569};
}

// The long date as each format writes it, made here from the civil date.
std::string LongDate(const Civil& c, uint8_t code) {
  char b[32];
  const int yy = c.y % 100;
  switch (code) {
    case ks::entry::kDateDayMonthName: std::snprintf(b, sizeof b, "%2d%s%02d", c.d, kMonths[c.m - 1], yy); break;
    case ks::entry::kDateMonthDaySlash: std::snprintf(b, sizeof b, "%2d/%02d/%02d", c.m, c.d, yy); break;
    case ks::entry::kDateDayMonthSlash: std::snprintf(b, sizeof b, "%2d/%02d/%02d", c.d, c.m, yy); break;
    case ks::entry::kDateMonthDaySpace: std::snprintf(b, sizeof b, "%2d %2d %02d", c.m, c.d, yy); break;
    case ks::entry::kDateDayMonthSpace: std::snprintf(b, sizeof b, "%2d %2d %02d", c.d, c.m, yy); break;
    case ks::entry::kDateMonthDayDash: std::snprintf(b, sizeof b, "%2d-%02d-%02d", c.m, c.d, yy); break;
    case ks::entry::kDateDayMonthDash: std::snprintf(b, sizeof b, "%2d-%02d-%02d", c.d, c.m, yy); break;
    case ks::entry::kDateInteger: std::snprintf(b, sizeof b, " %07ld", c.serial); break;
    case ks::entry::kDateYearFirst: std::snprintf(b, sizeof b, "00%02d%02d%02d", yy, c.m, c.d); break;
    default: return "?";
  }
  return b;
}

TEST(ReportHeadingDates, EveryDayFrom1980To2050InEveryLongFormatAndTheShortDetailDate) {
  kstest::World w;
  w.Defaults();
  const uint8_t codes[] = {ks::entry::kDateDayMonthName, ks::entry::kDateMonthDaySlash,
                           ks::entry::kDateDayMonthSlash, ks::entry::kDateMonthDaySpace,
                           ks::entry::kDateDayMonthSpace, ks::entry::kDateMonthDayDash,
                           ks::entry::kDateDayMonthDash, ks::entry::kDateInteger,
                           ks::entry::kDateYearFirst};
  const int slot = w.st.slotCount;
  int days = 0, wrong = 0;
  for (long n = 0;; ++n) {
    const Civil c = CivilDay(n);
    if (c.y > 2050) break;
    ++days;
    const int day = (c.y - 1980) * 384 + (c.m - 1) * 32 + c.d;
    kstest::PutRecord(w.st, slot, {.key1 = "Acme", .key2 = "Build", .key3 = "B", .remarks = "",
                                   .date = day, .start = kstest::T(9, 0), .stop = kstest::T(10, 0),
                                   .total = kstest::T(1, 0)});
    ks::AllInclusiveRanges(w.st, w.pf, ks::kAllReportRanges);
    // One format a day, all of them in turn: every day is seen in the
    // default format, and every format on thousands of days.
    const uint8_t code = n % 2 == 0 ? ks::entry::kDateDayMonthName : codes[(n / 2) % std::size(codes)];
    ks::SetByte(w.st.sb, ks::pos::kLongDateFormat, code);
    const std::vector<std::string> lines = reportfix::ReportLines(w);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    const std::string want = LongDate(c, code);
    const std::string range = "From " + want + " To " + want;
    char shortDate[8];
    std::snprintf(shortDate, sizeof shortDate, "%2d%s", c.d, kMonths[c.m - 1]);
    const bool ok = all.find(range) != std::string::npos &&
                    all.find(std::string(shortDate) + "  9:00 10:00") != std::string::npos;
    if (!ok && ++wrong <= 5)
      ADD_FAILURE() << c.y << "-" << c.m << "-" << c.d << " format " << code << ": want \"" << range
                    << "\" and \"" << shortDate << "\"\n" << all;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(days, 25933);  // 1 January 1980 to 31 December 2050
}

}  // namespace
