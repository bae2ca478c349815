// --import: records from a JSON array of the export's own objects, from a
// Timewarrior export (UTC intervals with tags and an annotation) or from a
// Kestrune comma export, turned into TimeRecords of the file's layout; the
// readers of the JSON and comma rows of the format table.
#include <cctype>
#include <cmath>
#include <ctime>
#include <set>

#include "export/formats.h"
#include "export/export.h"
#include "platform/calendar.h"
#include "platform/cp437.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "store/formats.h"

namespace ks {

namespace {

// UTF-8 to the file's code page 437; what it cannot hold becomes "?".
std::string FromUtf8(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size();
    if (ok) {
      cp = n == 1 ? c : c & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) {
        unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) ok = false;
        cp = (cp << 6) | (t & 0x3F);
      }
    }
    i += ok ? n : 1;
    int b = !ok ? -1 : (cp >= 32 && cp < 127) ? static_cast<int>(cp) : UnicodeToCp437(cp);
    out += b > 0 ? static_cast<char>(b) : '?';
  }
  return out;
}

int SecondsOfDay(int h, int m, int s) { return h * 3600 + m * 60 + s; }

// Days from 1 January 1970 for a civil date, and back.
long CivilToDays(int y, int m, int d) {
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void DaysToCivil(long z, int& y, int& m, int& d) {
  z += 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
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
bool ParseUtcStamp(const std::string& t, Moment& out) {
  int y, mo, d, h, mi, s;
  if (t.size() != 16 || t[8] != 'T' || t[15] != 'Z' ||
      std::sscanf(t.c_str(), "%4d%2d%2dT%2d%2d%2d", &y, &mo, &d, &h, &mi, &s) != 6)
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > MonthLength(y, mo) || h > 23 || mi > 59 || s > 60) return false;
  std::time_t when = static_cast<std::time_t>(CivilToDays(y, mo, d)) * 86400 + SecondsOfDay(h, mi, s);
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

std::string TextMember(const JsonValue& o, const char* name, bool& ok) {
  const JsonValue* v = o.Member(name);
  if (!v || v->kind == JsonValue::kNull) return std::string();
  if (v->kind != JsonValue::kString) ok = false;
  return FromUtf8(v->text);
}

// One of the export's own objects.
std::string ReadOwnObject(const JsonValue& o, Incoming& r) {
  bool ok = true;
  static const char* const kNames[] = {"key1", "key2", "key3", "remarks"};
  for (int k = 0; k < 4; ++k) r.key[k] = TextMember(o, kNames[k], ok);
  if (!ok) return "a key or the remarks is not a string";
  if (const JsonValue* e = o.Member("expense"); e && e->kind != JsonValue::kNull) {
    if (e->kind != JsonValue::kNumber || !std::isfinite(e->number)) return "\"expense\" is not a number";
    r.expense = static_cast<float>(e->number);
  }
  const JsonValue* s = o.Member("start");
  Moment start, end;
  if (!s || s->kind != JsonValue::kString || !ParseLocalStamp(s->text, start))
    return "\"start\" is not a date and time YYYY-MM-DDTHH:MM:SS (1980 to 2050)";
  const JsonValue* e = o.Member("end");
  bool running = !e || e->kind == JsonValue::kNull;
  if (!running && (e->kind != JsonValue::kString || !ParseLocalStamp(e->text, end)))
    return "\"end\" is neither null nor a date and time YYYY-MM-DDTHH:MM:SS";
  return SetTimes(r, start, running ? nullptr : &end);
}

// One Timewarrior interval; *open is set for one still running.
std::string ReadTimewInterval(const JsonValue& o, Incoming& r, bool& open) {
  Moment start, end;
  if (!ParseUtcStamp(o.Member("start")->text, start)) return "\"start\" is no Timewarrior time in 1980 to 2050";
  const JsonValue* e = o.Member("end");
  if (!e || e->kind == JsonValue::kNull) {
    open = true;
    return std::string();
  }
  if (e->kind != JsonValue::kString || !ParseUtcStamp(e->text, end)) return "\"end\" is no Timewarrior time";
  if (const JsonValue* tags = o.Member("tags")) {
    if (tags->kind != JsonValue::kArray) return "\"tags\" is not an array";
    for (size_t k = 0; k < tags->items.size() && k < 3; ++k) {
      if (tags->items[k].kind != JsonValue::kString) return "a tag is not a string";
      r.key[k] = FromUtf8(tags->items[k].text);
    }
  }
  bool ok = true;
  r.key[3] = TextMember(o, "annotation", ok);
  if (!ok) return "\"annotation\" is not a string";
  return SetTimes(r, start, &end);
}

// Splits a comma-export line into its items, quotes removed.
std::vector<std::string> CommaItems(std::string_view line) {
  std::vector<std::string> items;
  std::string cur;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) items.push_back(std::exchange(cur, std::string()));
    else cur += c;
  }
  items.push_back(cur);
  return items;
}

