// --import: records from a JSON array of the export's own objects, from a
// Timewarrior export (UTC intervals with tags and an annotation) or from a
// Kestrune comma or tab export, turned into TimeRecords of the file's layout;
// the readers of the JSON and comma rows of the format table.
// Every value from outside is checked before it is converted: text to the
// data file's code page 437 (what it cannot hold to "?", counted), numbers
// to what their column can show, dates to the calendar the file holds.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include "export/export.h"
#include "export/formats.h"
#include "platform/calendar.h"
#include "platform/cp437.h"
#include "platform/zone_rules.h"
#include "datascreen/datascreen.h"
#include "store/option_lists.h"
#include "store/rules.h"
#include "store/store.h"
#include "store/formats.h"

namespace ks {

namespace {

// JSON values one object of an import may hold: the export's objects have
// ten, a Timewarrior interval a few more and its tags.
constexpr size_t kMaxValuesPerObject = 4096;
// UTF-8 to the file's code page 437; what it cannot hold becomes "?" and
// is counted.
std::string FromUtf8(std::string_view s, int& replaced) { return Utf8ToCp437Text(s, &replaced); }

// Bytes already in code page 437 (an export of the program's older days):
// what is no text becomes "?" and is counted.
std::string FromCp437(std::string_view s, int& replaced) {
  std::string out(s);
  for (char& c : out)
    if (!IsTextByte(static_cast<unsigned char>(c))) {
      c = '?';
      ++replaced;
    }
  return out;
}

int SecondsOfDay(int h, int m, int s) { return h * 3600 + m * 60 + s; }

// Days from 1 January 1970 for a civil date, and back: the calendar's.
long CivilToDays(int y, int m, int d) { return DaysFromCivil(y, m, d); }

void DaysToCivil(long z, int& y, int& m, int& d) {
  const CivilDate c = CivilFromDays(z);
  y = c.year;
  m = c.month;
  d = c.day;
}

// A local wall-clock moment: days since 1970 and seconds of the day.
struct Moment {
  long days = 0;
  int seconds = 0;
};

bool ValidDate(int y, int m, int d) { return y >= 1980 && y <= 2050 && m >= 1 && m <= 12 && d >= 1 && d <= MonthLength(y, m); }

// "YYYY-MM-DDTHH:MM:SS" (local).
bool ParseLocalStamp(const std::string& t, Moment& out) {
  int y, mo, d, h, mi, s;
  char tail;
  if (t.size() != 19 || std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return false;
  if (!ValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) return false;
  out = {CivilToDays(y, mo, d), SecondsOfDay(h, mi, s)};
  return true;
}

// Timewarrior's "YYYYMMDDTHHMMSSZ" (UTC), as local time.
bool ParseUtcStamp(const std::string& t, Moment& out, std::time_t* utc = nullptr) {
  int y, mo, d, h, mi, s;
  if (t.size() != 16 || t[8] != 'T' || t[15] != 'Z' ||
      std::sscanf(t.c_str(), "%4d%2d%2dT%2d%2d%2d", &y, &mo, &d, &h, &mi, &s) != 6)
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > MonthLength(y, mo) || h > 23 || mi > 59 || s > 60) return false;
  std::time_t when = static_cast<std::time_t>(CivilToDays(y, mo, d)) * 86400 + SecondsOfDay(h, mi, s);
  if (utc) *utc = when;
  std::tm local{};
  if (!localtime_r(&when, &local)) return false;
  int ly = local.tm_year + 1900, lm = local.tm_mon + 1;
  if (!ValidDate(ly, lm, local.tm_mday)) return false;
  out = {CivilToDays(ly, lm, local.tm_mday), SecondsOfDay(local.tm_hour, local.tm_min, local.tm_sec)};
  return true;
}

// Start and end moments into the record's date, start and stop. A start in
// the day's first tick (which reads as no time) moves to the second; an end
// a day or more later is held to a day less one tick, the longest record.
std::string SetTimes(Incoming& r, const Moment& start, const Moment* end) {
  int y, m, d;
  DaysToCivil(start.days, y, m, d);
  r.date = DayNumber(y, m, d);
  r.start = std::max(start.seconds / 20, 1);
  if (!end) return std::string();
  long span = (end->days - start.days) * 86400L + end->seconds - start.seconds;
  if (span < 0) return "it ends before it starts";
  if (span >= 86400L) {
    r.stop = r.start > 1 ? r.start - 1 : kTicksPerDay;
    return std::string();
  }
  long stopSeconds = (start.seconds + span) % 86400L;
  r.stop = static_cast<int>(stopSeconds / 20);
  if (r.stop == 0) r.stop = kTicksPerDay;  // midnight ends the day
  return std::string();
}

// The largest expense the expense column shows by "Expense decimal pos"
// (999.99 with two decimals), and the most negative one (a column less,
// for the sign).
void ExpenseBounds(const State& st, double& low, double& high) {
  const ExpenseDigits d = ExpenseLayout(GetByte(st.sb, pos::kExpenseDecimalPos));
  const double step = std::pow(10.0, -d.decimals);
  high = std::pow(10.0, d.whole) - step;
  low = -(std::pow(10.0, d.whole - 1) - step);
}

std::string ExpenseProblem(const State& st, double x, const std::string& shown) {
  double low, high;
  ExpenseBounds(st, low, high);
  const ExpenseDigits d = ExpenseLayout(GetByte(st.sb, pos::kExpenseDecimalPos));
  const double scale = std::pow(10.0, d.decimals);
  if (std::isfinite(x) && std::round(x * scale) / scale <= high && std::round(x * scale) / scale >= low)
    return std::string();
  return "its expense " + shown + " is beyond what the expense column shows (" +
         FormatNumber(low, d.whole, d.decimals, 0, true, '.', "") + " to " +
         FormatNumber(high, d.whole, d.decimals, 0, true, '.', "") + ")";
}

// A value of a text field as the field holds it, and whether it was cut.
std::string FieldValue(const State& st, int field, const std::string& value, bool& cut) {
  int n = FieldAttr(st, field, kFtRecLen);
  std::string trimmed = Trim(value);
  cut = n >= 0 && trimmed.size() > static_cast<size_t>(std::max(n, 0));
  std::string v = field == kFUser ? value : FormatKeyValue(st, field, value);
  v.resize(static_cast<size_t>(std::max(n, 0)), ' ');
  return v;
}

void PutText(const State& st, RecordView& rec, int field, const std::string& value, int& cut) {
  if (FieldAttr(st, field, kFtRecLen) <= 0) {
    if (!Trim(value).empty()) ++cut;
    return;
  }
  bool wasCut = false;
  std::string v = FieldValue(st, field, value, wasCut);
  if (wasCut) ++cut;
  rec.SetField(field, v);
}

std::string BuildRecord(const State& st, const Incoming& in, int& cut) {
  std::string bytes = EmptyRecord();
  RecordView rec(st.ft, bytes);
  for (int k = kFKey1; k <= kFUser; ++k) PutText(st, rec, k, in.key[k - 1], cut);
  rec.SetExpense(in.expense);
  rec.SetDate(in.date);
  rec.SetStart(in.start);
  rec.SetStop(in.stop);
  return bytes;
}

// A text field as the comma export writes it (trimmed, "," as ";", '"' as
// "`", what is no text as a blank), so that a record and its exported line
// read alike.
std::string AsExported(std::string s) {
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == kPlaceholder) c = ' ';
    else if (c == ',') c = ';';
    else if (c == '"') c = '`';
  }
  return Trim(s);
}

