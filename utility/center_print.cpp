// Centred printing on one screen row.
#include "platform/platform.h"
#include "store/store.h"
#include "utility/utility.h"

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

}  // namespace ks
