// The one loop of every row screen: draw the rows, move the marker, edit the
// current row, and act on the key its editor returned.
#include "ui/ui.h"
#include "ui/editors.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

namespace {

// Runs a screen described by a table of rows: RunRowScreen draws it, then edits the current row
// again and again and acts on the key that ended each edit. Drawing and editing both go through
// RunEditor, which picks the editor by row kind and passes the mode on. Built-in editors work on a
// local copy of the value in st.sb; while an edit is open, st.storeRowEdit can store that
// unfinished copy. The caller's RowScreen carries the current row, the last move and the last key
// between passes.
std::string LabelOf(const State& st, const RowDesc& row) {
  if (row.labelOf) return row.labelOf(st, row);
  return row.label ? row.label : "";
}

// The stored text of a line row.
std::string LineValue(const State& st, const RowDesc& row) {
  if (row.width > 0) return GetBytes(st.sb, row.at, row.width);
  const std::string& h = st.sb.h[static_cast<size_t>(row.at.h)];
  // Positions count from 1: with p = 5 the text starts at index 4, and a string of four characters
  // or fewer gives an empty text.
  return row.at.p - 1 < static_cast<int>(h.size()) ? h.substr(static_cast<size_t>(row.at.p - 1))
                                                    : std::string();
}

void StoreLine(State& st, const RowDesc& row, std::string text) {
  if (row.width > 0) {
    text.resize(static_cast<size_t>(row.width), ' ');
    SetBytes(st.sb, row.at, text);
    return;
  }
  std::string& h = st.sb.h[static_cast<size_t>(row.at.h)];
  // Everything from p on is replaced, and a shorter string is first padded: with p = 5, "ab"
  // becomes "ab" and two blanks before the text is added. Nothing else can be kept behind such a
  // row.
  h.resize(static_cast<size_t>(row.at.p - 1), ' ');
  h += TrimRightBlanks(text);
}

// Keeps st.storeRowEdit set while a built-in editor edits its row.
struct RowEditInProgress {
  State& st;
  RowEditInProgress(State& s, int mode, std::function<void(State&)> store) : st(s) {
    if (mode == kModeEdit) {
      st.storeRowEdit = [store](State& s2) {
        store(s2);
        MarkChanged(s2);
      };
    }
  }
  ~RowEditInProgress() { st.storeRowEdit = nullptr; }
};

// Runs the row's editor in the mode; built-in kinds store their value.
std::string RunEditor(State& st, Platform& pf, const RowDesc& row, int mode) {
  switch (row.kind) {
    case RowKind::kChooser: {
      uint8_t v = GetByte(st.sb, row.at);
      // The hook refers to the local v, so v must be declared before edit: the destructor then
      // clears the hook while v still exists. The other kinds rely on the same order.
      RowEditInProgress edit(st, mode, [&v, &row](State& s) { SetByte(s.sb, row.at, v); });
      auto changed = [&](uint8_t code) {
        // The code under the marker is stored before row.changed runs, so the callback sees it in
        // st.sb; the store after the chooser returns replaces it with the final v.
        SetByte(st.sb, row.at, code);
        if (row.changed) row.changed(st, pf, row);
      };
      std::string key = OptionChooser(st, pf, row.list, row.row, kValueCol, v, mode, changed);
      SetByte(st.sb, row.at, v);
      return key;
    }
    case RowKind::kStepper: {
      double v = GetByte(st.sb, row.at);
      auto store = [&v, &row](State& s) {
        SetByte(s.sb, row.at, static_cast<uint8_t>(RoundHalfEven(Clip(v, row.min, row.max))));
      };
      RowEditInProgress edit(st, mode, store);
      std::string key = NumberStepper(st, pf, v, row.row, kValueCol, row.min, row.max, row.step, mode);
      SetByte(st.sb, row.at, static_cast<uint8_t>(RoundHalfEven(v)));
      return key;
    }
    case RowKind::kLine: {
      std::string text = LineValue(st, row);
      RowEditInProgress edit(st, mode, [&text, &row](State& s) { StoreLine(s, row, text); });
      std::string key = LineEditor(st, pf, row.row, kValueCol, row.last, text, mode);
      // Showing a line must not write it back, since StoreLine pads, cuts or trims the text.
      if (mode == kModeEdit) StoreLine(st, row, text);
      return key;
    }
    case RowKind::kSpecial:
      // A special row without an editor still waits for a key in edit mode, as the loop needs one
      // to act on.
      return row.edit ? row.edit(st, pf, row, mode) : (mode == kModeEdit ? WaitKey(pf) : "");
  }
  return "";
}

// Shows the left-out note when the count differs from the one last shown.
void NoteLeftOut(State& st, Platform& pf, const ScreenDesc& desc, int& lastCount) {
  if (!desc.leftOut) return;
  const int n = desc.leftOut(st);
  if (n == lastCount) return;
  lastCount = n;
  if (n == 0) return;
  st.helpNote = LeftOutNote(n);
  ShowHelpNote(st, pf);
}

bool IsMove(const std::string& key) { return key == kKeyUp || key == kKeyDown || key == kKeyEnter; }

int RowCount(const RowScreen& run) { return static_cast<int>(run.desc->rows.size()); }

}  // namespace

