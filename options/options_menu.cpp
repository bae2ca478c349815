// The options menu (F10 on the data screen): its six entries, and on
// leaving the new record count and the data screen drawn again.
#include <algorithm>

#include "options/copy_program.h"
#include "options/options.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/rules.h"
#include "store/store.h"
#include "ui/editors.h"
#include "ui/ui.h"

namespace ks {

namespace {

constexpr int kEntryMarker = 27;
constexpr int kCursorRowAfterGrowth = 12;
constexpr const char* kMenuBar = "1M0ns";
constexpr int kMenuSpareRow = 2;  // blank under the title: a 24-row terminal does without it

enum class Entry { kColours, kCopy, kScreen };

struct MenuEntry {
  int row;
  const char* label;
  Entry action;
  char code;   // option screen code
  int help;
};

const MenuEntry kEntries[] = {
    {6, "Choose Colors", Entry::kColours, 0, 73},
    {7, "Copy Kestrune", Entry::kCopy, 0, 74},
    {8, "Data Definition", Entry::kScreen, val::kScreenDataDefinition, 75},
    {9, "Date & Time", Entry::kScreen, val::kScreenDateTime, 76},
    {10, "Operation Control", Entry::kScreen, val::kScreenOperationControl, 77},
    {11, "TSR Control", Entry::kScreen, val::kScreenTsrControl, 79},
};
constexpr int kEntryCount = static_cast<int>(std::size(kEntries));

void DrawMenu(State& st, Platform& pf) {
  if (st.sw.quiet) return;
  SetColorByte(pf, GetByte(st.sb, pos::kColors));
  Cls(pf.screen);
  SetSpareRow(pf.screen, kMenuSpareRow);
  CenterPrint(st, pf, 1, "Options");
  for (const MenuEntry& e : kEntries) {
    std::string label = e.label;
    Locate(pf.screen, e.row, 20 - static_cast<int>(label.size()), false);
    Print(pf.screen, label);
  }
}

void RunEntry(State& st, Platform& pf, const MenuEntry& e) {
  switch (e.action) {
    case Entry::kColours: {
      uint8_t b = GetByte(st.sb, pos::kColors);
      ColourPair c = ColourChooser(st, pf, {b / 8, b % 8});
      SetByte(st.sb, pos::kColors, static_cast<uint8_t>(c.fg * 8 + c.bg));
      break;
    }
    case Entry::kCopy:
      CopyProgram(st, pf);
      break;
    case Entry::kScreen:
      RunOptionScreen(st, pf, e.code);
      break;
  }
}

// Moves an index of the ring by the slots dropped from its low end and
// brings it back inside 1..slotCount (0, none, stays none).
void ShiftIndex(State& st, SPos p, int drop, bool zeroIsNone) {
  int v = GetWord(st.sb, p);
  if (zeroIsNone && v == 0) return;
  v -= drop;
  if (zeroIsNone && v < 1) v = 0;
  else v = std::clamp(v, 1, std::max(st.slotCount, 1));
  SetWord(st.sb, p, v);
}

void LeaveMenu(State& st, Platform& pf) {
  const bool applied = ApplyRecordCount(st, pf);
  MarkChanged(st);
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
  // A narrower field may have left the cursor outside the field it is in.
  int f = CurrentField(st);
  int col = GetByte(st.sb, pos::kCursorCol);
  if (col < FieldAttr(st, f, kFtStart) || col > FieldAttr(st, f, kFtEnd))
    SetByte(st.sb, pos::kCursorCol, static_cast<uint8_t>(FieldAttr(st, f, kFtStart)));
  if (!st.sw.quiet) {
    SetColorByte(pf, GetByte(st.sb, pos::kColors));
    Cls(pf.screen);
  }
  RedrawRecords(st, pf);
  if (applied) {
    ShowHelpNow(st, pf, msg::kHelpSpace);
  } else {
    st.helpNote = "The record count stays " + std::to_string(st.slotCount) + ": the archive " + st.archiveFailed +
                  " cannot take the records a smaller ring would drop (error " + std::to_string(st.archiveError) +
                  "). Mend the archive, or delete or purge the oldest records first.";
    ShowHelpNote(st, pf);
  }
  const bool running = RecordStateLetter(st, CurrentIndex(st)) == val::kRecordOpen;
  FunctionKeyBar(st, pf, DataBarLetters(st, kHelpBarLetters, running), GetByte(st.sb, pos::kColors));
  DrawFrame(st, pf);
}

}  // namespace

bool ApplyRecordCount(State& st, Platform& pf) {
  const int old = st.slotCount;
  const int count = std::clamp(5 * GetByte(st.sb, pos::kRecordCount5), kMinSlots, kMaxSlots);
  if (count == old) return true;
  if (!ResizeRing(st, pf, count)) return st.archiveFailed.empty();
  if (count > old) {
    SetCurrentIndex(st, count);
    SetByte(st.sb, pos::kCurrentField, kFKey1);
    SetByte(st.sb, pos::kCursorRow, kCursorRowAfterGrowth);
    SetByte(st.sb, pos::kCursorCol, static_cast<uint8_t>(FieldAttr(st, kFKey1, kFtStart)));
    return true;
  }
  const int drop = old - count;
  ShiftIndex(st, pos::kCurrentIndex, drop, false);
  ShiftIndex(st, pos::kTopIndex, drop, false);
  ShiftIndex(st, pos::kPreviousIndex, drop, true);
  return true;
}

void OptionsMenu(State& st, Platform& pf) {
  // A typed date or time the field cannot store keeps the data screen, with
  // the reason on the help rows.
  if (!LeaveDataScreen(st, pf)) return;
  SetByte(st.sb, pos::kScreenCode, val::kScreenOptions);
  RoutineTag(st, pf, "f0");
  DrawMenu(st, pf);
  SetByte(st.sb, pos::kHelpNumber, msg::kOptionsMenu);
  int current = 0;
  int lastShown = -1;
  std::string key = KeyF(1);  // the first pass shows the menu's help at once
  for (;;) {
    const MenuEntry& e = kEntries[current];
    ClearShownHelp(st, pf);
    if (key == kKeyUp || key == kKeyDown) {
      DrawMarker(st, pf, e.row, false, kMarkerCol, kEntryMarker);
      current = key == kKeyUp ? PreviousEntry(current, kEntryCount) : NextEntry(current, kEntryCount);
    } else if (key == kKeyEsc) {
      break;
    } else if (key == KeyF(1)) {
      if (HelpKeyOnScreen(st, pf, lastShown)) DrawMenu(st, pf);
    } else if (key == kKeyEnter || key == KeyF(10)) {
      RunEntry(st, pf, e);
      SetByte(st.sb, pos::kScreenCode, e.code ? static_cast<uint8_t>(e.code) : val::kScreenOptions);
      // The copy draws over the menu only its percentage and, after a
      // failure, the target and the message, which must stay readable.
      if (e.action != Entry::kCopy) DrawMenu(st, pf);
    } else {
      RefuseKey(st, pf, key);
    }
    const MenuEntry& now = kEntries[current];
    SetByte(st.sb, pos::kHelpNumber, static_cast<uint8_t>(now.help));
    FunctionKeyBar(st, pf, kMenuBar, GetByte(st.sb, pos::kColors));
    DrawMarker(st, pf, now.row, true, kMarkerCol, kEntryMarker);
    key = WaitKey(pf);
  }
  LeaveMenu(st, pf);
}

void RunOptionScreen(State& st, Platform& pf, char code) {
  const ScreenDesc* desc = nullptr;
  switch (code) {
    case val::kScreenOperationControl: desc = &OperationControlScreen(); break;
    case val::kScreenDateTime: desc = &DateTimeScreen(); break;
    case val::kScreenDataDefinition: desc = &DataDefinitionScreen(); break;
    case val::kScreenTsrControl: desc = &TsrControlScreen(); break;
    default: return;
  }
  SetByte(st.sb, pos::kScreenCode, static_cast<uint8_t>(code));
  RowScreen run;
  run.memo = GetByte(st.sb, pos::kBillingRate);
  if (code == val::kScreenDataDefinition) KeepBillingValue(st);
  // Where the key fields sit on entering: a field that moved or changed its
  // width has report bounds read at the wrong places.
  int placeBefore[kFKey3 + 1][2] = {};
  for (int k = kFKey1; k <= kFKey3; ++k)
    placeBefore[k][0] = FieldAttr(st, k, kFtRecPos), placeBefore[k][1] = FieldAttr(st, k, kFtRecLen);
  RunRowScreen(st, pf, *desc, run);
  if (code != val::kScreenDataDefinition || RangesUnset(st)) return;
  for (int k = kFKey1; k <= kFKey3; ++k)
    if (placeBefore[k][0] != FieldAttr(st, k, kFtRecPos) || placeBefore[k][1] != FieldAttr(st, k, kFtRecLen))
      ResetFieldRange(st, k);
}

}  // namespace ks
