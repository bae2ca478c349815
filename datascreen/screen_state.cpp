// Small pieces of data-screen state shared by the screen's files: indices,
// record-area rows, printing, today and now, the record state letter.
#include <algorithm>
#include <cmath>

#include "ui/ui.h"
#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"

namespace ks {

int CurrentIndex(const State& st) {
  return std::clamp(GetWord(st.sb, pos::kCurrentIndex), 1, std::max(st.N, 1));
}

void SetCurrentIndex(State& st, int index) { SetWord(st.sb, pos::kCurrentIndex, index); }

int CurrentField(const State& st) {
  int f = GetByte(st.sb, pos::kCurrentField);
  return (f >= 1 && f <= 8) ? f : 1;
}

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

char RecordStateLetter(const State& st, int rec) {
  int date = RecDate(st, rec), start = RecStart(st, rec), stop = RecStop(st, rec);
  if (date == 0 && start == 0 && stop == 0) return val::kRecordEmpty;
  if (date != 0 && start != 0) return stop != 0 ? val::kRecordClosed : val::kRecordOpen;
  return val::kRecordPartial;
}

}  // namespace ks
