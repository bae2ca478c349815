// Dates and clock times: DayNumber and Ticks to and from their text forms.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/calendar.h"
#include "store/option_lists.h"
#include "store/store.h"
#include "store/formats.h"

namespace ks {

// Characters from..from+len-1 (1-based), shorter or empty past the end.
static std::string_view Mid(std::string_view s, size_t from, size_t len) {
  // Keeps substr from throwing: from 0 would wrap round, and a start past the end is out of range.
  // A date text that is too short thus yields an empty part, which ParseDate reads as 0 and
  // rejects.
  if (from < 1 || from > s.size()) return {};
  return s.substr(from - 1, len);
}

// Month names as the short date text is searched for them, in search order.
struct MonthProbe {
  const char* text;
  int month;
};
// The first probe found anywhere in the text wins, so a one-letter probe such as "s" or "d" is
// reached only after the longer ones before it have failed.
static constexpr MonthProbe kMonthProbes[] = {
    {"jan", 1}, {"f", 2},  {"mar", 3}, {"ap", 4},  {"may", 5},  {"jun", 6},
    {"jul", 7}, {"au", 8}, {"s", 9},   {"oc", 10}, {"no", 11}, {"d", 12},
};

// The numbered date forms: the codes of the lists' numbered entries and the
// three after them that no list offers (a new file's export date is one),
// which write the day first with slashes.
static constexpr uint8_t kLastNumberedDate = '9';

// A plain range test, so the numbered codes must stay contiguous up to '9'.
static bool NumberedDate(uint8_t code) {
  return code >= entry::kDateMonthDaySlash && code <= kLastNumberedDate;
}

static bool DayFirst(uint8_t code) {
  return code == entry::kDateDayMonthSlash || code == entry::kDateDayMonthSpace ||
         code == entry::kDateDayMonthDash;
}

static bool MonthFirst(uint8_t code) {
  return code == entry::kDateMonthDaySlash || code == entry::kDateMonthDaySpace ||
         code == entry::kDateMonthDayDash;
}

static bool SpaceSeparated(uint8_t code) {
  return code == entry::kDateMonthDaySpace || code == entry::kDateDayMonthSpace;
}

// The three codes that no list offers are neither dash nor space forms and so fall through to the
// slash.
static char DateSeparatorOf(uint8_t code) {
  if (code == entry::kDateMonthDayDash || code == entry::kDateDayMonthDash) return '-';
  return SpaceSeparated(code) ? ' ' : '/';
}

int ParseDate(std::string_view text, uint8_t code) {
  // The year is read from the last four characters whatever the form: "03/15/1994" gives 1994,
  // while "03/15/94" gives "5/94", hence 5, and fails the range check.
  double year = TextValue(text.size() > 4 ? text.substr(text.size() - 4) : text);
  // Month 13 stays when no month name is found, so the range check turns the text down.
  double month = 13;
  double day = 0;
  if (code == entry::kDateDayMonthName) {
    std::string lower(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // characters above 127 may be.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const MonthProbe& m : kMonthProbes) {
      if (lower.find(m.text) != std::string::npos) {
        month = m.month;
        break;
      }
    }
    day = TextValue(Mid(text, 1, 2));
  } else if (DayFirst(code)) {
    day = TextValue(Mid(text, 1, 2));
    month = TextValue(Mid(text, 4, 2));
  } else {
    month = TextValue(Mid(text, 1, 2));
    day = TextValue(Mid(text, 4, 2));
  }
  // The ranges are checked on the doubles first, so that the casts below fit an int and
  // MonthLength gets a month in 1..12.
  if (!(year >= 1980 && year <= 2050 && month >= 1 && month <= 12 && day >= 1)) return -1;
  int y = static_cast<int>(year), m = static_cast<int>(month), d = static_cast<int>(day);
  if (y != year || m != month || d != day || d > MonthLength(y, m)) return -1;
  return DayNumber(y, m, d);
}

// A DayNumber packs 384 per year from 1980, 32 per month and the day from 1, so it has gaps and n
// - 1 need not be a date. 1 March 1994 is 14 * 384 + 2 * 32 + 1 = 5441; the day before is 28
// February, 5436.
int PreviousDay(int n) {
  int year = n / 384 + 1980, rest = n % 384;
  int month = rest / 32 + 1, day = rest % 32;
  if (--day < 1) {
    if (--month < 1) {
      month = 12;
      --year;
    }
    day = MonthLength(year, month);
  }
  return DayNumber(year, month, day);
}

// Days from 1 March of year 0 (proleptic Gregorian) to the date.
static long long CivilDays(long long y, int m, int d) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day at
  // the very end of the counted year.
  if (m <= 2) --y;
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// The last two characters of numtext(v): " 5" for 5, "94" for 1994.
static void PutTwo(char* out, long v) {
  // A number that is not negative has a blank before it, so even one digit gives the two
  // characters read here.
  char buf[24];
  int len = PutNumText(buf, v);
  out[0] = buf[len - 2];
  out[1] = buf[len - 1];
}

// Blanks from position from (1-based) to the end become zeros; those before it stay.
static void StepZ(char* text, int len, int from) {
  for (int i = from - 1; i < len; ++i)
    if (text[i] == ' ') text[i] = '0';
}

std::string FormatDate(int n, uint8_t code, bool longForm) {
  // No date: eight blanks, whatever the code and even for the short form.
  if (n <= 0) return std::string(8, ' ');
  static constexpr char kMonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  long year = n / 384 + 1980;
  int rest = n - 384 * (n / 384);
  int month = rest / 32 + 1;
  int day = rest - 32 * (month - 1);
  char t[12];
  int len = 0;
  if (code == entry::kDateInteger) {
    // The serial counts days from 30 December 1899, so 1 January 1994 is 34335, written "
    // 0034335". The origin of CivilDays cancels out in the subtraction.
    long long serial = CivilDays(year, month, 1) + day - 1 - CivilDays(1899, 12, 30);
    char buf[32];
    int w = std::snprintf(buf, sizeof buf, "%8lld", serial);
    len = w > 8 ? 8 : w;
    std::memcpy(t, buf + (w - len), static_cast<size_t>(len));
    StepZ(t, len, 2);
  } else if (code == entry::kDateYearFirst) {
    // The two leading blanks become zeros in StepZ: 15 March 1994 gives "00940315", or "0315" in
    // the short form, which keeps only month and day.
    t[0] = t[1] = ' ';
    PutTwo(t + 2, year);
    PutTwo(t + 4, month);
    PutTwo(t + 6, day);
    len = 8;
    if (!longForm) {
      std::memmove(t, t + 4, 4);
      len = 4;
    }
    StepZ(t, len, 1);
  } else if (NumberedDate(code)) {
    bool monthFirst = MonthFirst(code);
    char sep = DateSeparatorOf(code);
    PutTwo(t, monthFirst ? month : day);
    t[2] = sep;
    PutTwo(t + 3, monthFirst ? day : month);
    t[5] = sep;
    PutTwo(t + 6, year);
    len = longForm ? 8 : 5;
    // With blank separators the filling starts at the year, or the separators would turn into
    // zeros. 5 March 1994, month first, is " 3/05/94" with slashes but " 3  5 94" with spaces.
    StepZ(t, len, SpaceSeparated(code) ? 7 : 2);
  } else {
    PutTwo(t, day);
    std::memcpy(t + 2, kMonthNames + 3 * (month - 1), 3);
    PutTwo(t + 5, year);
    len = longForm ? 7 : 5;
    StepZ(t, len, 2);
  }
  return std::string(t, static_cast<size_t>(len));
}

int ParseTime(std::string_view text) {
  char padded[8];
  // Padding to eight characters lets the fixed positions be read from a short text; missing
  // minutes or seconds count as 0.
  for (size_t i = 0; i < 8; ++i) padded[i] = i < text.size() ? text[i] : ' ';
  std::string_view p(padded, 8);
  // A tick is 20 seconds: 180 to the hour, 3 to the minute. "14:30:40" gives 2520 + 90 + 2 = 2612.
  // Half ticks go to the even number, so 30 seconds make 2 ticks and so do 50.
  double h = RoundHalfEven(TextValue(p.substr(0, 2)) * 180);
  double m = RoundHalfEven(TextValue(p.substr(3, 2)) * 3);
  double s = RoundHalfEven(TextValue(p.substr(6, 2)) / 20);
  // Compared as unsigned 16-bit numbers, so a negative part is invalid too.
  auto u16 = [](double v) { return static_cast<uint16_t>(static_cast<int>(v)); };
  // Each part is checked by itself and the limits are inclusive, so "24:00:00" passes as 4320. An
  // hour of -1 gives -180, which reads as 65356 and fails.
  if (u16(h) > 4320 || u16(m) > 180 || u16(s) > 3) return -1;
  return static_cast<int>(h + m + s);
}

}  // namespace ks
