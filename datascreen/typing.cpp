// Editing the current field on the screen: typing in insert or overwrite
// mode, the cursor within a field, the separator key, Delete and Backspace.
#include <string>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/option_lists.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

struct Geometry {
  int first, last, sep;
};

Geometry Current(const State& st) {
  int f = CurrentField(st);
  return {FieldAttr(st, f, kFtStart), FieldAttr(st, f, kFtEnd), FieldAttr(st, f, kFtSep)};
}

int Row(const State& st) { return GetByte(st.sb, pos::kCursorRow); }
int Col(const State& st) { return GetByte(st.sb, pos::kCursorCol); }
void SetCol(State& st, int c) { SetByte(st.sb, pos::kCursorCol, static_cast<uint8_t>(c)); }
void MarkEdited(State& st) { SetByte(st.sb, pos::kEditedField, static_cast<uint8_t>(CurrentField(st))); }

char At(const Platform& pf, int row, int col) { return static_cast<char>(ReadChar(pf.screen, row, col)); }

// Reprints columns from..to of the cursor row with the text given.
void PutRun(State& st, Platform& pf, int from, const std::string& text) {
  SetColorByte(pf, GetByte(st.sb, pos::kColors));
  PrintAt(st, pf, Row(st), from, text);
}

std::string ReadRun(const Platform& pf, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += At(pf, row, c);
  return s;
}

bool Inside(const Geometry& g) { return g.first < g.sep && g.sep < g.last; }

}  // namespace

void MoveRight(State& st, Platform& pf) {
  Geometry g = Current(st);
  int c = Col(st);
  int next = (Inside(g) && g.sep == c + 1) ? c + 2 : c + 1;
  if (next > g.last || next == g.sep) {
    JumpRight(st, pf);
    return;
  }
  SetCol(st, next);
}

void MoveLeft(State& st, Platform& pf) {
  RoutineTag(st, pf, "kl");
  Geometry g = Current(st);
  int c = Col(st);
  int next = (Inside(g) && c == g.sep + 1) ? c - 2 : c - 1;
  if (next < g.first || next == g.sep) {
    JumpLeft(st, pf);
    return;
  }
  SetCol(st, next);
}

namespace {

// One character typed into the current field; false (and nothing changed
// but the edited mark) when the field refuses it.
bool TypeInto(State& st, Platform& pf, const std::string& key) {
  MarkEdited(st);
  int f = CurrentField(st);
  std::string k = key;
  if (f >= kFExpense && k.size() == 1 && k[0] != ' ' && !(k[0] >= '0' && k[0] <= '9') &&
      !(f == kFDate && GetByte(st.sb, pos::kShortDateFormat) == entry::kDateDayMonthName))
    k.clear();
  if (k.size() != 1 || static_cast<uint8_t>(k[0]) < 32) return false;
  Geometry g = Current(st);
  int row = Row(st), c = Col(st);
  // A key or user field holds only what its store reads back, text and
  // the letters: any other character would be shown here and stored as a
  // blank.
  if (f <= kFUser && !IsTextByte(static_cast<uint8_t>(k[0]))) return false;
  // An amount's integer part takes as many digits as it has places: a digit
  // more is refused, never moved into the decimals nor pushed out.
  const bool amount = f == kFExpense && Inside(g);
  if (GetByte(st.sb, pos::kInsertMode) != 0) {  // overwrite
    if (amount && c == g.sep) return false;
    PutRun(st, pf, c, k);
    // The last integer place typed: the cursor waits on the decimal
    // character, which only the separator key or a cursor key passes.
    if (amount && c == g.sep - 1) {
      SetCol(st, g.sep);
    } else {
      // Passing over the separator (the colon of a time): it stands on the
      // screen as it will be stored, also in a field that was empty.
      if (Inside(g) && c + 1 == g.sep)
        PutRun(st, pf, g.sep, std::string(1, static_cast<char>(FieldAttr(st, f, kFtSepChar))));
      MoveRight(st, pf);
    }
  } else if (g.first <= c && c < g.sep) {  // left part: calculator style
    if (amount && c > g.first && At(pf, row, g.first) != ' ') return false;
    PutRun(st, pf, g.first, ReadRun(pf, row, g.first + 1, c) + k);
  } else if (g.sep < c && c <= g.last) {  // right part
    PutRun(st, pf, c, k + ReadRun(pf, row, c, g.last - 1));
    MoveRight(st, pf);
  } else {
    return false;
  }
  if (CurrentField(st) != f && GetByte(st.sb, pos::kWarningSounds) == entry::kYes && !st.sw.quiet)
    Sound(pf, 54, 3);
  MarkChanged(st);
  return true;
}

}  // namespace