// What makes two records the same: date, start and the three keys; a
// narrative line (no time of its own: its stop is its start) is a record
// of its own, told apart by its remarks and expense. With minutes, times
// and texts as a comma or tab export shows them.
std::string Identity(const State& st, const std::string& rec, bool minutes) {
  const ConstRecordView view(st.ft, rec);
  const int start = view.Start(), stop = view.Stop();
  std::string id = std::to_string(view.Date()) + '\x01' + std::to_string(minutes ? start / 3 : start) + '\x01';
  for (int f : {kFKey1, kFKey2, kFKey3}) {
    std::string v(view.Bytes(f));
    id += (minutes ? AsExported(v) : v) + '\x01';
  }
  if (start != 0 && stop == start) {
    std::string remarks(view.Bytes(kFUser));
    float expense = view.Expense();
    id += "N" + (minutes ? AsExported(remarks) : remarks) + '\x01' +
          std::to_string(std::isfinite(expense) ? std::llround(double(expense) * 100) : 0);
  }
  return id;
}

// The importer's side of a reading: the records taken so far, those
// already there, and how many would be wanted beyond the free slots.
class Collector : public ImportReading {
 public:
  Collector(const State& s, ImportBatch& b) : ImportReading(s, b) {}
  int freeSlots = 0;
  int wanted = 0;  // records not present, also beyond the free slots

