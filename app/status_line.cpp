// --status: one line about the running records and today, for shell
// prompts and status bars. It reads the data file as last stored, takes no
// lock, writes nothing and never creates a file, and its path is short: no
// HelpStore, no ring sort, no terminal.
#include "app/status_line.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "app/command_tools.h"
#include "app/kestrune.h"
#include "datascreen/datascreen.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "store/formats.h"
#include "store/rules.h"
#include "store/store.h"

namespace ks {

namespace {

std::string KeyText(const State& st, int rec, int field) {
  std::string text = Trim(GetField(st, rec, field));
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) == kPlaceholder || c == ' '; }))
    return std::string();
  return Cp437TextToUtf8(text);
}

std::string HoursMinutes(int ticks) {
  int minutes = std::max(ticks, 0) / 3;
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
  return text;
}

bool Running(const State& st, int rec) {
  return RecDate(st, rec) > 0 && RecStart(st, rec) > 0 && RecStop(st, rec) == 0;
}

// The packed (date, start) of a record: byte order is time order.
std::string When(const State& st, int rec) { return GetField(st, rec, kFDate) + GetField(st, rec, kFStart); }

// Which records go to the status: records in use whose times are possible
// (the others count as damaged) dated yesterday or today, the only days
// that can reach into today. The field places are taken once.
class RecentRecords {
 public:
  RecentRecords(const State& st, int today) : yesterday_(PreviousDay(today)), today_(today) {
    for (int k = 0; k < 3; ++k) {
      pos_[k] = FieldAttr(st, kFDate + k, kFtRecPos);
      len_[k] = FieldAttr(st, kFDate + k, kFtRecLen);
    }
  }
  int damaged = 0;

  bool Take(std::string_view bytes) {
    if (!RecordInUse(bytes)) return false;
    RecordTimes t;
    if (!TimesPossible(Field(bytes, 0), Field(bytes, 1), Field(bytes, 2), t)) {
      ++damaged;
      return false;
    }
    // The date as RecDate reads it (a short record's missing bytes as NULs).
    const std::string_view d = Field(bytes, 0);
    const char two[2] = {d.size() > 0 ? d[0] : '\0', d.size() > 1 ? d[1] : '\0'};
    const int date = len_[0] < 2 ? 0 : UnpackInt255(std::string_view(two, 2));
    return date >= yesterday_ && date <= today_;
  }

 private:
  // Date, start or stop (k = 0, 1, 2) as ConstRecordView::Bytes gives them.
  std::string_view Field(std::string_view bytes, int k) const {
    const int p = pos_[k], n = len_[k];
    if (p < 1 || n < 1 || static_cast<size_t>(p - 1) >= bytes.size()) return {};
    return bytes.substr(static_cast<size_t>(p - 1), static_cast<size_t>(n));
  }
  int pos_[3] = {}, len_[3] = {};
  int yesterday_, today_;
};

// Puts the recent records into slots 2.., in time order, with slot 1 empty
// as the start-of-run check wants it. The ring is stored in time order
// unless the user sorted the screen by other fields: only then is the
// handful of records ordered.
void PlaceRecent(State& st, std::vector<std::string>& recent) {
  st.slot[1] = EmptyRecord();
  for (size_t k = 0; k < recent.size(); ++k) st.slot[k + 2] = std::move(recent[k]);
  st.slotCount = static_cast<int>(recent.size()) + 1;
  bool ordered = true;
  for (int i = 3; i <= st.slotCount && ordered; ++i) ordered = When(st, i - 1) <= When(st, i);
  if (ordered) return;
  const size_t d = static_cast<size_t>(FieldAttr(st, kFDate, kFtRecPos) - 1);
  const size_t s = static_cast<size_t>(FieldAttr(st, kFStart, kFtRecPos) - 1);
  // Date, then start: their bytes compared in place when both records hold
  // them (as they do when read from the file).
  const size_t need = std::max(d, s) + 2;
  std::stable_sort(st.slot.begin() + 2, st.slot.begin() + st.slotCount + 1,
                   [d, s, need](const std::string& a, const std::string& b) {
                     if (a.size() < need || b.size() < need)
                       return a.substr(d, 2) + a.substr(s, 2) < b.substr(d, 2) + b.substr(s, 2);
                     const unsigned char x[4] = {static_cast<unsigned char>(a[d]), static_cast<unsigned char>(a[d + 1]),
                                                 static_cast<unsigned char>(a[s]), static_cast<unsigned char>(a[s + 1])};
                     const unsigned char y[4] = {static_cast<unsigned char>(b[d]), static_cast<unsigned char>(b[d + 1]),
                                                 static_cast<unsigned char>(b[s]), static_cast<unsigned char>(b[s + 1])};
                     return std::lexicographical_compare(x, x + 4, y, y + 4);
                   });
}

