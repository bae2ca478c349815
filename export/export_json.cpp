// The records as JSON for scripts: one object per record with its trimmed
// texts in UTF-8, the expense as a number, start and end as local
// YYYY-MM-DDTHH:MM:SS (end null while the record runs) and its minutes.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "export/export.h"
#include "platform/calendar.h"
#include "platform/cp437.h"
#include "store/store.h"

namespace ks {

namespace {

// A text field as a JSON string: blanks, NULs and the placeholder of a
// record not yet keyed trimmed away, the rest in UTF-8.
void AppendText(std::string& out, std::string text) {
  for (char& c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u == 0 || u == kPlaceholder) c = ' ';
  }
  size_t b = text.find_first_not_of(' ');
  text = b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(' ') - b + 1);
  out += '"';
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32 || u == 127) {
      AppendUtf8(out, Cp437ToUnicode(u));  // the PC's pictures of the control bytes
    } else if (u < 128) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(u));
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

}  // namespace

void SplitDayNumber(int n, int& year, int& month, int& day) {
  year = n / 384 + 1980;
  int rest = n % 384;
  month = rest / 32 + 1;
  day = rest % 32;
}

std::string IsoStamp(int dayNumber, int ticks) {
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
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y % 10000, m % 100, d % 100,
                static_cast<int>(seconds / 3600 % 100), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  return buf;
}

std::string JsonRecord(const State& st, int slot) {
  std::string out = "{";
  static const char* const kKeys[] = {"key1", "key2", "key3", "remarks"};
  for (int k = kFKey1; k <= kFUser; ++k) {
    out += '"';
    out += kKeys[k - 1];
    out += "\": ";
    AppendText(out, FieldAttr(st, k, kFtRecLen) > 0 ? GetField(st, slot, k) : std::string());
    out += ", ";
  }
  out += "\"expense\": ";
  AppendNumber(out, RecExpense(st, slot));
  const int date = RecDate(st, slot), start = RecStart(st, slot), stop = RecStop(st, slot);
  out += ", \"start\": ";
  out += date > 0 ? "\"" + IsoStamp(date, start) + "\"" : std::string("null");
  out += ", \"end\": ";
  if (date > 0 && stop != 0) {
    // A stop earlier in the day than the start lies on the next day.
    out += "\"" + IsoStamp(date, stop < start ? stop + kTicksPerDay : stop) + "\"";
  } else {
    out += "null";
  }
  out += ", \"minutes\": ";
  // Three ticks make a minute; two decimals are as fine as the file holds.
  AppendNumber(out, std::round(RecTotal(st, slot) / 3.0 * 100.0) / 100.0);
  out += "}";
  return out;
}

}  // namespace ks