std::string LeftOutNote(int n) {
  if (n <= 0) return std::string();
  return std::to_string(n) + (n == 1 ? " record lies" : " records lie") +
         " outside these ranges; F3 takes them all in.";
}

bool RowShown(const State& st, const RowDesc& row) { return !row.shown || row.shown(st, row); }

void ShowRow(State& st, Platform& pf, const RowDesc& row) {
  if (!RowShown(st, row)) {
    if (!st.sw.quiet) {
      Locate(pf.screen, row.row, 1, false);
      Print(pf.screen, std::string(kCols, ' '));
    }
    return;
  }
  std::string label = LabelOf(st, row);
  if (!label.empty() && !st.sw.quiet) {
    if (label.size() > 19) label = label.substr(0, 19);
    // The label ends in column 19 and the colon stands in column 20: five characters start at
    // column 15, and the longest allowed, 19, at column 1.
    Locate(pf.screen, row.row, 20 - static_cast<int>(label.size()), false);
    Print(pf.screen, label + ":");
  }
  RunEditor(st, pf, row, kModeDisplay);
}

std::string EditRow(State& st, Platform& pf, const RowDesc& row) {
  // A row without a help number leaves the one selected before in force.
  if (row.help) SetByte(st.sb, pos::kHelpNumber, static_cast<uint8_t>(row.help));
  return RunEditor(st, pf, row, kModeEdit);
}

void DrawRowScreen(State& st, Platform& pf, const ScreenDesc& desc, bool clear) {
  SetColorByte(pf, GetByte(st.sb, pos::kColors));
  if (clear && !st.sw.quiet) Cls(pf.screen);
  SetSpareRow(pf.screen, desc.spareRow);
  CenterPrint(st, pf, 1, desc.title ? desc.title : "");
  for (const RowDesc& row : desc.rows) ShowRow(st, pf, row);
  if (desc.drawExtra) desc.drawExtra(st, pf);
  SetColorByte(pf, GetByte(st.sb, pos::kColors));
}

void DrawMarker(State& st, Platform& pf, int row, bool on, int col, int marker) {
  if (st.sw.quiet) return;
  uint8_t c = GetByte(st.sb, pos::kColors);
  // Adding 16 to the foreground makes the marker blink: colour byte 121 gives 15 on 1, and 31 on 1
  // while the marker is on.
  SetColor(pf.screen, c / 8 + (on ? 16 : 0), c % 8);
  Locate(pf.screen, row, col, false);
  Print(pf.screen, std::string(1, on ? static_cast<char>(marker) : ' '));
  SetColorByte(pf, c);
}

