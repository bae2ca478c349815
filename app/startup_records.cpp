// Start-up work on the records: sample records of a new file, the keys from
// the environment, the start-of-run record check and the first help message.
#include <cstdio>
#include <cstdlib>

#include "app/kestrune.h"
#include "ui/ui.h"
#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/formats.h"
#include "store/option_lists.h"
#include "store/rules.h"
#include "store/store.h"

namespace ks {

namespace {

const std::string kNoPair(2, '\0');

void PadSlot(State& st, int i) {
  if (st.slot[i].size() < static_cast<size_t>(kRecordLen)) st.slot[i].resize(kRecordLen, '\0');
}

// Positions of a sample line in the HelpStore (0-based offsets here).
constexpr size_t kSampleText = 0, kSampleTextLen = 50;
constexpr size_t kSampleExpense = 50, kSampleExpenseLen = 6;
constexpr size_t kSampleStart = 57, kSampleStop = 63, kSampleTimeLen = 5;

}  // namespace

void LoadSampleRecords(State& st, Platform& pf, int day) {
  int first = GetPair(st.sb, pos::kSampleBase);
  int last = GetPair(st.sb, pos::kManualBase) - 1;
  int s = 0;
  int error = 0;
  for (int r = first; r <= last; ++r) {
    s += 3;
    if (s > st.slotCount) break;
    std::string line;
    GuardedReadRecord(st, pf, line, kHelpFileNo, r, error);
    if (error != 0) break;  // the HelpStore was checked at start; no samples then
    line.resize(80, ' ');
    PadSlot(st, s);
    st.slot[s].replace(0, kSampleTextLen, line.substr(kSampleText, kSampleTextLen));
    SetRecExpense(st, s, ParseNumber(line.substr(kSampleExpense, kSampleExpenseLen), '.'));
    SetRecDate(st, s, day);
    SetRecStart(st, s, ParseTime(line.substr(kSampleStart, kSampleTimeLen) + ":00"));
    SetRecStop(st, s, ParseTime(line.substr(kSampleStop, kSampleTimeLen) + ":00"));
  }
}

void FormatEnvironmentKeys(State& st, Platform& pf, std::string raw[4]) {
  static const char* const kNames[4] = {"", "KSK1", "KSK2", "KSK3"};
  for (int k = 1; k <= 3; ++k) {
    raw[k] = pf.getenv ? pf.getenv(kNames[k]) : std::string();
    st.envKey[k] = FormatKeyValue(st, k, HostTextToCp437(raw[k]));  // UTF-8 to the code page's letters
  }
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
}

// "18Dec26 16:00 Acme": the day, start and primary key of a record.
static std::string ClosedRecordText(const State& st, int i) {
  const int start = RecStart(st, i);
  char clock[24];
  std::snprintf(clock, sizeof clock, "%d:%02d", start / 180, start % 180 / 3);
  std::string text = Trim(FormatDate(UnpackInt255(GetField(st, i, kFDate)), entry::kDateDayMonthName, true)) +
                     " " + clock;
  const std::string key = Trim(GetField(st, i, kFKey1));
  if (!key.empty() && key.find_first_not_of(static_cast<char>(kPlaceholder)) != std::string::npos)
    text += " " + key;
  return text;
}

std::string ClosedAtDayEndText(const State& st) {
  if (st.closedAtDayEnd.empty()) return std::string();
  std::string list;
  for (const std::string& r : st.closedAtDayEnd) list += (list.empty() ? "" : ", ") + r;
  const bool one = st.closedAtDayEnd.size() == 1;
  return std::string(one ? "A record" : "Records") + " left running on an earlier day " +
         (one ? "was" : "were") + " closed at 24 hours: " + list + ".";
}

static bool KeysMatch(const State& st, int i, const std::string raw[4]) {
  const ConstRecordView rec(st.ft, st.slot[static_cast<size_t>(i)]);
  std::string spare;
  for (int k = 1; k <= 3; ++k)
    if (!raw[k].empty() && rec.Padded(k, spare) != st.envKey[k]) return false;
  return true;
}

// Whether the slot's stop holds no time (the record runs), read in place.
static bool NoStop(const State& st, int i) {
  std::string spare;
  return ConstRecordView(st.ft, st.slot[static_cast<size_t>(i)]).Padded(kFStop, spare) == kNoPair;
}

void StartOfRunCheck(State& st, int today, int yesterday, int now, bool stop,
                     const std::string raw[4], bool expire) {
  const int cutoff = today - 384;
  PadSlot(st, st.slotCount);
  for (int i = st.slotCount; i >= 2; --i) {
    PadSlot(st, i - 1);
    // A record with damaged times is left as it is: neither closed nor
    // archived nor stopped. The times of one that passes are read in place
    // once: the date, start and stop are two-byte pairs in every FieldTable,
    // whose bytes are below 255 here, so their values order as their bytes
    // do, and a value of 0 is a pair of NULs (no date, no stop).
    const ConstRecordView rec(st.ft, st.slot[static_cast<size_t>(i)]);
    RecordTimes t;
    if (!TimesPossible(rec.Bytes(kFDate), rec.Bytes(kFStart), rec.Bytes(kFStop), t)) continue;
    // Left open on an earlier day: capped at 24 hours less one tick, unless
    // it began yesterday later in the day than now.
    if (t.date != 0 && t.stop == 0 && t.date < today && (t.start < now || t.date < yesterday)) {
      // A record started in the first tick of its day ends at midnight: one
      // tick before it would be 0, which reads as no stop at all.
      int cap = t.start - 1;
      SetRecStop(st, i, cap >= 1 ? cap : kTicksPerDay);
      st.closedAtDayEnd.push_back(ClosedRecordText(st, i));
    }
    // A record older than a year goes to the archive; while the archive
    // cannot take it, it stays.
    if (expire && t.date < cutoff && SlotInUse(st, i)) {
      ArchiveSlot(st, i);
      st.slot[i] = EmptyRecord();
    }
    if (stop && KeysMatch(st, i, raw) && DateSet(st, i) && NoStop(st, i)) {
      // As F6 does: a stop in the start's own tick (or just before a start
      // pushed ahead by the uniqueness rule) is one tick after the start.
      SetRecStop(st, i, StopTicks(st, i, today, now));
    }
  }
}

int FirstHelpMessage(const State& st, Platform& pf) {
  int today = TodayNumber(pf);
  // The newest record: the last of the ring in its order, passing over
  // records with damaged times (their date says nothing of the clock).
  int newest = st.slotCount;
  while (newest > 1 && !SlotTimesPossible(st, newest)) --newest;
  if (GetField(st, newest, kFDate) > PackInt255(today)) return msg::kTimeBackwards;
  if (today < 4225) return msg::kDateTooEarly;
  std::string date = pf.clock->DateText();
  int year2 = date.size() >= 10 ? std::atoi(date.substr(8, 2).c_str()) : 0;
  int release2 = std::atoi(GetBytes(st.sb, pos::kRelease, 2).c_str());
  if (year2 - release2 > 2) return msg::kOldRelease;
  return msg::kHelpSpace;
}

}  // namespace ks
