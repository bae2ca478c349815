// The records as JSON for scripts: one object per record with its trimmed
// texts in UTF-8, the expense as a number, start and end as local
// YYYY-MM-DDTHH:MM:SS (end null while the record runs) and its minutes.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "export/export.h"
#include "platform/calendar.h"
#include "platform/cp437.h"
#include "store/store.h"

namespace ks {

namespace {

// A byte the trimming counts as a blank: a space, a NUL and the placeholder
// of a record not yet keyed.
bool Blank(unsigned char u) { return u == ' ' || u == 0 || u == kPlaceholder; }

// A text field as a JSON string: blanks trimmed from both ends (those inside
// written as spaces), the rest in UTF-8.
void AppendText(std::string& out, std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && Blank(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && Blank(static_cast<unsigned char>(text[e - 1]))) --e;
  out += '"';
  for (size_t i = b; i < e; ++i) {
    const char c = text[i];
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == 0 || u == kPlaceholder) {
      out += ' ';
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u >= 32 && u < 127) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(u));  // letters, and the PC's pictures of the control bytes
    }
  }
  out += '"';
}

// The shortest text that reads back as the same number (a single stays a
// single: 2.35 is written as 2.35, not as the double nearest to it).
template <typename T>
void AppendNumber(std::string& out, T v) {
  if (!std::isfinite(v)) v = 0;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void AppendTwo(char*& p, int v) {
  *p++ = static_cast<char>('0' + v / 10);
  *p++ = static_cast<char>('0' + v % 10);
}

}  // namespace

void SplitDayNumber(int n, int& year, int& month, int& day) {
  year = n / 384 + 1980;
  int rest = n % 384;
  month = rest / 32 + 1;
  day = rest % 32;
}

namespace {

void AppendIsoStamp(std::string& out, int dayNumber, int ticks) {
  int y = 0, m = 0, d = 0;
  SplitDayNumber(dayNumber, y, m, d);
  long seconds = static_cast<long>(ticks) * 20;
  if (seconds >= 86400) {  // tick 4320 is the midnight that ends the day
    seconds -= 86400;
    if (++d > MonthLength(y, m)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  if (seconds < 0) seconds = 0;
  const int hour = static_cast<int>(seconds / 3600 % 100), minute = static_cast<int>(seconds / 60 % 60),
            second = static_cast<int>(seconds % 60);
  if (y < 0 || m < 0 || d < 0) {  // a date before the calendar's start: as printf signs it
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y % 10000, m % 100, d % 100, hour, minute,
                  second);
    out += buf;
    return;
  }
  char buf[19];
  char* p = buf;
  AppendTwo(p, y % 10000 / 100);
  AppendTwo(p, y % 100);
  *p++ = '-';
  AppendTwo(p, m % 100);
  *p++ = '-';
  AppendTwo(p, d % 100);
  *p++ = 'T';
  AppendTwo(p, hour);
  *p++ = ':';
  AppendTwo(p, minute);
  *p++ = ':';
  AppendTwo(p, second);
  out.append(buf, sizeof buf);
}

}  // namespace

std::string IsoStamp(int dayNumber, int ticks) {
  std::string out;
  AppendIsoStamp(out, dayNumber, ticks);
  return out;
}

void AppendJsonRecord(std::string& out, const State& st, int slot) {
  static const char* const kKeys[] = {"key1", "key2", "key3", "remarks"};
  out.reserve(out.size() + 200);
  std::string spare;
  out += '{';
  for (int k = kFKey1; k <= kFUser; ++k) {
    out += '"';
    out += kKeys[k - 1];
    out += "\": ";
    AppendText(out, RecordBytes(st, slot, k, spare));
    out += ", ";
  }
  out += "\"expense\": ";
  AppendNumber(out, UnpackSingle(RecordBytes(st, slot, kFExpense, spare)));
  const int date = UnpackInt255(RecordBytes(st, slot, kFDate, spare)), start = UnpackInt255(RecordBytes(st, slot, kFStart, spare)),
            stop = UnpackInt255(RecordBytes(st, slot, kFStop, spare));
  out += ", \"start\": ";
  if (date > 0) {
    out += '"';
    AppendIsoStamp(out, date, start);
    out += '"';
  } else {
    out += "null";
  }
  out += ", \"end\": ";
  if (date > 0 && stop != 0) {
    // A stop earlier in the day than the start lies on the next day.
    out += '"';
    AppendIsoStamp(out, date, stop < start ? stop + kTicksPerDay : stop);
    out += '"';
  } else {
    out += "null";
  }
  out += ", \"minutes\": ";
  // Three ticks make a minute; two decimals are as fine as the file holds.
  AppendNumber(out, std::round(UnpackInt255(RecordBytes(st, slot, kFTotal, spare)) / 3.0 * 100.0) / 100.0);
  out += '}';
}

std::string JsonRecord(const State& st, int slot) {
  std::string out;
  AppendJsonRecord(out, st, slot);
  return out;
}

}  // namespace ks
