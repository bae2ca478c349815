// The data screen's frame: clock line, titles, column headings and rules.
#include <algorithm>
#include <string>

#include "ui/ui.h"
#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr const char* kTitle = "Kestrune";
constexpr const char* kSubtitle = "Personal Time Tracker";
constexpr int kSubtitleRow = 2;  // the row a 24-row terminal does without

// Captions printed at the first column of the numeric fields on row 3.
struct Heading {
  int field;
  const char* text;
};
constexpr Heading kHeadings[] = {
    {kFExpense, "Expense"}, {kFDate, " Date"}, {kFStart, "Start"},
    {kFStop, "End"},        {kFTotal, "Total"},
};

std::string Rule(const State& st, uint8_t tee) {
  std::string line(kCols, static_cast<char>(205));
  for (int f = 1; f <= 9; ++f) {
    int c = FieldAttr(st, f, kFtStart);
    if (c >= 1 && c <= kCols) line[static_cast<size_t>(c - 1)] = static_cast<char>(tee);
  }
  return line;
}

}  // namespace

void ShowClockLine(State& st, Platform& pf) {
  if (st.sw.quiet) return;
  uint8_t dateCode = GetByte(st.sb, pos::kShortDateFormat);
  PrintAt(st, pf, 1, 1, FormatDate(SystemDay(pf), dateCode, true));
  // The last ten seconds of the day round up to tick 4320, which would read
  // as 24:00 of the day still shown beside it.
  constexpr int kLastTick = 4319;
  int now = std::min(SystemTicks(pf), kLastTick);
  std::string clock = FormatTicks(st, pf, now, GetByte(st.sb, pos::kClockType), 0, 5, false);
  PrintAt(st, pf, 1, 73, clock);
}

void NameDataScreenSpareRow(Platform& pf) { SetSpareRow(pf.screen, kSubtitleRow); }

void DrawFrame(State& st, Platform& pf) {
  NameDataScreenSpareRow(pf);
  if (st.sw.quiet) return;
  EnableBlink(pf);
  SetColorByte(pf, GetByte(st.sb, pos::kColors));
  int top = TopRow(st);
  if (top > 1) PrintAt(st, pf, 1, 1, std::string(static_cast<size_t>((top - 1) * kCols), ' '));
  ShowClockLine(st, pf);
  CenterPrint(st, pf, 1, kTitle);
  CenterPrint(st, pf, kSubtitleRow, kSubtitle);

  std::string headings = st.sb.h[pos::kHeadingsString];
  if (headings.size() > static_cast<size_t>(kCols)) headings.resize(kCols);
  PrintAt(st, pf, 3, 1, headings);
  for (const Heading& h : kHeadings) {
    int c = FieldAttr(st, h.field, kFtStart);
    if (c >= 1 && c <= kCols) PrintAt(st, pf, 3, c, h.text);
  }

  PrintAt(st, pf, 4, 1, Rule(st, 209));
  int below = BottomRow(st) + 1;
  if (below <= kRows) PrintAt(st, pf, below, 1, Rule(st, 207));
}

void BackToDataScreen(State& st, Platform& pf) {
  DrawFrame(st, pf);
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
  RefreshScreen(st, pf);
}

}  // namespace ks