  std::string Take(const Incoming& read, const std::string& where) override {
    if (!started_) Start();
    Incoming in = read;
    if (minutes) FollowItsRecord(in);
    int cut = 0;
    std::string rec = BuildRecord(st, in, cut);
    if (!seen_.insert(Identity(st, rec, minutes)).second) {
      ++batch.present;
      return std::string();
    }
    ++wanted;
    if (wanted > freeSlots) return std::string();  // counted; refused at the end
    batch.cut += cut;
    batch.records.push_back(rec);
    batch.where.push_back(where);
    return std::string();
  }
  void Count() {
    if (!started_) Start();
  }

 private:
  void Start() {
    started_ = true;
    for (int i = 1; i <= st.slotCount; ++i) {
      if (!SlotInUse(st, i)) ++freeSlots;
      else seen_.insert(Identity(st, st.slot[static_cast<size_t>(i)], minutes));
    }
  }
  // Times to the minute lose the tick F8 sets a narrative line (its stop
  // is its start) after its record by: a line read at the time, date and
  // keys of the row before it goes one tick after that row as placed, so
  // that lines keep their record and their order; any other line one tick
  // into its minute.
  void FollowItsRecord(Incoming& in) {
    const bool line = in.start != 0 && in.stop == in.start;
    const int readStart = in.start;
    if (line) {
      const bool follows = last_.date == in.date && last_.readStart == in.start &&
                           std::equal(std::begin(in.key), std::begin(in.key) + 3, std::begin(last_.key));
      in.start = in.stop = std::min((follows ? last_.placedStart : in.start) + 1, kTicksPerDay);
    }
    last_.date = in.date;
    last_.readStart = readStart;
    last_.placedStart = in.start;
    std::copy(std::begin(in.key), std::begin(in.key) + 3, std::begin(last_.key));
  }
  struct LastRow {
    int date = -1, readStart = -1, placedStart = 0;
    std::string key[3];
  };
  LastRow last_;
  bool started_ = false;
  std::set<std::string> seen_;
};

// The values each key already holds in the data file, for the tags.
struct KeyValues {
  std::set<std::string> of[3];
  explicit KeyValues(const State& st) {
    for (int i = 1; i <= st.slotCount; ++i) {
      if (!SlotInUse(st, i)) continue;
      const ConstRecordView view(st.ft, st.slot[static_cast<size_t>(i)]);
      for (int k = 0; k < 3; ++k) of[k].insert(Trim(view.Bytes(kFKey1 + k)));
    }
  }
};

std::string TextMember(ImportReading& rd, const JsonValue& o, const char* name, bool& ok) {
  const JsonValue* v = o.Member(name);
  if (!v || v->kind == JsonValue::kNull) return std::string();
  if (v->kind != JsonValue::kString) ok = false;
  return rd.Utf8Text(v->text);
}