void TypeChar(State& st, Platform& pf, const std::string& key) {
  // A row without a record (an emptied ring) takes nothing: what is typed
  // there would make a record without a date, gone at the end.
  if (!DateSet(st, CurrentIndex(st))) {
    InvalidKey(st, pf);
    return;
  }
  if (IsForeign(key)) {
    RefusedCharacter(st, pf, ForeignText(key));
    return;
  }
  if (!TypeInto(st, pf, key)) InvalidKey(st, pf);
}

void PasteIntoField(State& st, Platform& pf, const std::string& text, const std::string& foreign) {
  if (!DateSet(st, CurrentIndex(st))) {
    InvalidKey(st, pf);
    return;
  }
  const int f = CurrentField(st);
  const int room = FieldAttr(st, f, kFtEnd) - FieldAttr(st, f, kFtStart) + 1;
  const uint8_t sep = static_cast<uint8_t>(FieldAttr(st, f, kFtSepChar));
  bool refused = false;
  int typed = 0;
  for (char c : text) {
    // The paste fills this field at most; it never runs on into the next.
    if (typed >= room || CurrentField(st) != f) break;
    if (static_cast<uint8_t>(c) == sep) {
      SeparatorKey(st, pf);
    } else if (TypeInto(st, pf, std::string(1, c))) {
      ++typed;
    } else {
      refused = true;
    }
  }
  if (!foreign.empty()) RefusedCharacter(st, pf, foreign);
  else if (refused) InvalidKey(st, pf);
}

void SeparatorKey(State& st, Platform& pf) {
  RoutineTag(st, pf, "kd");
  MarkEdited(st);
  Geometry g = Current(st);
  // An amount's integer part typed from its left stands at once as it will
  // be stored: right-aligned before the decimal character.
  if (CurrentField(st) == kFExpense && Inside(g)) {
    std::string whole = ReadRun(pf, Row(st), g.first, g.sep - 1);
    const size_t end = whole.find_last_not_of(' ');
    whole = end == std::string::npos ? std::string() : whole.substr(0, end + 1);
    PutRun(st, pf, g.first, std::string(static_cast<size_t>(g.sep - g.first) - whole.size(), ' ') + whole);
  }
  if (g.first <= g.sep && g.sep <= g.last)
    PutRun(st, pf, g.sep, std::string(1, static_cast<char>(FieldAttr(st, CurrentField(st), kFtSepChar))));
  int c = g.sep + 1;
  if (c > g.last) c = g.last;
  if (c < g.first) c = g.first;
  SetCol(st, c);
}

void DeleteChar(State& st, Platform& pf) {
  RoutineTag(st, pf, "kD");
  MarkEdited(st);
  Geometry g = Current(st);
  int row = Row(st), c = Col(st);
  if (g.first <= c && c <= g.sep) {
    std::string run(1, ' ');
    run += ReadRun(pf, row, g.first, c - 1);
    PutRun(st, pf, g.first, run);
  } else if (g.sep < c && c <= g.last) {
    PutRun(st, pf, c, ReadRun(pf, row, c + 1, g.last) + " ");
  } else {
    InvalidKey(st, pf);
    return;
  }
  MarkChanged(st);
}

void BackspaceKey(State& st, Platform& pf) {
  RoutineTag(st, pf, "kb");
  int f = CurrentField(st);
  MoveLeft(st, pf);
  if (CurrentField(st) == f) DeleteChar(st, pf);
}

void ToggleInsert(State& st, Platform& pf) {
  (void)pf;
  SetByte(st.sb, pos::kInsertMode, GetByte(st.sb, pos::kInsertMode) == 0 ? 4 : 0);
}

}  // namespace ks
