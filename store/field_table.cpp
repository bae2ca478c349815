// The FieldTable: screen columns, separators, Tab order and record positions
// of the nine TimeRecord fields, derived from the settings.
#include <algorithm>

#include "store/option_lists.h"
#include "store/store.h"

namespace ks {

namespace {

// Columns 1..8 of each field before the settings are applied.
constexpr int16_t kInitial[10][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 10, 2, 8, 126, 1, 10},
    {0, 11, 10, 19, 3, 1, 126, 11, 9},
    {0, 20, 19, 24, 4, 2, 126, 20, 5},
    {0, 25, 24, 50, 5, 3, 126, 25, 31},
    {0, 51, 54, 56, 6, 4, 46, 51, 4},
    {0, 58, 60, 62, 7, 5, 47, 55, 2},
    {0, 64, 66, 68, 8, 6, 58, 57, 2},
    {0, 70, 72, 74, 1, 7, 58, 59, 2},
    {0, 76, 78, 80, 0, 0, 58, 61, 2},
};

struct TextFieldSettings {
  SPos width, sepCol, sepChar;
};

constexpr TextFieldSettings kTextFields[5] = {
    {{0, 0}, {0, 0}, {0, 0}},
    {pos::kKey1Width, pos::kKey1SepCol, pos::kKey1SepChar},
    {pos::kKey2Width, pos::kKey2SepCol, pos::kKey2SepChar},
    {pos::kKey3Width, pos::kKey3SepCol, pos::kKey3SepChar},
    {pos::kUserWidth, pos::kUserSepCol, pos::kUserSepChar},
};

// Date separator by "Short date format" code; 0 means none.
int DateSeparator(uint8_t code) {
  switch (code) {
    case entry::kDateMonthDaySlash: case entry::kDateDayMonthSlash: return '/';
    case entry::kDateMonthDaySpace: case entry::kDateDayMonthSpace: return ' ';
    case entry::kDateMonthDayDash: case entry::kDateDayMonthDash: return '-';
    default: return 0;
  }
}

}  // namespace

void BuildFieldTable(State& st) {
  const SettingsBlock& sb = st.sb;
  auto& a = st.ft.a;
  for (int f = 0; f <= 9; ++f)
    for (int c = 0; c <= 8; ++c) a[f][c] = kInitial[f][c];

  int prevEnd = 0;
  for (int k = 1; k <= 4; ++k) {
    int w = GetByte(sb, kTextFields[k].width);
    a[k][kFtStart] = static_cast<int16_t>(prevEnd + 1);
    a[k][kFtEnd] = static_cast<int16_t>(prevEnd + w);
    a[k][kFtSep] = GetByte(sb, kTextFields[k].sepCol);
    a[k][kFtSepChar] = GetByte(sb, kTextFields[k].sepChar);
    prevEnd = a[k][kFtEnd];
  }
  a[kFExpense][kFtSep] = GetByte(sb, pos::kExpenseDecimalPos);
  a[kFExpense][kFtSepChar] = GetByte(sb, pos::kDecimalChar);

  for (int k = 1; k <= 4; ++k) {
    int start = a[k][kFtStart], end = a[k][kFtEnd];
    int before = a[k - 1][kFtEnd];
    if (start < before) start = before;
    if (end > a[k + 1][kFtStart] - 1) end = a[k + 1][kFtStart] - 1;
    // Widths read from a file may add up to more than the text area holds:
    // such a field ends at the area's end and keeps no negative length, so
    // no text field ever reaches into the expense.
    start = std::min(start, kLastTextPos + 1);
    end = std::clamp(end, start - 1, kLastTextPos);
    int sep = a[k][kFtSep];
    sep = std::clamp(sep, start - 1, end + 1);
    a[k][kFtStart] = static_cast<int16_t>(start);
    a[k][kFtEnd] = static_cast<int16_t>(end);
    a[k][kFtSep] = static_cast<int16_t>(sep);
    a[k][kFtRecPos] = static_cast<int16_t>(start);
    a[k][kFtRecLen] = static_cast<int16_t>(end - start + 1);
  }

  int dateSep = DateSeparator(GetByte(sb, pos::kShortDateFormat));
  if (dateSep) {
    a[kFDate][kFtSepChar] = static_cast<int16_t>(dateSep);
  } else {
    a[kFDate][kFtSepChar] = 126;
    a[kFDate][kFtSep] = 50;
  }
}

}  // namespace ks