// One of the export's own objects.
std::string ReadOwnObject(ImportReading& rd, const JsonValue& o, Incoming& r) {
  bool ok = true;
  static const char* const kNames[] = {"key1", "key2", "key3", "remarks"};
  for (int k = 0; k < 4; ++k) r.key[k] = TextMember(rd, o, kNames[k], ok);
  if (!ok) return "a key or the remarks is not a string";
  if (const JsonValue* e = o.Member("expense"); e && e->kind != JsonValue::kNull) {
    if (e->kind != JsonValue::kNumber) return "\"expense\" is not a number";
    char shown[40];
    std::snprintf(shown, sizeof shown, "%g", e->number);
    if (std::string p = ExpenseProblem(rd.st, e->number, shown); !p.empty()) return p;
    r.expense = static_cast<float>(e->number);
  }
  const JsonValue* s = o.Member("start");
  Moment start, end;
  if (!s || s->kind != JsonValue::kString || !ParseLocalStamp(s->text, start))
    return "\"start\" is not a date and time YYYY-MM-DDTHH:MM:SS (1980 to 2050)";
  const JsonValue* e = o.Member("end");
  bool running = !e || e->kind == JsonValue::kNull;
  if (!running && (e->kind != JsonValue::kString || !ParseLocalStamp(e->text, end)))
    return "\"end\" is neither null nor a date and time YYYY-MM-DDTHH:MM:SS (1980 to 2050)";
  return SetTimes(r, start, running ? nullptr : &end);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Timewarrior keeps an interval's tags sorted, so their order says nothing
// of the keys. Each goes to a key: a tag "Heading:value" or "Heading=value"
// whose heading is a key's column heading goes to that key; else a tag that
// is already a value of key k in the data file goes to key k; the tags left
// fill the empty keys in their order; what remains is added to the remarks.
void MapTags(ImportReading& rd, const KeyValues& values, const std::vector<std::string>& tags, Incoming& r) {
  std::vector<std::string> rest;
  bool taken[3] = {false, false, false};
  std::string heading[3];
  for (int k = 0; k < 3; ++k) heading[k] = Lower(Trim(KeyFieldLabel(rd.st, kFKey1 + k)));
  std::vector<std::string> unplaced;
  for (const std::string& tag : tags) {
    size_t mark = tag.find_first_of(":=");
    int to = -1;
    if (mark != std::string::npos && mark > 0) {
      std::string h = Lower(Trim(tag.substr(0, mark)));
      for (int k = 0; k < 3 && to < 0; ++k)
        if (!taken[k] && !heading[k].empty() && h == heading[k]) to = k;
      if (to >= 0) {
        r.key[to] = Trim(tag.substr(mark + 1));
        taken[to] = true;
        continue;
      }
    }
    unplaced.push_back(tag);
  }
  for (const std::string& tag : unplaced) {
    int to = -1;
    for (int k = 0; k < 3 && to < 0; ++k)
      if (!taken[k] && FieldAttr(rd.st, kFKey1 + k, kFtRecLen) > 0 &&
          values.of[k].count(Trim(FormatKeyValue(rd.st, kFKey1 + k, tag))))
        to = k;
    if (to >= 0) {
      r.key[to] = tag;
      taken[to] = true;
    } else {
      rest.push_back(tag);
    }
  }
  std::string remarks;
  for (const std::string& tag : rest) {
    int to = -1;
    for (int k = 0; k < 3 && to < 0; ++k)
      if (!taken[k] && FieldAttr(rd.st, kFKey1 + k, kFtRecLen) > 0) to = k;
    if (to >= 0) {
      r.key[to] = tag;
      taken[to] = true;
    } else {
      remarks += (remarks.empty() ? "" : " ") + tag;
    }
  }
  if (!remarks.empty()) r.key[3] = r.key[3].empty() ? remarks : r.key[3] + " " + remarks;
}

// The local zone's UTC offset at t, in seconds.
long OffsetAt(std::time_t t) {
  std::tm local{};
  return localtime_r(&t, &local) ? local.tm_gmtoff : 0;
}

// The wall-clock moment of t as the offset off labels it.
Moment LabelOf(std::time_t t, long off) {
  long secs = static_cast<long>(t) + off;
  long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  return {days, static_cast<int>(secs - days * 86400)};
}

// The seconds a record from wall moment a to b counts, as the totals read
// its ticks (the zone's changes of offset included).
long CountedSeconds(const Moment& a, const Moment& b) {
  const int from = a.seconds / 20 * 20, to = b.seconds / 20 * 20;
  long wall = (b.days - a.days) * 86400L + to - from;
  if (wall <= 0 || wall >= 86400) return wall;
  int y, m, d;
  DaysToCivil(a.days, y, m, d);
  return wall + ZoneShiftSeconds(y, m, d, from, to);
}

// An interval's pieces, each from and to the wall-clock moments the data
// file stores. Where its local times would not count its real length (it
// lies across a change of the offset whose times read otherwise, such as
// 01:30 to 01:30 on the night the clocks go back), it is cut at the
// change, each piece labelled by its own offset, so that together they
// count the real time.
void Pieces(std::time_t s, std::time_t e, std::vector<std::pair<Moment, Moment>>& out, int depth = 0) {
  const long off = OffsetAt(s);
  const Moment a = LabelOf(s, off), b = LabelOf(e, OffsetAt(e));
  if (depth > 3 || e - s >= 86400 || std::labs(CountedSeconds(a, b) - static_cast<long>(e - s)) < 20 ||
      OffsetAt(e) == off) {
    out.push_back({a, b});
    return;
  }
  std::time_t lo = s, hi = e;  // the first second of the next offset lies in (lo, hi]
  while (hi - lo > 1) {
    const std::time_t mid = lo + (hi - lo) / 2;
    (OffsetAt(mid) == off ? lo : hi) = mid;
  }
  out.push_back({a, LabelOf(hi, off)});
  if (hi < e) Pieces(hi, e, out, depth + 1);
}

// One Timewarrior interval, as one record or (across a change of the
// offset) its pieces; *open is set for one still running.
std::string ReadTimewInterval(ImportReading& rd, const KeyValues& values, const JsonValue& o,
                              std::vector<Incoming>& pieces, bool& open) {
  Incoming r;
  Moment start, end;
  std::time_t utcStart = 0, utcEnd = 0;
  if (!ParseUtcStamp(o.Member("start")->text, start, &utcStart))
    return "\"start\" is no Timewarrior time in 1980 to 2050";
  const JsonValue* e = o.Member("end");
  if (!e || e->kind == JsonValue::kNull) {
    open = true;
    return std::string();
  }
  if (e->kind != JsonValue::kString || !ParseUtcStamp(e->text, end, &utcEnd))
    return "\"end\" is no Timewarrior time in 1980 to 2050";
  std::vector<std::string> tags;
  if (const JsonValue* t = o.Member("tags")) {
    if (t->kind != JsonValue::kArray) return "\"tags\" is not an array";
    for (const JsonValue& tag : t->items) {
      if (tag.kind != JsonValue::kString) return "a tag is not a string";
      tags.push_back(rd.Utf8Text(tag.text));
    }
  }
  bool ok = true;
  r.key[3] = TextMember(rd, o, "annotation", ok);
  if (!ok) return "\"annotation\" is not a string";
  MapTags(rd, values, tags, r);
  if (utcEnd < utcStart) return "it ends before it starts";
  std::vector<std::pair<Moment, Moment>> spans;
  Pieces(utcStart, utcEnd, spans);
  // Pieces whose wall-clock times overlap (an interval that covers part of
  // a repeated hour twice) would take time from each other: such an
  // interval stays whole, read as the totals read it.
  auto wall = [](const Moment& m) { return m.days * 86400L + m.seconds; };
  std::vector<std::pair<long, long>> ranges;
  for (const auto& [from, to] : spans) ranges.push_back({wall(from), wall(to)});
  std::sort(ranges.begin(), ranges.end());
  for (size_t k = 1; k < ranges.size(); ++k)
    if (ranges[k].first < ranges[k - 1].second) {
      spans = {{start, end}};
      break;
    }
  for (const auto& [from, to] : spans) {
    Incoming piece = r;
    if (std::string p = SetTimes(piece, from, &to); !p.empty()) return p;
    if (!ValidDate(1980 + piece.date / 384, piece.date % 384 / 32 + 1, piece.date % 32))
      return "\"start\" is no Timewarrior time in 1980 to 2050";
    pieces.push_back(piece);
  }
  return std::string();
}

// Splits a comma-export line into its items, quotes removed; a tab-export
// line (it holds a tab) at its tabs.
std::vector<std::string> LineItems(std::string_view line) {
  std::vector<std::string> items;
  std::string cur;
  if (line.find('\t') != std::string_view::npos) {
    for (char c : line) {
      if (c == '\t') items.push_back(std::exchange(cur, std::string()));
      else cur += c;
    }
    items.push_back(cur);
    return items;
  }
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) items.push_back(std::exchange(cur, std::string()));
    else cur += c;
  }
  items.push_back(cur);
  return items;
}