int Number2(std::string_view s) {
  int v = 0;
  for (char c : s) {
    if (c == ' ') continue;
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A date as "Export date format" writes it (two-digit years 80..99 are the
// 1900s), as a DayNumber; -1 when it is none.
int ParseExportDate(std::string t, uint8_t code) {
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  int y = -1, m = -1, d = -1;
  if (code == 'i') {
    int serial = Number2(t);
    if (serial <= 0) return -1;
    DaysToCivil(CivilToDays(1899, 12, 30) + serial, y, m, d);
  } else {
    if (code == '0') {
      if (t.size() == 6) t = " " + t;  // a leading zero written as a blank
      static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
      if (t.size() != 7) return -1;
      d = Number2(t.substr(0, 2));
      for (int k = 0; k < 12; ++k)
        if (t.compare(2, 3, kMonths + 3 * k, 3) == 0) m = k + 1;
      y = Number2(t.substr(5, 2));
    } else if (code == 'y') {
      if (t.size() == 5) t = "0" + t;
      if (t.size() != 6) return -1;
      y = Number2(t.substr(0, 2));
      m = Number2(t.substr(2, 2));
      d = Number2(t.substr(4, 2));
    } else {
      if (t.size() == 7) t = " " + t;
      if (t.size() != 8) return -1;
      bool monthFirst = code == '1' || code == '3' || code == '5';
      int a = Number2(t.substr(0, 2)), b = Number2(t.substr(3, 2));
      m = monthFirst ? a : b;
      d = monthFirst ? b : a;
      y = Number2(t.substr(6, 2));
    }
    if (y < 0) return -1;
    y += y >= 80 ? 1900 : 2000;
  }
  return ValidDate(y, m, d) ? DayNumber(y, m, d) : -1;
}

// A time of day as "Export time of day" writes it; -1 when it is none.
int ParseExportTime(const std::string& t, uint8_t code) {
  std::string s = Trim(t);
  if (s.empty()) return 0;
  if (code == 'd') {
    double v = TextValue(s);
    return v < 0 || v > 1 ? -1 : static_cast<int>(std::lround(v * kTicksPerDay));
  }
  return ParseTime((s.size() == 4 ? " " + s : s) + ":00");
}

std::string ReadCommaLine(const State& st, std::string_view line, Incoming& r) {
  std::vector<std::string> items = CommaItems(line);
  if (items.size() != 10) return "it has " + std::to_string(items.size()) + " items, not 10";
  for (int k = 0; k < 4; ++k) r.key[k] = Trim(items[static_cast<size_t>(k) + 1]);
  r.expense = static_cast<float>(TextValue(items[5]));
  int date = ParseExportDate(items[6], GetByte(st.sb, pos::kExportDateFormat));
  if (date <= 0) return "its date \"" + items[6] + "\" is not in the export date format";
  uint8_t timeCode = GetByte(st.sb, pos::kExportTimeOfDay);
  int start = ParseExportTime(items[7], timeCode), stop = ParseExportTime(items[8], timeCode);
  if (start < 0 || stop < 0) return "a time is not in the export time format";
  r.date = date;
  r.start = std::max(start, 1);
  r.stop = stop;
  return std::string();
}

void PutText(const State& st, RecordView& rec, int field, const std::string& value) {
  const int n = FieldAttr(st, field, kFtRecLen);
  if (n <= 0) return;
  std::string v = field == kFUser ? value : FormatKeyValue(st, field, value);
  v.resize(static_cast<size_t>(n), ' ');
  rec.SetField(field, v);
}

std::string BuildRecord(const State& st, const Incoming& in) {
  std::string bytes = EmptyRecord();
  RecordView rec(st.ft, bytes);
  for (int k = kFKey1; k <= kFUser; ++k) PutText(st, rec, k, in.key[k - 1]);
  rec.SetExpense(in.expense);
  rec.SetDate(in.date);
  rec.SetStart(in.start);
  rec.SetStop(in.stop);
  return bytes;
}

// What makes two records the same: date, start and the three keys.
std::string Identity(const State& st, const std::string& rec) {
  const ConstRecordView view(st.ft, rec);
  std::string id;
  for (int f : {kFDate, kFStart, kFKey1, kFKey2, kFKey3})
    if (std::string_view b = view.Bytes(f); !b.empty()) id.append(b).push_back('\x01');
  return id;
}

}  // namespace

std::string ReadJsonRecords(const State&, std::string_view bytes, std::vector<Incoming>& incoming,
                            int& openSkipped) {
  JsonValue doc;
  std::string why;
  if (!ParseJson(bytes, doc, why)) return "the JSON cannot be read: " + why;
  for (size_t i = 0; i < doc.items.size(); ++i) {
    const JsonValue& o = doc.items[i];
    Incoming r;
    bool open = false;
    std::string problem;
    if (o.kind != JsonValue::kObject) {
      problem = "it is not an object";
    } else {
      const JsonValue* s = o.Member("start");
      bool timew = s && s->kind == JsonValue::kString && s->text.size() == 16 && s->text.back() == 'Z';
      problem = timew ? ReadTimewInterval(o, r, open) : ReadOwnObject(o, r);
    }
    if (!problem.empty()) return "object " + std::to_string(i + 1) + " cannot be read: " + problem;
    if (open) ++openSkipped;
    else incoming.push_back(r);
  }
  return std::string();
}

std::string ReadCommaRecords(const State& st, std::string_view bytes, std::vector<Incoming>& incoming, int&) {
  size_t at = 0;
  int number = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    std::string_view line = bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? bytes.size() : end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    Incoming r;
    std::string problem = ReadCommaLine(st, line, r);
    if (!problem.empty()) return "line " + std::to_string(number) + " cannot be read: " + problem;
    incoming.push_back(r);
  }
  return std::string();
}

std::string ReadImport(const State& st, std::string_view bytes, ImportBatch& batch) {
  std::vector<Incoming> incoming;
  const RecordFormat* reader = nullptr;
  for (const RecordFormat& f : RecordFormats())
    if (!reader && f.read && f.takes(bytes)) reader = &f;
  if (!reader) return "it is in none of the formats " + RecordFormatNames();
  if (std::string p = reader->read(st, bytes, incoming, batch.openSkipped); !p.empty()) return p;
  std::set<std::string> seen;
  for (int i = 1; i <= st.slotCount; ++i)
    if (SlotInUse(st, i)) seen.insert(Identity(st, st.slot[static_cast<size_t>(i)]));
  for (const Incoming& in : incoming) {
    std::string rec = BuildRecord(st, in);
    if (!seen.insert(Identity(st, rec)).second) {
      ++batch.present;
      continue;
    }
    batch.records.push_back(rec);
  }
  return std::string();
}

std::string AddImported(State& st, Platform& pf, const ImportBatch& batch) {
  std::vector<int> free;
  for (int i = 1; i <= st.slotCount; ++i)
    if (!SlotInUse(st, i)) free.push_back(i);
  if (batch.records.size() > free.size())
    return "needs " + std::to_string(batch.records.size()) + " free slots, " + std::to_string(free.size()) +
           " are free";
  for (size_t k = 0; k < batch.records.size(); ++k) st.slot[static_cast<size_t>(free[k])] = batch.records[k];
  if (batch.records.empty()) return std::string();
  // The ring's own order, then every total by the screen's rules.
  SetRingOrder(st.sb);
  SortRing(st, pf);
  BringTotalsUpToDate(st);
  MarkChanged(st);
  return std::string();
}

}  // namespace ks
