// A UI process of the resident program: started by the kernel at each
// pop-up, it carries on from the image and ends at the next pop-down.
#include <algorithm>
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
#include "store/rules.h"
#include "store/store.h"

namespace ks {

namespace {

// Where record rec of the ring before lies in the ring now: the record of
// the same date, start and keys (a stop set or changed meanwhile does not
// matter); 0 when it is gone.
int SameRecord(const State& st, const std::vector<std::string>& before, int rec) {
  if (rec < 1 || rec >= static_cast<int>(before.size())) return 0;
  State was;
  was.ft = st.ft;
  was.slotCount = 1;
  was.slot[1] = before[static_cast<size_t>(rec)];
  if (!SlotInUse(was, 1)) return 0;
  for (int i = st.slotCount; i >= 1; --i) {
    bool same = true;
    for (int f : {kFDate, kFStart, kFKey1, kFKey2, kFKey3}) same = same && GetField(st, i, f) == GetField(was, 1, f);
    if (same) return i;
  }
  return 0;
}

}  // namespace

void ReloadKeepingScreen(State& st, Platform& pf) {
  // What the image holds: the screen's state and the options, which only a
  // run on the data screen changes, and the records as they were.
  const SettingsBlock shown = st.sb;
  const int shownCount = st.slotCount;
  const std::vector<std::string> before(st.slot.begin(), st.slot.begin() + shownCount + 1);
  const int current = CurrentIndex(st), previous = GetWord(st.sb, pos::kPreviousIndex);
  const int top = GetWord(st.sb, pos::kTopIndex);
  if (LoadDataFile(st, pf) != 0 || st.newFile || ReadRing(st, pf) != 0) {
    // Nothing readable there: the program goes on from its image, and its
    // next store writes that.
    st.sb = shown;
    st.slotCount = shownCount;
    for (int i = 1; i <= shownCount; ++i) st.slot[static_cast<size_t>(i)] = before[static_cast<size_t>(i)];
    MarkChanged(st);
    BuildFieldTable(st);
    return;
  }
  const uint8_t count5 = GetByte(st.sb, pos::kRecordCount5);
  st.sb = shown;
  SetByte(st.sb, pos::kRecordCount5, count5);
  SetByte(st.sb, pos::kChanged, val::kChangedClean);
  BuildFieldTable(st);
  int now = SameRecord(st, before, current);
  SetCurrentIndex(st, now ? now : st.slotCount);
  int prev = SameRecord(st, before, previous);
  SetWord(st.sb, pos::kPreviousIndex, prev ? prev : CurrentIndex(st));
  // The rows keep their distance from the current record.
  int newTop = CurrentIndex(st) - (current - top);
  SetWord(st.sb, pos::kTopIndex, std::clamp(newTop, 1, std::max(st.slotCount, 1)));
}

namespace {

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
  // Another run changed the data file while the program was down (the
  // kernel holds its lock now, so it stays as it is while this runs); a
  // run killed in its store may have left its new file behind.
  if (!(StampOf(DataFileName(st)) == stamp)) ReloadKeepingScreen(st, pf);
  if (st.dataLock.Held()) RemoveStoreLeftovers(st, pf);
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
