// iCalendar (RFC 5545) for calendars: one VEVENT per closed record, its
// start and end in UTC, the keys as its summary and categories, the remarks,
// expense and elapsed time as its description, a UID made from what makes
// the record itself (date, start and keys) so that it stays the same across
// exports, lines folded at 75 octets. Written only; calendars are not read
// back as records.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "export/export.h"
#include "export/formats.h"
#include "platform/calendar.h"
#include "platform/cp437.h"
#include "store/rules.h"
#include "store/settings_layout.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr size_t kFoldOctets = 75;

// A content line folded at 75 octets (CR LF and a blank before each
// continuation), never inside a UTF-8 sequence.
std::string Fold(const std::string& line) {
  std::string out;
  size_t width = 0;
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0xC0) n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    n = std::min(n, line.size() - i);
    if (width + n > kFoldOctets) {
      out += "\r\n ";
      width = 1;
    }
    out.append(line, i, n);
    width += n;
    i += n;
  }
  return out;
}

// A TEXT value: backslash, semicolon, comma and line breaks escaped.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ';' || c == ',') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

std::string KeyText(const State& st, int slot, int field) {
  if (FieldAttr(st, field, kFtRecLen) <= 0) return std::string();
  std::string t = GetField(st, slot, field);
  for (char& c : t)
    if (c == '\0' || static_cast<unsigned char>(c) == kPlaceholder || static_cast<unsigned char>(c) < 32) c = ' ';
  return Cp437TextToUtf8(Trim(t));
}

// A local date and time of day (ticks past the day's end run on) in UTC.
std::string UtcStamp(int dayNumber, int ticks) {
  std::tm tm{};
  tm.tm_year = dayNumber / 384 + 1980 - 1900;
  tm.tm_mon = dayNumber % 384 / 32;
  tm.tm_mday = dayNumber % 32 + ticks / kTicksPerDay;
  const long seconds = static_cast<long>(ticks % kTicksPerDay) * 20;
  tm.tm_hour = static_cast<int>(seconds / 3600);
  tm.tm_min = static_cast<int>(seconds / 60 % 60);
  tm.tm_sec = static_cast<int>(seconds % 60);
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", (utc.tm_year + 1900) % 10000, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return buf;
}

// FNV-1a over what makes a record itself.
uint64_t Fingerprint(const State& st, int slot) {
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](const std::string& bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 1) * 1099511628211ull;
  };
  for (int f : {kFDate, kFStart, kFKey1, kFKey2, kFKey3})
    if (FieldAttr(st, f, kFtRecLen) > 0) add(GetField(st, slot, f));
  return h;
}

}  // namespace

std::string IcsHeader(const State&) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kestrune//Kestrune time records//EN\r\n"
         "CALSCALE:GREGORIAN\r\nMETHOD:PUBLISH";
}

bool IcsLeavesOut(const State& st, int slot) { return !DateSet(st, slot) || RecStop(st, slot) == 0; }

std::string IcsEvent(const State& st, const ExportFormat&, int slot) {
  const int date = RecDate(st, slot), start = RecStart(st, slot), stop = RecStop(st, slot);
  std::string keys[3], summary, categories;
  for (int k = 0; k < 3; ++k) {
    keys[k] = KeyText(st, slot, kFKey1 + k);
    if (keys[k].empty()) continue;
    summary += (summary.empty() ? "" : " / ") + keys[k];
    categories += (categories.empty() ? "" : ",") + Escaped(keys[k]);
  }
  const std::string remarks = KeyText(st, slot, kFUser);
  const ExpenseDigits digits = ExpenseLayout(GetByte(st.sb, pos::kExpenseDecimalPos));
  const float expense = RecExpense(st, slot);
  const long minutes = std::max(0, RecTotal(st, slot)) / 3;
  char figures[96];
  std::snprintf(figures, sizeof figures, "Expense: %.*f\nElapsed: %ld:%02ld", digits.decimals,
                std::isfinite(expense) ? expense : 0.0, minutes / 60, minutes % 60);
  char uid[64];
  std::snprintf(uid, sizeof uid, "%016llx@kestrune", static_cast<unsigned long long>(Fingerprint(st, slot)));

  std::string out;
  auto line = [&out](const std::string& l) {
    if (!out.empty()) out += "\r\n";
    out += Fold(l);
  };
  line("BEGIN:VEVENT");
  line(std::string("UID:") + uid);
  line("DTSTAMP:" + UtcStamp(date, start));
  line("DTSTART:" + UtcStamp(date, start));
  line("DTEND:" + UtcStamp(date, stop < start ? stop + kTicksPerDay : stop));
  line("SUMMARY:" + Escaped(summary.empty() ? std::string("Time record") : summary));
  line("DESCRIPTION:" + Escaped((remarks.empty() ? std::string() : remarks + "\n") + figures));
  if (!categories.empty()) line("CATEGORIES:" + categories);
  line("END:VEVENT");
  return out;
}

}  // namespace ks