void ClearShownHelp(State& st, Platform& pf) {
  if (GetByte(st.sb, pos::kHelpState) != val::kHelpShowing) return;
  if (!st.sw.quiet) {
    Locate(pf.screen, 22, 1, false);
    Print(pf.screen, std::string(3 * kCols, ' '));
  }
  SetByte(st.sb, pos::kHelpState, val::kHelpClear);
}

bool HelpKeyOnScreen(State& st, Platform& pf, int& lastShown) {
  int n = GetByte(st.sb, pos::kHelpNumber);
  if (n != lastShown) {
    ShowHelp(st, pf);
    lastShown = n;
    return false;
  }
  // F1 pressed again on the same message clears the selection, so ShowHelp opens the manual; true
  // then tells the caller to redraw the screen.
  SetByte(st.sb, pos::kHelpNumber, 0);
  ShowHelp(st, pf);
  // The screen is drawn again without the message, so F1 shows it first.
  lastShown = -1;
  return true;
}

std::string RunRowScreen(State& st, Platform& pf, const ScreenDesc& desc, RowScreen& run) {
  run.desc = &desc;
  if (desc.tag) RoutineTag(st, pf, desc.tag);
  if (desc.code != 0) SetByte(st.sb, pos::kScreenCode, static_cast<uint8_t>(desc.code));
  DrawRowScreen(st, pf, desc);
  if (desc.help) {
    SetByte(st.sb, pos::kHelpNumber, static_cast<uint8_t>(desc.help));
    ShowHelp(st, pf);
    run.lastShown = desc.help;
  }
  int leftOut = 0;
  NoteLeftOut(st, pf, desc, leftOut);
  const int n = RowCount(run);
  if (n == 0) return kKeyEsc;
  if (run.current < 0 || run.current >= n) run.current = 0;
  int passed = 0;  // hidden rows passed in a row
  for (;;) {
    const RowDesc& row = desc.rows[static_cast<size_t>(run.current)];
    std::string key;
    if (RowShown(st, row)) {
      passed = 0;
      DrawMarker(st, pf, row.row, true);
      key = EditRow(st, pf, row);
    } else {
      if (++passed > n) {  // nothing on the screen to edit
        run.key = kKeyEsc;
        break;
      }
      key = run.lastMove.empty() ? kKeyDown : run.lastMove;  // pass over the hidden row
    }
    if (desc.afterRow) {
      run.key = key;
      if (desc.afterRow(st, pf, run) == ScreenStep::kRedraw) DrawRowScreen(st, pf, desc, false);
    }
    // Each key on its own: keys that came in one read (auto-repeat, typing
    // ahead) are handled one after the other as the editors return them.
    run.key = key;
    ClearShownHelp(st, pf);
    ShowHelpNote(st, pf);
    const ExtraKey* extra = nullptr;
    for (const ExtraKey& k : desc.keys)
      if (k.key == key) extra = &k;
    if (IsMove(key)) {
      DrawMarker(st, pf, row.row, false);
      run.current = key == kKeyUp ? (run.current == 0 ? n - 1 : run.current - 1)
                                  : (run.current + 1 >= n ? 0 : run.current + 1);
      run.lastMove = key;
    } else if (key == kKeyEsc) {
      if (!desc.mayLeave || desc.mayLeave(st, pf)) break;
    } else if (key == KeyF(1)) {
      if (HelpKeyOnScreen(st, pf, run.lastShown)) DrawRowScreen(st, pf, desc);
    } else if (extra) {
      ScreenStep s = extra->run(st, pf, run);
      if (s == ScreenStep::kLeave) break;
      if (s == ScreenStep::kRedraw) DrawRowScreen(st, pf, desc);
    } else {
      RefuseKey(st, pf, key);
    }
    if (run.error) ShowErrorMessage(st, pf, run.error);
    else NoteLeftOut(st, pf, desc, leftOut);
  }
  if (!st.sw.quiet) Cls(pf.screen);
  return run.key;
}

}  // namespace ks