// The digits of s as a number (blanks skipped); -1 when anything else is
// there or more than 8 digits.
long Digits(std::string_view s) {
  long v = 0;
  int n = 0;
  for (char c : s) {
    if (c == ' ') continue;
    if (!std::isdigit(static_cast<unsigned char>(c)) || ++n > 8) return -1;
    v = v * 10 + (c - '0');
  }
  return n == 0 ? -1 : v;
}

// A date in one of the forms "Export date format" writes. A numbered form
// (two numbers and the year, with "/", "-" or blanks between) leaves its
// day-month order open: first and second are its two numbers.
struct DateText {
  bool ok = false;
  int day = 0;       // a DayNumber when the form says it all
  char sep = 0;      // a numbered form's separator
  int first = 0, second = 0, year = 0;
};

int FullYear(long yy) { return static_cast<int>(yy + (yy >= 80 ? 1900 : 2000)); }

DateText ReadDateText(std::string t) {
  DateText d;
  t = Trim(t);
  auto day = [&](int y, long m, long dd) {
    if (m >= 1 && m <= 12 && dd >= 1 && ValidDate(y, static_cast<int>(m), static_cast<int>(dd)))
      d.day = DayNumber(y, static_cast<int>(m), static_cast<int>(dd)), d.ok = true;
    return d;
  };
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const bool allDigits = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (allDigits && t.size() == 7) {  // "Integer": the serial day, 1900 counted as a leap year
    long serial = Digits(t);
    if (serial <= 0) return d;
    int y, m, dd;
    DaysToCivil(CivilToDays(1899, 12, 30) + serial, y, m, dd);
    return day(y, m, dd);
  }
  if (allDigits && t.size() == 8) {  // "yymmdd" after two zeros
    if (t.compare(0, 2, "00") != 0) return d;
    return day(FullYear(Digits(t.substr(2, 2))), Digits(t.substr(4, 2)), Digits(t.substr(6, 2)));
  }
  if (t.size() == 10 && t[4] == '-' && t[7] == '-')  // YYYY-MM-DD
    return day(static_cast<int>(Digits(t.substr(0, 4))), Digits(t.substr(5, 2)), Digits(t.substr(8, 2)));
  if (t.size() == 6) t = " " + t;
  if (t.size() == 7 && std::isalpha(static_cast<unsigned char>(t[2]))) {  // "ddMmmyy"
    for (int k = 0; k < 12; ++k)
      if (t.compare(2, 3, kMonths + 3 * k, 3) == 0) return day(FullYear(Digits(t.substr(5, 2))), k + 1, Digits(t.substr(0, 2)));
    return d;
  }
  if (t.size() == 7) t = " " + t;
  if (t.size() != 8 || t[2] != t[5] || (t[2] != '/' && t[2] != '-' && t[2] != ' ')) return d;
  long a = Digits(t.substr(0, 2)), b = Digits(t.substr(3, 2)), y = Digits(t.substr(6, 2));
  if (a < 1 || b < 1 || y < 0 || t[6] == ' ') return d;
  d.sep = t[2];
  d.first = static_cast<int>(a);
  d.second = static_cast<int>(b);
  d.year = FullYear(y);
  d.ok = (a <= 12 || b <= 12) && a <= 31 && b <= 31;
  return d;
}

