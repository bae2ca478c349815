// A one-line reader for the viewer's prompts: the prompt, then the typed
// text on the same row.
#include "ui/ui.h"
#include "ui/viewer.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

bool ReadPromptLine(State& st, Platform& pf, const std::string& prompt, std::string& text) {
  (void)st;
  Screen& s = pf.screen;
  int row = s.row;
  int startCol = s.col + static_cast<int>(prompt.size());
  // The text ends before the last column so the row never wraps.
  int room = kCols - startCol;
  Print(s, prompt);
  text.clear();
  while (true) {
    Locate(s, row, startCol + static_cast<int>(text.size()), true);
    std::string k = WaitKey(pf);
    if (k == kKeyEnter) return true;
    if (k == kKeyEsc) return false;
    if (k == kKeyBackspace || k == "\x7f") {
      if (text.empty()) continue;
      text.pop_back();
      Locate(s, row, startCol + static_cast<int>(text.size()));
      Print(s, " ");
      continue;
    }
    if (k.size() != 1 || static_cast<unsigned char>(k[0]) < 32) continue;
    if (static_cast<int>(text.size()) >= room) continue;
    Locate(s, row, startCol + static_cast<int>(text.size()));
    Print(s, k);
    text += k;
  }
}

}  // namespace ks
