// Storing the edited field from the screen back into the record: the store
// step itself and the key and user field store with its first-time check.
#include <algorithm>
#include <string>

#include "ui/ui.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"

namespace ks {

namespace {

// The field's text as the screen shows it: what is not text or a letter
// (control pictures, the fill of untyped keys, ditto dots) reads as blanks.
std::string ReadScreen(const Platform& pf, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) {
    uint8_t ch = ReadChar(pf.screen, row, c);
    s += IsTextByte(ch) ? static_cast<char>(ch) : ' ';
  }
  return s;
}

void PutRecord(State& st, int rec, int field, int col, const std::string& text) {
  int first = FieldAttr(st, field, kFtStart);
  int at = FieldAttr(st, field, kFtRecPos) + (col - first);  // record position of the column
  std::string& s = st.slot[static_cast<size_t>(rec)];
  if (s.size() < static_cast<size_t>(kRecordLen)) s.resize(kRecordLen, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    size_t p = static_cast<size_t>(at - 1) + i;
    if (p < s.size()) s[p] = text[i];
  }
}

// Another record of the ring, among those that hold times, with this key 1.
bool KeyOneKnown(const State& st, int cur) {
  std::string value = GetField(st, cur, kFKey1);
  for (int i = st.slotCount; i >= 1; --i) {
    if (RecDate(st, i) == 0 && RecStart(st, i) == 0 && RecStop(st, i) == 0) break;
    if (i != cur && GetField(st, i, kFKey1) == value) return true;
  }
  return false;
}

}  // namespace

int StoreKeyField(State& st, Platform& pf, int field, bool firstTimeCheck) {
  RoutineTag(st, pf, "s2fk");
  int cur = CurrentIndex(st), row = GetByte(st.sb, pos::kCursorRow);
  int first = FieldAttr(st, field, kFtStart), last = FieldAttr(st, field, kFtEnd), sep = FieldAttr(st, field, kFtSep);
  if (last < first) return 0;
  if (sep > first) {  // left part: right-justified
    int to = std::min(sep - 1, last);
    std::string text = TrimRightBlanks(ReadScreen(pf, row, first, to));
    size_t width = static_cast<size_t>(to - first + 1);
    PutRecord(st, cur, field, first, std::string(width - text.size(), ' ') + text);
  }
  if (sep < last) {  // right part: left-justified
    int from = std::max(sep + 1, first);
    std::string text = ReadScreen(pf, row, from, last);
    size_t lead = text.find_first_not_of(' ');
    text = lead == std::string::npos ? std::string() : text.substr(lead);
    text.resize(static_cast<size_t>(last - from + 1), ' ');
    PutRecord(st, cur, field, from, text);
  }
  int sepChar = FieldAttr(st, field, kFtSepChar);
  if (sep >= first && sep <= last && SeparatorStored(sepChar))
    PutRecord(st, cur, field, sep, std::string(1, static_cast<char>(sepChar)));
  // The row shows what was stored at once: placeholders typed past become
  // blanks and the justified text stands where the record has it.
  if (OnScreenRow(st, row)) {
    SetColorByte(pf, GetByte(st.sb, pos::kColors));
    PrintAt(st, pf, row, first, GetField(st, cur, field));
  }

  if (firstTimeCheck && field == kFKey1 && st.slotCount > 16 && SlotInUse(st, st.slotCount - 16) &&
      !KeyOneKnown(st, cur)) {
    WarningBeep(st, pf);
    return msg::kNewKeyValue;
  }
  return 0;
}

namespace {

// The store step; returns the help message a store asked for (0 for none),
// which has been shown.
int StorePending(State& st, Platform& pf) {
  RoutineTag(st, pf, "s2f");
  int requested = 0;
  if (GetByte(st.sb, pos::kEditedField) != 0) {
    SetByte(st.sb, pos::kEditedField, 0);
    MarkChanged(st);
    int cur = CurrentIndex(st);
    std::string& s = st.slot[static_cast<size_t>(cur)];
    if (s.size() < static_cast<size_t>(kRecordLen)) s.resize(kRecordLen, '\0');
    for (size_t i = 0; i < 50; ++i)
      if (static_cast<uint8_t>(s[i]) < 32) s[i] = ' ';
    int f = CurrentField(st);
    if (f <= kFUser) requested = StoreKeyField(st, pf, f, true);
    else if (f == kFExpense) requested = StoreExpense(st, pf);
    else if (f == kFDate) requested = StoreDate(st, pf);
    else if (f == kFStart) requested = StoreStart(st, pf);
    else requested = StoreStop(st, pf);
  }
  uint8_t help = GetByte(st.sb, pos::kHelpState);
  if (help == val::kHelpShowing && st.sw.quiet) SetByte(st.sb, pos::kHelpState, val::kHelpClear);
  else if (help == val::kHelpShowing || help == val::kHelpPending) HelpTidy(st, pf);
  if (requested != 0) ShowHelpNow(st, pf, requested);
  return requested;
}

}  // namespace

void StoreField(State& st, Platform& pf) { StorePending(st, pf); }

bool LeaveDataScreen(State& st, Platform& pf) {
  int requested = StorePending(st, pf);
  return requested == 0 || requested == 9;  // 9 only notes a new key value, which is kept
}

std::string FormatKeyValue(const State& st, int field, const std::string& value) {
  int first = FieldAttr(st, field, kFtStart), last = FieldAttr(st, field, kFtEnd), sep = FieldAttr(st, field, kFtSep);
  if (last < first) return std::string();
  size_t width = static_cast<size_t>(last - first + 1);
  if (sep >= last) {  // a number field: right-aligned
    std::string v = TrimRightBlanks(value);
    if (v.size() > width) return v.substr(v.size() - width);
    return std::string(width - v.size(), ' ') + v;
  }
  if (sep >= first) {  // split at the separator: bring it to its column
    char sc = static_cast<char>(FieldAttr(st, field, kFtSepChar));
    std::string v = value;
    if (v.find(sc) == std::string::npos) v += sc;
    std::string s = std::string(width, ' ') + v + std::string(width, ' ');
    size_t target = static_cast<size_t>(sep - first);
    for (size_t shifts = 0; shifts < 2 * width && s.find(sc) != target; ++shifts) s.erase(0, 1);
    s.resize(width, ' ');
    return s;
  }
  std::string v = value.substr(0, std::min(value.size(), width));
  v.resize(width, ' ');
  return v;
}

}  // namespace ks