// The day-month order of the numbered dates of each separator: 'd' day
// first, 'm' month first, 0 open.
struct DateOrders {
  std::map<char, char> order;
  std::map<char, int> line;  // the line that set it
};

// A time of day as "Export time of day" writes it (" 9:05" or the decimal
// day 0.375); -1 when it is none.
int ReadTimeText(const std::string& t) {
  std::string s = Trim(t);
  if (s.empty()) return 0;
  if (s.find(':') != std::string::npos) {
    size_t colon = s.find(':');
    if (colon < 1 || colon > 2 || s.size() != colon + 3) return -1;
    long h = Digits(s.substr(0, colon)), m = Digits(s.substr(colon + 1));
    if (h < 0 || h > 24 || m < 0 || m > 59 || (h == 24 && m > 0)) return -1;
    return static_cast<int>(h * 180 + m * 3);
  }
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !(v >= 0 && v <= 1) || s.size() > 12) return -1;
  return static_cast<int>(std::lround(v * kTicksPerDay));
}

// An expense item: digits with one "." at most, perhaps a "-".
bool ReadNumberText(const std::string& t, double& v) {
  std::string s = Trim(t);
  size_t i = s.empty() || s[0] != '-' ? 0 : 1;
  int digits = 0, points = 0;
  for (size_t k = i; k < s.size(); ++k) {
    if (s[k] == '.') ++points;
    else if (std::isdigit(static_cast<unsigned char>(s[k]))) ++digits;
    else return false;
  }
  if (digits == 0 || points > 1) return false;
  v = std::strtod(s.c_str(), nullptr);
  return true;
}

// The lines of a comma or tab export, one by one, numbered from 1; blank
// lines are passed over.
template <typename Fn>
std::string EachLine(std::string_view bytes, Fn fn) {
  size_t at = 0;
  int number = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    std::string_view line = bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? bytes.size() : end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    if (std::string p = fn(line, number); !p.empty()) return "line " + std::to_string(number) + " cannot be read: " + p;
  }
  return std::string();
}

std::string DateProblem(const std::string& item) {
  return "its date \"" + item + "\" is none of the export's date forms in 1980 to 2050";
}

