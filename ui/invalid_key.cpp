// A help message shown at once, and the answer to a key that means nothing.
#include "ui/ui.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

void ShowHelpNow(State& st, Platform& pf, int n) {
  SetByte(st.sb, pos::kHelpNumber, static_cast<uint8_t>(n));
  ShowHelp(st, pf);
}

void InvalidKey(State& st, Platform& pf) {
  if (!st.sw.quiet) SetColor(pf.screen, 15, 0);
  ShowHelpNow(st, pf, msg::kInvalidKey);
  if (!st.sw.quiet) SetColorByte(pf, GetByte(st.sb, pos::kColors));
  WarningBeep(st, pf);
}

}  // namespace ks
