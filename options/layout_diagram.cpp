// The key-field layout of the Data Definition screen: the diagram on rows 4
// to 10, the separator editor and the border editor with their move rules.
#include <algorithm>

#include "options/options.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// Edits how the text area is divided among four adjoining fields, each with a length and a
// separator. The settings hold the layout between steps: an editor reads it into a KeyLayout,
// applies one key, and Apply corrects, stores and redraws it before the next key is read. Columns
// are not stored for the fields but summed from the lengths, so moving a border only passes one
// column from a field to its neighbour.
constexpr SPos kLength[] = {pos::kKey1Width, pos::kKey2Width, pos::kKey3Width, pos::kUserWidth};
constexpr SPos kSepCol[] = {pos::kKey1SepCol, pos::kKey2SepCol, pos::kKey3SepCol, pos::kUserSepCol};
constexpr SPos kSepChar[] = {pos::kKey1SepChar, pos::kKey2SepChar, pos::kKey3SepChar,
                             pos::kUserSepChar};
constexpr uint8_t kFieldBlock = 254;
constexpr uint8_t kBorderMark = 18;
constexpr int kDiagramOffset = 23;   // text-area column c is screen column c + 23
constexpr int kExpenseStart = 51;

// Prints text at (row, col), cut at column 80.
void PutCut(Platform& pf, int row, int col, std::string text) {
  if (col > kCols) return;
  // Text that starts left of the screen loses its hidden part: at column -1 the first two
  // characters go and the rest starts at column 1.
  if (col < 1) {
    text.erase(0, static_cast<size_t>(std::min<int>(1 - col, static_cast<int>(text.size()))));
    col = 1;
  }
  text.resize(std::min<size_t>(text.size(), static_cast<size_t>(kCols - col + 1)));
  Locate(pf.screen, row, col, false);
  Print(pf.screen, text);
}

// Storing comes before drawing because DrawLayoutDiagram reads the layout from the settings, not
// from l.
KeyLayout Apply(State& st, Platform& pf, KeyLayout l) {
  KeepSeparators(l);
  WriteLayout(st, l);
  DrawLayoutDiagram(st, pf);
  return l;
}

}  // namespace

int KeyLayout::FirstCol(int k) const {
  if (k >= 5) return kExpenseStart;
  return LastCol(k - 1) + 1;
}

// With lengths 10, 8, 12 and 20, LastCol(2) is 18 and FirstCol(3) is 19. An empty field ends one
// column before it starts.
int KeyLayout::LastCol(int k) const {
  int e = 0;
  for (int j = 1; j <= std::min(k, 4); ++j) e += length[j];
  return e;
}

KeyLayout ReadLayout(const State& st) {
  KeyLayout l;
  for (int k = 1; k <= 4; ++k) {
    l.length[k] = GetByte(st.sb, kLength[k - 1]);
    l.sepCol[k] = GetByte(st.sb, kSepCol[k - 1]);
    l.sepChar[k] = GetByte(st.sb, kSepChar[k - 1]);
  }
  return l;
}

void WriteLayout(State& st, const KeyLayout& l) {
  for (int k = 1; k <= 4; ++k) {
    SetByte(st.sb, kLength[k - 1], static_cast<uint8_t>(l.length[k]));
    SetByte(st.sb, kSepCol[k - 1], static_cast<uint8_t>(l.sepCol[k]));
    SetByte(st.sb, kSepChar[k - 1], static_cast<uint8_t>(l.sepChar[k]));
  }
}

// A separator may sit one column outside its field on either side. Even an empty field leaves two
// allowed columns, so the clamp bounds never cross.
void KeepSeparators(KeyLayout& l) {
  for (int k = 1; k <= 4; ++k) l.sepCol[k] = std::clamp(l.sepCol[k], l.FirstCol(k) - 1, l.LastCol(k) + 1);
}

bool MoveBorderLeft(KeyLayout& l, int k) {
  if (k < 1 || k > 3) return false;
  // Field k must have a column to give, and the border must stay at column 1 or beyond. Field 1
  // therefore keeps at least one column, while fields 2 and 3 may shrink to nothing.
  if (!(l.LastCol(k) > 1 && l.LastCol(k) >= l.FirstCol(k) && l.LastCol(k - 1) < l.FirstCol(k + 1))) return false;
  --l.length[k];
  ++l.length[k + 1];
  // Only field k lost room: if its end goes from 10 to 9, a separator at 11 must come back to 10.
  if (l.sepCol[k] > l.LastCol(k) + 1) l.sepCol[k] = l.LastCol(k) + 1;
  return true;
}

