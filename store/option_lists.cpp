// The value lists of the chooser: fixed tables by list code, and the two
// lists built from the column headings and the key-field lengths.
#include <algorithm>
#include <iterator>

#include "store/option_lists.h"
#include "store/store.h"

namespace ks {

namespace {

// Turns a one-character list id into the label and code pairs a chooser offers, and moves between
// stored codes and positions in such a list. Most ids are looked up in a constant table. The
// key-field and grouping lists are built afresh from the headings and field widths in State, so
// they change with the settings, and the printer list comes from PrinterEntries. A caller takes a
// list from OptionList, finds the stored code's position with FindEntry and moves with NextEntry
// and PreviousEntry.
struct FixedEntry {
  const char* label;
  uint8_t code;
};

struct FixedList {
  char list;
  // An initializer_list only refers to its array. The arrays last here because the kLists entries
  // are initialized in place with static storage; a FixedList filled in from a temporary list
  // would be left dangling.
  std::initializer_list<FixedEntry> entries;
};

// The order of entries is the order offered, and the first one is also what FindEntry falls back
// to. Codes need to be unique only within a list: 't' is both tab delimited and trailing. The
// hold-down codes are sums of 1 Rshift, 2 Lshift, 4 Ctrl and 8 Alt, so 13 is Rshift/Ctrl/Alt.
const FixedList kLists[] = {
    {listid::kDelimiter, {{"Comma", entry::kComma}, {"Space", entry::kSpace}, {"Period", entry::kPeriod}}},
    {listid::kExpenseDecimals, {{"None", entry::kExpenseNoDecimals}, {"One", entry::kExpenseOneDecimal},
                                  {"Two", entry::kExpenseTwoDecimals}}},
    {listid::kBilling, {{"None", entry::kBillingNone}, {"Constant", entry::kBillingConstant},
                         {"Key", entry::kBillingKey}}},
    {listid::kClockType, {{"24 hour", entry::kClock24}, {"12 hour", entry::kClock12}}},
    {listid::kShortDate, {{"ddMmm", entry::kDateDayMonthName}, {"mm/dd", entry::kDateMonthDaySlash},
           {"dd/mm", entry::kDateDayMonthSlash}, {"mm dd", entry::kDateMonthDaySpace},
           {"dd mm", entry::kDateDayMonthSpace}, {"mm-dd", entry::kDateMonthDayDash},
           {"dd-mm", entry::kDateDayMonthDash}}},
    {listid::kLongDate, {{"ddMmmyy", entry::kDateDayMonthName}, {"mm/dd/yy", entry::kDateMonthDaySlash},
           {"dd/mm/yy", entry::kDateDayMonthSlash}, {"mm dd yy", entry::kDateMonthDaySpace},
           {"dd mm yy", entry::kDateDayMonthSpace}, {"mm-dd-yy", entry::kDateMonthDayDash},
           {"dd-mm-yy", entry::kDateDayMonthDash}, {"Integer", entry::kDateInteger},
           {"yymmdd", entry::kDateYearFirst}}},
    {listid::kExportFormat, {{"Comma delimited", entry::kCommaDelimited}, {"Fixed length", entry::kFixedLength},
                              {"Tab delimited", entry::kTabDelimited}}},
    {listid::kPhoneLine, {{"None", 0}, {"Com1", 1}, {"Com2", 2}, {"Com3", 3}, {"Com4", 4}}},
    {listid::kInterruptMark, {{"Blinking", entry::kInterruptBlink}, {"Dash", entry::kInterruptDash},
                              {"Blank", entry::kInterruptBlank}, {"None", entry::kInterruptNone}}},
    {listid::kHoldDownKeys, {{"None", 0}, {"Rshift", 1}, {"Lshift", 2}, {"Rshift/Lshift", 3}, {"Ctrl", 4},
           {"Rshift/Ctrl", 5}, {"Lshift/Ctrl", 6}, {"Rshift/Lshift/Ctrl", 7}, {"Alt", 8},
           {"Rshift/Alt", 9}, {"Lshift/Alt", 10}, {"Rshift/Lshift/Alt", 11}, {"Ctrl/Alt", 12},
           {"Rshift/Ctrl/Alt", 13}, {"Lshift/Ctrl/Alt", 14}, {"Rshift/Lshift/Ctrl/Alt", 15}}},
    {listid::kYesNo, {{"Yes", entry::kYes}, {"No", entry::kNo}}},
    {listid::kWelcome, {{"Auto", entry::kWelcomeAuto}, {"On", entry::kWelcomeOn}, {"Off", entry::kWelcomeOff}}},
    {listid::kReportType, {{"Detail & Summary", entry::kDetailAndSummary}, {"Detail Only", entry::kDetailOnly},
                            {"Summary Only", entry::kSummaryOnly}}},
    {listid::kRepeatingKeys, {{"Blank", entry::kRepeatBlank}, {"Ditto dots", entry::kRepeatDots}, {"Show all", entry::kRepeatShown}}},
    {listid::kSaverDisplay, {{"Time of Day", entry::kSaverTime}, {"Blank", entry::kSaverBlank}}},
    {listid::kPartialUnits, {{"Round", entry::kRound}, {"Truncate", entry::kTruncate}, {"Append", entry::kAppend}}},
    {listid::kTotalTime, {{"Hours & minutes", entry::kHoursMinutes}, {"Units", entry::kUnits},
                           {"Decimal hours", entry::kDecimalHours}, {"Decimal day", entry::kDecimalDay}}},
    {listid::kElapsedTime, {{"Hours & minutes", entry::kHoursMinutes}, {"Decimal day", entry::kDecimalDay}}},
    {listid::kCurrencyPlace, {{"Trailing", entry::kTrailing}, {"Leading", entry::kLeading}}},
};

// Widths of text fields 1..4 as the settings hold them.
int FieldLength(const State& st, int k) {
  static constexpr SPos kWidth[] = {pos::kKey1Width, pos::kKey2Width, pos::kKey3Width,
                                    pos::kUserWidth};
  // There is no range check: k must be 1 to 4.
  return GetByte(st.sb, kWidth[k - 1]);
}

// Key fields 1..last with a length other than 0 (key 1 always).
std::vector<ListEntry> KeyEntries(const State& st, int last) {
  std::vector<ListEntry> out;
  // The code is the field number, not the position: with key 2 at width 0, key 3 is the second
  // entry and still has code 3.
  for (int k = 1; k <= last; ++k)
    if (k == 1 || FieldLength(st, k) != 0)
      out.push_back({KeyFieldLabel(st, k), static_cast<uint8_t>(k)});
  return out;
}

}  // namespace

std::string KeyFieldLabel(const State& st, int k) {
  // The heading words that start within the field's columns; a word that
  // runs over a border belongs to the field it starts in.
  const std::string& h = st.sb.h[pos::kHeadingsString];
  const int n = static_cast<int>(h.size());
  // Columns count from 1. Both ends of the string count as blank, so a word can start in column 1
  // and the scan for a word's end stops at n.
  auto blank = [&](int p) { return p < 1 || p > n || h[static_cast<size_t>(p - 1)] == ' '; };
  const int first = FieldAttr(st, k, kFtStart), last = FieldAttr(st, k, kFtEnd);
  int from = 0, to = 0;
  for (int p = first; p <= last && p <= n; ++p) {
    // Only a word's first column passes, so a word begun before the field is left out.
    if (blank(p) || !blank(p - 1)) continue;
    if (from == 0) from = p;
    // The label runs from the first word to the end of the last, inner blanks included. With
    // "Client name" in columns 3 to 13 and a field ending at column 11, "name" starts at 10 and is
    // still taken whole.
    to = p;
    while (!blank(to + 1)) ++to;
  }
  return from == 0 ? std::string() : h.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

std::vector<ListEntry> OptionList(const State& st, char list) {
  if (list == listid::kKeyFields) return KeyEntries(st, 4);
  if (list == listid::kGrouping) {
    std::vector<ListEntry> out{{"Chronological", 0}};
    // Code 0 is free for "Chronological" because field codes start at 1.
    for (ListEntry& e : KeyEntries(st, 3)) out.push_back(std::move(e));
    return out;
  }
  if (list == listid::kPrinter) return PrinterEntries(st.baseName);
  for (const FixedList& l : kLists) {
    if (l.list != list) continue;
    std::vector<ListEntry> out;
    for (const FixedEntry& e : l.entries) out.push_back({e.label, e.code});
    return out;
  }
  return {};
}

int FindEntry(const std::vector<ListEntry>& list, uint8_t value) {
  // A result of 0 can mean the first entry, no match or an empty list, so check the size before
  // indexing. Report type code 2 gives position 1.
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    if (list[static_cast<size_t>(i)].code == value) return i;
  return 0;
}

// Both steps expect i within 0 to n - 1 and give 0 for an empty list. With three entries, next
// after 2 is 0 and previous to 0 is 2.
int NextEntry(int i, int n) { return n <= 0 ? 0 : (i + 1 >= n ? 0 : i + 1); }
int PreviousEntry(int i, int n) { return n <= 0 ? 0 : (i <= 0 ? n - 1 : i - 1); }

}  // namespace ks