// Keeps of the slots the recent records, in slots 2.. (PlaceRecent).
// Returns how many records with damaged times were left out.
int KeepRecentRecords(State& st, int today) {
  RecentRecords keep(st, today);
  std::vector<std::string> recent;
  for (int i = 1; i <= st.slotCount; ++i)
    if (keep.Take(st.slot[static_cast<size_t>(i)])) recent.push_back(st.slot[static_cast<size_t>(i)]);
  PlaceRecent(st, recent);
  return keep.damaged;
}

// The facts of the recent records in slots 2..slotCount.
StatusFacts FactsOfRecent(State& st, int today, int now, int damaged) {
  StatusFacts f;
  f.damaged = damaged;
  // As the next run would find them: one left open since yesterday past
  // this time of day is capped.
  const std::string noKeys[4];
  StartOfRunCheck(st, today, PreviousDay(today), now, false, noKeys);
  int last = 0;
  for (int i = 2; i <= st.slotCount; ++i) {
    if (!Running(st, i)) continue;
    ++f.running;
    if (last == 0 || When(st, i) >= When(st, last)) last = i;
    SetRecStop(st, i, StopTicks(st, i, today, now));  // counted up to now
  }
  for (int i = 2; i <= st.slotCount; ++i) {
    if (RecDate(st, i) != today && i != last) continue;
    const int ticks = TotalOf(st, i).ticks;
    if (RecDate(st, i) == today) f.today += ticks;
    if (i == last) f.elapsed = ticks;
  }
  if (last) {
    for (int k = 1; k <= 3; ++k) f.key[k] = KeyText(st, last, kFKey1 + k - 1);
    f.remarks = Cp437TextToUtf8(Trim(GetField(st, last, kFUser)));
  }
  return f;
}

// The recent records of the open data file, read into slots 2.. without
// making a slot of every record of the file.
int ReadRecent(State& st, Platform& pf, int today, int* damaged) {
  RecentRecords keep(st, today);
  std::vector<std::string> recent;
  const int err = VisitSlots(st, pf, [&](int, std::string_view bytes) {
    if (keep.Take(bytes)) recent.emplace_back(bytes);
  });
  *damaged = keep.damaged;
  if (err) return err;
  PlaceRecent(st, recent);
  return 0;
}

}  // namespace

StatusFacts StatusOf(State& st, int today, int now) {
  const int damaged = KeepRecentRecords(st, today);
  return FactsOfRecent(st, today, now, damaged);
}

bool ExpandStatus(const StatusFacts& f, const std::string& format, std::string& line) {
  line.clear();
  if (format.empty()) {
    if (f.running) {
      std::string keys;
      for (int k = 1; k <= 3; ++k)
        if (!f.key[k].empty()) keys += (keys.empty() ? "" : "/") + f.key[k];
      line = (keys.empty() ? "" : keys + " ") + HoursMinutes(f.elapsed) + " \xc2\xb7 ";
    }
    line += "today " + HoursMinutes(f.today);
    return true;
  }
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      line += format[i];
      continue;
    }
    if (++i == format.size()) return false;
    switch (format[i]) {
      case '1': case '2': case '3': line += f.key[format[i] - '0']; break;
      case 'r': line += f.remarks; break;
      case 'e': if (f.running) line += HoursMinutes(f.elapsed); break;
      case 'n': line += std::to_string(f.running); break;
      case 't': line += HoursMinutes(f.today); break;
      case '%': line += '%'; break;
      default: return false;
    }
  }
  return true;
}

int RunStatus(State& st, Platform& pf) {
  auto fail = [](const std::string& text) {
    std::fprintf(stderr, "kestrune: %s\n", text.c_str());
    return kStatusError;
  };
  std::string line;
  if (!ExpandStatus(StatusFacts{}, st.sw.statusFormat, line))
    return fail("--status=" + st.sw.statusFormat + ": a % goes before 1, 2, 3, r, e, n, t or %");
  FindExecutable(st);
  FormBaseName(st, pf, false);
  if (static_cast<int>(st.baseName.size()) > kMaxBaseName)
    return fail("the data file name " + st.baseName + " is longer than the system's path limit");
  NewFileDefaults(st);
  int err = LoadDataFileToRead(st, pf);
  if (!err && st.newFile) err = kErrFileNotFound;  // an empty file holds no records to tell of
  const int today = SystemDay(pf);
  int damaged = 0;
  if (!err) {
    st.slotCount = 5 * GetByte(st.sb, pos::kRecordCount5);
    BuildFieldTable(st);
    err = ReadRecent(st, pf, today, &damaged);
  }
  FileClose(pf.files, kDataFileNo);
  if (err) return fail("cannot read " + DataFileName(st) + ": " + ErrorText(err));
  const StatusFacts facts = FactsOfRecent(st, today, NowTicks(pf), damaged);
  NoteDamagedRecords(facts.damaged, DataFileName(st));
  ExpandStatus(facts, st.sw.statusFormat, line);
  line += '\n';
  if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    return fail("cannot write standard output");
  return facts.running ? 0 : kStatusNoneRunning;
}

}  // namespace ks