bool MoveBorderRight(KeyLayout& l, int k) {
  if (k < 1 || k > 3) return false;
  // Here field k + 1 gives the column, so it must not be empty, and the border can reach column 49
  // at most.
  if (!(l.LastCol(k) < 49 && l.FirstCol(k + 1) <= l.LastCol(k + 1) && l.LastCol(k) < l.FirstCol(k + 2))) return false;
  ++l.length[k];
  --l.length[k + 1];
  if (l.sepCol[k + 1] < l.FirstCol(k + 1) - 1) l.sepCol[k + 1] = l.FirstCol(k + 1) - 1;
  return true;
}

bool MoveSeparator(KeyLayout& l, int k, int by) {
  int to = l.sepCol[k] + by;
  if (to < l.FirstCol(k) - 1 || to > l.LastCol(k) + 1) return false;
  l.sepCol[k] = to;
  return true;
}

void DrawLayoutDiagram(State& st, Platform& pf) {
  FunctionKeyBar(st, pf, "1Mnsew", GetByte(st.sb, pos::kColors));
  KeyLayout l = ReadLayout(st);
  KeepSeparators(l);
  // The repaired layout and the field table are brought up to date even in quiet mode; only the
  // drawing below is skipped.
  WriteLayout(st, l);
  BuildFieldTable(st);
  if (st.sw.quiet) return;
  SetColorByte(pf, GetByte(st.sb, pos::kColors));
  for (int k = 1; k <= 4; ++k) {
    std::string bar(4, ' ');
    // The four blanks on each side wipe what the last layout left there. They also explain the 19
    // below: 19 + 4 is kDiagramOffset, so the blocks start at the field's own column.
    bar.append(static_cast<size_t>(std::min(l.length[k], kCols)), static_cast<char>(kFieldBlock));
    bar.append(4, ' ');
    PutCut(pf, 2 * k + 2, l.FirstCol(k) + 19, bar);
    PutCut(pf, 2 * k + 2, l.sepCol[k] + kDiagramOffset, std::string(1, static_cast<char>(l.sepChar[k])));
  }
  for (int k = 1; k <= 3; ++k)
    PutCut(pf, 2 * k + 3, l.LastCol(k) + kDiagramOffset, std::string(1, static_cast<char>(kBorderMark)));
}

std::string SeparatorRow(State& st, Platform& pf, const RowDesc& row, int mode) {
  if (mode != kModeEdit) return "";  // the diagram shows it
  const int k = row.arg;
  SetByte(st.sb, pos::kHelpNumber, msg::kKeySeparators);
  for (;;) {
    DrawLayoutDiagram(st, pf);
    KeyLayout l = ReadLayout(st);
    Locate(pf.screen, 2 * k + 2, l.sepCol[k] + kDiagramOffset, true);
    CursorShape(pf.screen, 4, 7);
    std::string key = WaitKey(pf);
    if (key == kKeyLeft) MoveSeparator(l, k, -1);
    else if (key == kKeyRight) MoveSeparator(l, k, +1);
    else if (key.size() == 1 && IsTextByte(static_cast<uint8_t>(key[0])))
      l.sepChar[k] = static_cast<uint8_t>(key[0]);
    else return key;
    Apply(st, pf, l);
  }
}

std::string BorderRow(State& st, Platform& pf, const RowDesc& row, int mode) {
  if (mode != kModeEdit) return "";
  const int k = row.arg;
  SetByte(st.sb, pos::kHelpNumber, msg::kKeyBorders);
  for (;;) {
    DrawLayoutDiagram(st, pf);
    KeyLayout l = ReadLayout(st);
    int col = l.LastCol(k) + kDiagramOffset;
    if (!st.sw.quiet) {
      // The diagram does not clear the border rows, so the blanks on both sides erase the mark
      // from the column it has just left.
      std::string mark = " ";
      mark += static_cast<char>(kBorderMark);
      mark += ' ';
      PutCut(pf, 2 * k + 3, col - 1, mark);
    }
    Locate(pf.screen, 2 * k + 3, col, true);
    std::string key = WaitKey(pf);
    if (key == kKeyLeft) MoveBorderLeft(l, k);
    else if (key == kKeyRight) MoveBorderRight(l, k);
    else return key;
    Apply(st, pf, l);
  }
}

}  // namespace ks
