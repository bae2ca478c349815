// CSV for spreadsheets (RFC 4180): a header row of the column headings, then
// one row per record with dates YYYY-MM-DD, times HH:MM, the minutes as an
// integer and the hours with two decimals, fields quoted where they hold a
// comma, a quote or a line break; UTF-8 with CR LF. Its writer and reader.
#include <cmath>
#include <cstdio>

#include "export/export.h"
#include "export/formats.h"
#include "platform/calendar.h"
#include "platform/cp437.h"
#include "store/rules.h"
#include "store/settings_layout.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr const char* kFixedHeadings[] = {"Expense", "Date", "Start", "End", "Minutes", "Hours"};
constexpr const char* kFallbackNames[] = {"Key 1", "Key 2", "Key 3", "Remarks"};
constexpr size_t kColumns = 10;

// Fields joined as RFC 4180 writes them: each quoted (quotes doubled) when
// it holds a comma, a quote or a line break.
std::string JoinFields(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    const std::string& text = fields[i];
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
      line += text;
      continue;
    }
    line += '"';
    for (char c : text) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

// A key's text without the blanks, NULs and fill of a key not yet typed.
std::string CleanText(std::string text) {
  for (char& c : text)
    if (c == '\0' || static_cast<unsigned char>(c) == kPlaceholder) c = ' ';
  return Trim(text);
}

std::string ClockText(int ticks) {
  ticks %= kTicksPerDay;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", ticks / 180 % 24, ticks % 180 / 3);
  return buf;
}

int Digits(std::string_view s, size_t at, size_t n) {
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// "HH:MM" as ticks; -1 when it is none.
int ClockTicks(std::string_view s) {
  if (s.size() != 5 || s[2] != ':') return -1;
  const int h = Digits(s, 0, 2), m = Digits(s, 3, 2);
  return h < 0 || m < 0 || h > 23 || m > 59 ? -1 : h * 180 + m * 3;
}

// The rows of an RFC 4180 text: fields split at commas and line ends
// outside quotes, quotes undoubled. false when a quote is never closed.
bool SplitRows(std::string_view text, std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> row(1);
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        row.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        row.back() += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      row.emplace_back();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || row.size() > 1 || !row.back().empty()) rows.push_back(row);
      row.assign(1, std::string());
      any = false;
    } else {
      row.back() += c;
      any = true;
    }
  }
  if (any || row.size() > 1 || !row.back().empty()) rows.push_back(row);
  return !quoted;
}

}  // namespace

std::string CsvFieldName(const State& st, int field) {
  // The name the user gave: the column heading above the field's columns.
  const std::string& headings = st.sb.h[pos::kHeadingsString];
  const int from = FieldAttr(st, field, kFtStart), to = FieldAttr(st, field, kFtEnd);
  std::string name;
  if (from >= 1 && to >= from && static_cast<size_t>(from) <= headings.size())
    name = CleanText(headings.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
  return name.empty() ? kFallbackNames[field - 1] : Cp437TextToUtf8(name);
}

std::string CsvHeader(const State& st) {
  std::vector<std::string> fields;
  for (int k = kFKey1; k <= kFUser; ++k) fields.push_back(CsvFieldName(st, k));
  for (const char* h : kFixedHeadings) fields.emplace_back(h);
  return JoinFields(fields);
}

std::string CsvLine(const State& st, const ExportFormat&, int slot) {
  std::vector<std::string> f;
  for (int k = kFKey1; k <= kFUser; ++k)
    f.push_back(FieldAttr(st, k, kFtRecLen) > 0 ? Cp437TextToUtf8(CleanText(GetField(st, slot, k))) : "");
  const ExpenseDigits digits = ExpenseLayout(GetByte(st.sb, pos::kExpenseDecimalPos));
  const float expense = RecExpense(st, slot);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits.decimals, std::isfinite(expense) ? expense : 0.0);
  f.emplace_back(buf);
  const int date = RecDate(st, slot), start = RecStart(st, slot), stop = RecStop(st, slot);
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", (date / 384 + 1980) % 10000, date % 384 / 32 + 1, date % 32);
  f.emplace_back(date > 0 ? buf : "");
  f.push_back(date > 0 ? ClockText(start) : "");
  f.push_back(date > 0 && stop != 0 ? ClockText(stop) : "");  // empty while it runs
  const int minutes = std::max(0, RecTotal(st, slot)) / 3;
  f.push_back(std::to_string(minutes));
  std::snprintf(buf, sizeof buf, "%.2f", minutes / 60.0);
  f.emplace_back(buf);
  return JoinFields(f);
}

bool TakesCsv(std::string_view bytes) {
  const size_t end = bytes.find_first_of("\r\n");
  const std::string_view first = bytes.substr(0, end);
  std::string tail;
  for (const char* h : kFixedHeadings) (tail += ',') += h;
  return first.size() >= tail.size() && first.substr(first.size() - tail.size()) == tail;
}

std::string ReadCsvRecords(ImportReading& in, std::string_view bytes) {
  in.minutes = true;  // times HH:MM
  std::vector<std::vector<std::string>> rows;
  if (!SplitRows(bytes, rows)) return "a quoted field is never closed";
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string>& f = rows[i];
    const std::string where = "row " + std::to_string(i + 1) + " cannot be read: ";
    if (f.size() != kColumns) return where + "it has " + std::to_string(f.size()) + " fields, not 10";
    Incoming r;
    for (int k = 0; k < 4; ++k) r.key[k] = in.Utf8Text(f[static_cast<size_t>(k)]);
    char* end = nullptr;
    r.expense = f[4].empty() ? 0.0f : std::strtof(f[4].c_str(), &end);
    if (!f[4].empty() && (end == f[4].c_str() || *end != '\0' || !std::isfinite(r.expense)))
      return where + "the expense \"" + f[4] + "\" is not a number";
    if (std::string p = in.ExpenseCheck(std::strtod(f[4].c_str(), nullptr), f[4]); !f[4].empty() && !p.empty())
      return where + p;
    const std::string_view date = f[5];
    const int y = Digits(date, 0, 4), m = Digits(date, 5, 2), d = Digits(date, 8, 2);
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || y < 1980 || y > 2050 || m < 1 || m > 12 ||
        d < 1 || d > MonthLength(y, m))
      return where + "the date \"" + f[5] + "\" is no YYYY-MM-DD (1980 to 2050)";
    const int start = ClockTicks(f[6]);
    const int stop = f[7].empty() ? 0 : ClockTicks(f[7]);
    if (start < 0 || stop < 0) return where + "a time is not HH:MM";
    r.date = DayNumber(y, m, d);
    r.start = std::max(start, 1);  // the day's first tick reads as no time
    r.stop = f[7].empty() ? 0 : stop == 0 ? kTicksPerDay : stop;  // midnight ends the day
    // A narrative line: no minutes, its end its start (also "00:00" twice,
    // which else reads as the whole day).
    if (!f[7].empty() && f[7] == f[6] && f[8] == "0") r.stop = r.start;
    if (std::string p = in.Take(r, "row " + std::to_string(i + 1)); !p.empty()) return p;
  }
  return std::string();
}

}  // namespace ks
