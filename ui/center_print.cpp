// Centred printing on one screen row, and the status line.
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

void CenterPrint(State& st, Platform& pf, int row, std::string_view text) {
  if (st.sw.quiet) return;
  int col = 1;
  if (text.size() >= 80) {
    text = text.substr(0, 80);
  } else {
    col = static_cast<int>(RoundHalfEven((80.0 - static_cast<double>(text.size())) / 2));
    if (col < 1) col = 1;  // 79 characters: half a column rounds to 0
  }
  Locate(pf.screen, row, col, false);
  Print(pf.screen, text);
}

void StatusLine(State& st, Platform& pf, const std::string& text) {
  if (st.sw.quiet) return;
  if (pf.screen.row >= 23) {
    Print(pf.screen, "", true);
  } else {
    Locate(pf.screen, pf.screen.row + 2, 1, false);
  }
  Print(pf.screen, text);
  FlushScreen(pf);  // the store's texts show while it works
}

}  // namespace ks
