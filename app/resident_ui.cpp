// A UI process of the resident program: started by the kernel at each
// pop-up, it carries on from the image and ends at the next pop-down.
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

#include "app/kestrune.h"
#include "ui/ui.h"
#include "help/help.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "resident/control.h"
#include "resident/image.h"
#include "resident/kernel.h"
#include "store/store.h"

namespace ks {

namespace {

// The data file was stored after the image was made (the UI stores it while
// up, for example before the screen saver): it holds the newer state.
void ReloadFromDataFile(State& st, Platform& pf) {
  LoadDataFile(st, pf);
  ReadRing(st, pf);
}

}  // namespace

void EndPoppedDown(State& st, Platform& pf) {
  (void)st;
  FileCloseAll(pf.files);
  CloseTerminal(pf);
  EndProgram(0);
}

namespace {

int CarryOn(State& st, Platform& pf) {
  char type = 0;
  std::string body;
  if (!ReadMessage(kUiSocketFd, type, body, 10000) || type != kMsgPopUp) return 1;
  Unpacker u{body};
  int video = static_cast<int>(u.Number());
  int reason = static_cast<int>(u.Number());
  int status = static_cast<int>(u.Number());
  std::string image = u.Text();
  DataStamp stamp;
  if (!u.ok || !UnpackImage(image, st, stamp)) return 1;
  st.kernelLink = kUiSocketFd;
  st.resident = true;
  st.sw.quiet = false;
  if (status != 1) {
    std::string error;
    if (!OpenTerminal(pf, error)) {
      std::fprintf(stderr, "kestrune: %s\n", error.c_str());
      return 1;
    }
    // Should this process die unable to give the terminal back, the kernel does.
    SendMessage(kUiSocketFd, kMsgTerminalBack, TerminalRestoreBytes(pf));
  }
  int error = 0;
  GuardedOpenRandom(st, pf, st.exePath, 1, "r", 80, error);
  if (error == 0) LocateHelpStore(st, pf, 1);
  if (!(StampOf(DataFileName(st)) == stamp)) ReloadFromDataFile(st, pf);
  BuildFieldTable(st);
  pf.onHangup = [&st, &pf] { HangupEnd(st, pf); };
  if (ResumeAfterPopUp(st, pf, video, reason, status) == ResidentStep::Gone) EndPoppedDown(st, pf);
  MainLoop(st, pf);
  CloseTerminal(pf);
  return st.exitStatus;
}

}  // namespace

int RunResidentUi(State& st, Platform& pf) {
  prctl(PR_SET_NAME, "kestrune");
  // A kernel that has gone away is a failed message, never the UI's death.
  signal(SIGPIPE, SIG_IGN);
  InitSystemPlatform(pf);
  NameThePlatform(pf);
  ShowStoreWork(st);
  // Every end of the UI, from however deep, arrives here.
  try {
    return CarryOn(st, pf);
  } catch (const ProgramEnd& end) {
    return EndOfRun(st, pf, end.status);
  }
}

}  // namespace ks
