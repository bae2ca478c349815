// Small pieces of data-screen state shared by the screen's files: the
// record-area rows and printing in them.
#include <algorithm>
#include <cmath>

#include "ui/ui.h"
#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"

namespace ks {

int TopRow(const State& st) {
  int r = GetByte(st.sb, pos::kFirstListRow);
  return (r >= 1 && r <= kRows) ? r : st.firstRow;
}

int BottomRow(const State& st) {
  int r = GetByte(st.sb, pos::kLastListRow);
  return (r >= TopRow(st) && r <= kRows) ? r : std::max(st.lastRow, TopRow(st));
}

bool OnScreenRow(const State& st, int row) {
  return !st.sw.quiet && row >= TopRow(st) && row <= BottomRow(st);
}

void PrintAt(State& st, Platform& pf, int row, int col, std::string_view text) {
  if (st.sw.quiet) return;
  Locate(pf.screen, row, col, false);
  Print(pf.screen, text);
}

}  // namespace ks
