// The answer to a key a screen does not take: help 57 and the warning tone.
#include "help/help.h"
#include "platform/platform.h"
#include "store/store.h"
#include "utility/utility.h"

namespace ks {

void InvalidKey(State& st, Platform& pf) {
  if (!st.sw.quiet) SetColor(pf.screen, 15, 0);
  SetByte(st.sb, pos::kHelpNumber, 57);
  ShowHelp(st, pf);
  if (!st.sw.quiet) SetColorByte(pf, GetByte(st.sb, pos::kColors));
  WarningBeep(st, pf);
}

}  // namespace ks