// First pass over a comma or tab file: which order its numbered dates take.
// A number above 12 tells; a file that tells both for one separator is
// refused. Where no line tells, the data file's own "Export date format"
// decides when it is of that separator; else the file is ambiguous.
std::string LearnDateOrders(const State& st, std::string_view bytes, DateOrders& orders) {
  std::string problem = EachLine(bytes, [&](std::string_view line, int number) -> std::string {
    std::vector<std::string> items = LineItems(line);
    if (items.size() != 10) return std::string();  // told in the second pass
    DateText d = ReadDateText(items[6]);
    if (!d.ok || !d.sep) return std::string();
    char says = d.first > 12 ? 'd' : d.second > 12 ? 'm' : 0;
    if (!says) return std::string();
    char& order = orders.order[d.sep];
    if (order && order != says)
      return "its date \"" + Trim(items[6]) + "\" puts the " + (says == 'd' ? "day" : "month") +
             " first, line " + std::to_string(orders.line[d.sep]) + " the " + (says == 'd' ? "month" : "day");
    if (!order) orders.line[d.sep] = number;
    order = says;
    return std::string();
  });
  if (!problem.empty()) return problem;
  const uint8_t code = GetByte(st.sb, pos::kExportDateFormat);
  // The stored form's order and separator; the forms no list offers write
  // the day first with slashes.
  const bool monthFirst = code == entry::kDateMonthDaySlash || code == entry::kDateMonthDaySpace ||
                          code == entry::kDateMonthDayDash;
  const bool dayFirst = code == entry::kDateDayMonthSlash || code == entry::kDateDayMonthSpace ||
                        code == entry::kDateDayMonthDash || (code >= entry::kDateNewExport && code <= '9');
  const char storedSep = code == entry::kDateMonthDaySpace || code == entry::kDateDayMonthSpace ? ' '
                         : code == entry::kDateMonthDayDash || code == entry::kDateDayMonthDash ? '-'
                                                                                                 : '/';
  if (monthFirst || dayFirst) orders.order.emplace(storedSep, monthFirst ? 'm' : 'd');
  return std::string();
}

std::string ReadLine(ImportReading& rd, const DateOrders& orders, bool utf8, std::string_view line, Incoming& r) {
  std::vector<std::string> items = LineItems(line);
  if (items.size() != 10) return "it has " + std::to_string(items.size()) + " items, not 10";
  for (int k = 0; k < 4; ++k) {
    const std::string& item = items[static_cast<size_t>(k) + 1];
    r.key[k] = Trim(utf8 ? rd.Utf8Text(item) : rd.Cp437Text(item));
  }
  double expense = 0;
  if (!ReadNumberText(items[5], expense)) return "its expense \"" + Trim(items[5]) + "\" is not a number";
  if (std::string p = ExpenseProblem(rd.st, expense, Trim(items[5])); !p.empty()) return p;
  r.expense = static_cast<float>(expense);
  DateText d = ReadDateText(items[6]);
  if (!d.ok) return DateProblem(Trim(items[6]));
  if (d.sep) {
    auto o = orders.order.find(d.sep);
    if (o == orders.order.end())
      return "its date \"" + Trim(items[6]) +
             "\" may be read day first or month first, and no line of the file tells which";
    int m = o->second == 'm' ? d.first : d.second, dd = o->second == 'm' ? d.second : d.first;
    if (m > 12 || !ValidDate(d.year, m, dd)) return DateProblem(Trim(items[6]));
    d.day = DayNumber(d.year, m, dd);
  }
  int start = ReadTimeText(items[7]), stop = ReadTimeText(items[8]);
  if (start < 0 || stop < 0) return "a time is neither hours and minutes nor a decimal day";
  r.date = d.day;
  r.start = std::max(start, 1);
  // A narrative line writes its start as its stop (" 0:00" twice in the
  // day's first minute, where a blank stop is a running record's).
  const bool narrative = !Trim(items[8]).empty() && Trim(items[8]) == Trim(items[7]);
  r.stop = narrative ? r.start : stop;
  return std::string();
}

}  // namespace

std::string ImportReading::Utf8Text(std::string_view utf8) { return FromUtf8(utf8, batch.replaced); }

std::string ImportReading::Cp437Text(std::string_view bytes) { return FromCp437(bytes, batch.replaced); }

std::string ImportReading::ExpenseCheck(double x, const std::string& shown) const {
  return ExpenseProblem(st, x, shown);
}

std::string ReadJsonRecords(ImportReading& rd, std::string_view bytes) {
  const KeyValues values(rd.st);
  size_t number = 0;
  std::string problem, why;
  bool parsed = ParseJsonArray(
      bytes, kMaxValuesPerObject,
      [&](const JsonValue& o) {
        ++number;
        std::vector<Incoming> records(1);
        bool open = false;
        if (o.kind != JsonValue::kObject) {
          problem = "it is not an object";
        } else {
          const JsonValue* s = o.Member("start");
          bool timew = s && s->kind == JsonValue::kString && s->text.size() == 16 && s->text.back() == 'Z';
          if (timew) records.clear();
          problem = timew ? ReadTimewInterval(rd, values, o, records, open) : ReadOwnObject(rd, o, records[0]);
        }
        if (problem.empty() && open) ++rd.batch.openSkipped;
        for (size_t k = 0; problem.empty() && !open && k < records.size(); ++k)
          problem = rd.Take(records[k], "object " + std::to_string(number));
        if (!problem.empty()) problem = "object " + std::to_string(number) + " cannot be read: " + problem;
        return problem.empty();
      },
      why);
  if (!problem.empty()) return problem;
  if (!parsed) return "the JSON cannot be read: " + why;
  return std::string();
}

