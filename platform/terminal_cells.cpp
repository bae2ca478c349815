// Change tracking between the screen model and what the terminal shows.
#include "platform/terminal_cells.h"

#include "platform/cp437.h"

namespace ks {

ShownCell ShowCell(const Cell& c, bool blinkEnabled) {
  ShownCell r;
  r.ch = Cp437ToUnicode(c.ch);
  r.fg = c.fg & 15;
  r.bg = c.bg & 7;
  if (c.blink) {
    if (blinkEnabled) r.blink = true;
    else r.bg |= 8;
  }
  return r;
}

std::vector<CellRun> TakeChanges(ShadowScreen& shadow, const Screen& s) {
  std::vector<CellRun> runs;
  for (int r = 0; r < kRows; ++r) {
    CellRun run{r, -1, 0};
    for (int c = 0; c < kCols; ++c) {
      ShownCell now = ShowCell(s.cells[r][c], s.blinkEnabled);
      bool changed = !shadow.valid || !(shadow.cells[r][c] == now);
      if (changed) {
        shadow.cells[r][c] = now;
        if (run.col < 0) run.col = c;
        run.len = c - run.col + 1;
      } else if (run.col >= 0) {
        runs.push_back(run);
        run = CellRun{r, -1, 0};
      }
    }
    if (run.col >= 0) runs.push_back(run);
  }
  shadow.valid = true;
  return runs;
}

}  // namespace ks
