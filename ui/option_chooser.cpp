// The value chooser: label look-up, display and Right/Left editing of a
// one-character code from a list; plus the editors' key bar.
#include "ui/editors.h"
#include "store/printer_list.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// Prints text at (row, col) with the cursor hidden, never past column 80
// (a long label must not run into the next row).
void PutValue(State& st, Platform& pf, int row, int col, const std::string& text) {
  if (st.sw.quiet) return;
  int room = kCols - col + 1;
  if (room <= 0) return;
  Locate(pf.screen, row, col, false);
  Print(pf.screen, std::string_view(text).substr(0, static_cast<size_t>(room)));
}

}  // namespace

void EditorKeyBar(State& st, Platform& pf, std::string letters) {
  uint8_t screen = GetByte(st.sb, pos::kScreenCode);
  if (screen == val::kScreenPrint) letters += '9';
  if (screen == val::kScreenExport) letters += '2';
  FunctionKeyBar(st, pf, letters, GetByte(st.sb, pos::kColors));
}

std::string OptionChooser(State& st, Platform& pf, char list, int row, int col, uint8_t& value,
                          int mode, const std::function<void(uint8_t)>& changed) {
  RoutineTag(st, pf, std::string("ca") + list + NumText(value));
  std::vector<ListEntry> entries = OptionList(st, list);
  if (entries.empty()) return mode == kModeEdit ? WaitKey(pf) : std::string();
  int i = FindEntry(entries, value);
  value = entries[static_cast<size_t>(i)].code;
  if (mode == kModeLookUp) {
    if (list == listid::kPrinter) return PrinterLabel(value, st.baseName);
    return entries[static_cast<size_t>(i)].label;
  }
  if (mode == kModeEdit) EditorKeyBar(st, pf, "M1ensw");
  else FunctionKeyBar(st, pf, "M1ensw", GetByte(st.sb, pos::kColors));
  const std::string blanks(25, ' ');
  PutValue(st, pf, row, col, entries[static_cast<size_t>(i)].label + blanks);
  if (mode != kModeEdit) return "";
  const int n = static_cast<int>(entries.size());
  for (;;) {
    std::string key = WaitKey(pf);
    if (key == kKeyRight) i = NextEntry(i, n);
    else if (key == kKeyLeft) i = PreviousEntry(i, n);
    else return key;
    value = entries[static_cast<size_t>(i)].code;
    PutValue(st, pf, row, col, entries[static_cast<size_t>(i)].label + blanks);
    if (changed) changed(value);
  }
}

}  // namespace ks