std::string ReadCommaRecords(ImportReading& rd, std::string_view bytes) {
  rd.minutes = true;
  // The program writes its comma and tab files in UTF-8; a file that is no
  // valid UTF-8 comes from its older days, in code page 437.
  const bool utf8 = ValidUtf8(bytes);
  DateOrders orders;
  if (std::string p = LearnDateOrders(rd.st, bytes, orders); !p.empty()) return p;
  return EachLine(bytes, [&](std::string_view line, int number) {
    Incoming r;
    std::string p = ReadLine(rd, orders, utf8, line, r);
    return p.empty() ? rd.Take(r, "line " + std::to_string(number)) : p;
  });
}

std::string ReadImport(const State& st, std::string_view bytes, ImportBatch& batch) {
  const RecordFormat* reader = nullptr;
  for (const RecordFormat& f : RecordFormats())
    if (!reader && f.read && f.takes(bytes)) reader = &f;
  if (!reader) return "it is in none of the formats " + RecordFormatNames();
  Collector in(st, batch);
  if (std::string p = reader->read(in, bytes); !p.empty()) return p;
  in.Count();
  if (in.wanted > in.freeSlots)
    return "needs " + std::to_string(in.wanted) + " free slots, " + std::to_string(in.freeSlots) + " are free";
  return std::string();
}

std::string AddImported(State& st, Platform& pf, const ImportBatch& batch) {
  std::vector<int> free;
  for (int i = 1; i <= st.slotCount; ++i)
    if (!SlotInUse(st, i)) free.push_back(i);
  if (batch.records.size() > free.size())
    return "needs " + std::to_string(batch.records.size()) + " free slots, " + std::to_string(free.size()) +
           " are free";
  if (batch.records.empty()) return std::string();
  // Every total as the screen's rules give it before the import...
  SetRingOrder(st.sb);
  SortRing(st, pf);
  BringTotalsUpToDate(st);
  std::multimap<std::string, std::string> before;  // a record without its total -> the record
  const int totalAt = FieldAttr(st, kFTotal, kFtRecPos) - 1;
  auto untimed = [&](std::string rec) { return rec.replace(static_cast<size_t>(totalAt), 2, 2, '\0'); };
  for (int i = 1; i <= st.slotCount; ++i)
    if (SlotInUse(st, i)) before.emplace(untimed(st.slot[static_cast<size_t>(i)]), st.slot[static_cast<size_t>(i)]);
  const std::vector<std::string> ring(st.slot.begin(), st.slot.begin() + st.slotCount + 1);

  for (size_t k = 0; k < batch.records.size(); ++k) st.slot[static_cast<size_t>(free[k])] = batch.records[k];
  SetRingOrder(st.sb);
  SortRing(st, pf);
  BringTotalsUpToDate(st);

  // ...and after: an import never takes time from a record already there.
  for (int i = 1; i <= st.slotCount; ++i) {
    const std::string& rec = st.slot[static_cast<size_t>(i)];
    auto [lo, hi] = before.equal_range(untimed(rec));
    if (lo == hi) continue;
    bool same = false;
    for (auto it = lo; it != hi && !same; ++it) same = it->second == rec;
    if (same) continue;
    // The imported record that starts within it is named.
    std::string who = "a record";
    const int date = RecDate(st, i), start = RecStart(st, i), stop = RecStop(st, i);
    for (size_t k = 0; k < batch.records.size(); ++k) {
      const ConstRecordView added(st.ft, batch.records[k]);
      const int d = added.Date(), s = added.Start();
      if (d == date && s >= start && (stop == 0 || stop < start || s < stop)) {
        who = batch.where[k];
        break;
      }
    }
    const std::string key = Trim(ConstRecordView(st.ft, rec).Bytes(kFKey1));
    st.slot.assign(ring.begin(), ring.end());
    st.slot.resize(kMaxSlots + 1, EmptyRecord());
    return who + " overlaps the record of " + Trim(FormatDate(date, entry::kDateDayMonthName, true)) + " " +
           Trim(FormatTicks(st.sb, start, 0, 0, 5, true)) + (key.empty() ? "" : " (" + key + ")") +
           " already in the file and would take time from it";
  }
  MarkChanged(st);
  return std::string();
}

}  // namespace ks
