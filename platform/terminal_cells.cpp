// Change tracking between the screen model and what the terminal shows.
#include "platform/terminal_cells.h"

#include <algorithm>

#include "platform/cp437.h"

namespace ks {

ShownCell ShowCell(const Cell& c, bool blinkEnabled) {
  ShownCell r;
  r.ch = c.glyph ? c.glyph : Cp437ToUnicode(c.ch);
  r.fg = c.fg & 15;
  r.bg = c.bg & 7;
  if (c.blink) {
    // With blink off the flag brightens the background instead: 2 becomes 10.
    if (blinkEnabled) r.blink = true;
    else r.bg |= 8;
  }
  return r;
}

int ShownRowsFor(int terminalRows) {
  if (terminalRows >= kRows) return kRows;
  // With 25 and 24 as the two sizes, 30 rows give 25, 24 give 24 and 23 give 0.
  return terminalRows >= kMinRows ? kMinRows : 0;
}

bool TerminalFits(int rows, int cols) { return cols >= kCols && ShownRowsFor(rows) > 0; }

std::string TooSmallNotice() {
  return "The program needs " + std::to_string(kCols) + " x " + std::to_string(kMinRows) + ".";
}

std::string TerminalSizeLine(int rows, int cols) {
  return "This terminal: " + std::to_string(cols) + " x " + std::to_string(rows) + ".";
}

int ScreenRowOn(int t, int shownRows, int spareRow) {
  if (shownRows >= kRows || t < spareRow) return t;
  // Rows from the spare one on move up by one: with spareRow 10, terminal row 9 shows screen row 9
  // and terminal row 10 shows 11.
  return t + 1;
}

int TerminalRowOf(int row, int shownRows, int spareRow) {
  if (shownRows >= kRows || row < spareRow) return row;
  return row == spareRow ? 0 : row - 1;
}

std::vector<CellRun> TakeChanges(ShadowScreen& shadow, const Screen& s, int shownRows) {
  std::vector<CellRun> runs;
  shownRows = std::clamp(shownRows, 0, kRows);
  for (int r = 0; r < shownRows; ++r) {
    const auto& cells = s.cells[static_cast<size_t>(ScreenRowOn(r + 1, shownRows, s.spareRow) - 1)];
    CellRun run{r, -1, 0};
    for (int c = 0; c < kCols; ++c) {
      ShownCell now = ShowCell(cells[c], s.blinkEnabled);
      bool changed = !shadow.valid || !(shadow.cells[r][c] == now);
      if (changed) {
        // The shadow takes the new cell before anything is drawn, so the caller must draw every
        // run returned; a dropped one would not be reported again.
        shadow.cells[r][c] = now;
        if (run.col < 0) run.col = c;
        run.len = c - run.col + 1;
      } else if (run.col >= 0) {
        // An unchanged cell ends the run: changes in columns 3, 4 and 7 give runs of length 2 at 3
        // and length 1 at 7.
        runs.push_back(run);
        run = CellRun{r, -1, 0};
      }
    }
    // A run that reaches the last column has no unchanged cell after it to close it.
    if (run.col >= 0) runs.push_back(run);
  }
  shadow.valid = true;
  return runs;
}

}  // namespace ks
