// Claiming the data file for this run: a file that cannot be opened, is not
// a regular file or cannot be stored ends the run with the open-failure
// message; a second copy on the same file (by whatever name) ends as well.
#include <cstdio>

#include "app/kestrune.h"
#include "platform/data_lock.h"
#include "platform/platform.h"
#include "resident/control.h"
#include "store/store.h"

namespace ks {

void EndWithOpenFailure(State& st, Platform& pf, int error) {
  // Nothing of this run is stored: the file's records stay as they are.
  st.slotsRead = false;
  FileClose(pf.files, kDataFileNo);
  Cls(pf.screen);
  Locate(pf.screen, 1, 1);
  Print(pf.screen, OpenFailureText(DataFileName(st), error));
  st.exitStatus = 1;
  PauseAndEnd(st, pf, 0);
}

void EndUnlessOpened(State& st, Platform& pf, const OpenResult& opened) {
  if (opened.error) return EndWithOpenFailure(st, pf, opened.error);
  if (!opened.inUse) return;
  // Nothing has been read or written yet: the run ends here unchanged. A
  // quiet run has waited for the resident program, which is up: it may try
  // again once the program is down (EX_TEMPFAIL).
  std::string label, terminal;
  if (st.sw.quiet && TsrRegisterInstance(pf, label, terminal)) {
    std::fprintf(stderr, "kestrune: the data file %s is in use by Kestrune, popped up%s\n", DataFileName(st).c_str(),
                 terminal.empty() ? "" : (" in the terminal " + terminal).c_str());
    st.exitStatus = kExitTempFail;
    PauseAndEnd(st, pf, 0);
  }
  std::string message = "The data file " + DataFileName(st) + " is in use by another run";
  if (pf.display) {
    Locate(pf.screen, 12, 1, false);
    Print(pf.screen, message);
  } else {
    std::fprintf(stderr, "kestrune: %s\n", message.c_str());
  }
  st.exitStatus = 1;
  PauseAndEnd(st, pf, 0);
}

void TakeDataLock(State& st, Platform& pf) { EndUnlessOpened(st, pf, LockDataFile(st, pf)); }

void GiveBackDataLock(State& st) { st.dataLock.Release(); }

}  // namespace ks
