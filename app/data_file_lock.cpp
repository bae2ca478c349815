// Claiming the data file for this run: a second copy on the same file ends.
#include <cstdio>

#include "app/kestrune.h"
#include "platform/data_lock.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

void TakeDataLock(State& st, Platform& pf) {
  if (st.dataLock >= 0) return;
  std::string message;
  st.dataLock = AcquireDataLock(st.baseName + ".dat", message);
  if (st.dataLock >= 0) return;
  // Nothing has been read or written yet: the run ends here unchanged.
  if (pf.display) {
    Locate(pf.screen, 12, 1, false);
    Print(pf.screen, message);
  } else {
    std::fprintf(stderr, "kestrune: %s\n", message.c_str());
  }
  st.exitStatus = 1;
  PauseAndEnd(st, pf, 0);
}

void GiveBackDataLock(State& st) {
  ReleaseDataLock(st.dataLock);
  st.dataLock = -1;
}

}  // namespace ks
