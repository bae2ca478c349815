// The timed end of the program: the pause that lets a message be read, and
// the end itself, handed up to the program's top as its exit status.
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

void PauseAndEnd(State& st, Platform& pf, int seconds) {
  if (seconds > 0) {
    WaitSeconds(pf, seconds);
    // Keys typed while the message waited are this program's: they never
    // reach the shell that gets the terminal back.
    if (pf.keys) pf.keys->Drain();
  }
  if (!st.sw.quiet) Locate(pf.screen, 24, 1, true);
  FlushScreen(pf);
  int status = (seconds > 0 && !st.sw.usage) ? 1 : st.exitStatus;
  st.dataLock.Release();
  EndProgram(status);
}

}  // namespace ks
