// The F4 handler and the resident Esc: preparation, the pop-down loop and
// what follows a pop-up.
#include "resident/control.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "ui/ui.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/terminal_type.h"
#include "resident/image.h"
#include "resident/kernel.h"
#include "resident/presence.h"
#include "resident/serial_ports.h"
#include "resident/swap_files.h"
#include "datascreen/datascreen.h"
#include "store/option_lists.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr int kStatusNoWakeSource = 8;
constexpr int kStatusNoMemory = 2;
constexpr int kStatusCannotStay = 3;
constexpr int kHeapReserve = 153600;

// What this pop-down hands the kernel, gathered by the F4 handler.
struct PopDownPlan {
  KernelSettings set;
  // The presence directory that was refused, and why (a failed first pop-down).
  std::string refusedDir, refusal;
};

void TsrSetHeapReserve(long) {}
int TsrSetupEms() { return 0; }  // the kernel's own memory always takes the image
void TsrReuseSwapNames() {}
void TsrDisableScreenSave() {}
int TsrScreenSaved() { return -1; }  // every text screen is kept by the kernel
void TsrSetVideoMode(int) {}

std::string SwapBase(const State& st) {
  std::string b = st.sb.h[2].empty() ? st.baseName : st.sb.h[2];
  size_t e = b.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : b.substr(0, e + 1);
}

std::string ScreenSaveName(const State& st) { return SwapBase(st) + ".099"; }

int TsrSetupDiskSwap(const std::string& base, PopDownPlan& plan) {
  SwapPair sp;
  int status = SetupSwapFiles(sp, base);
  if (status == 0) {
    plan.set.diskSwap = true;
    plan.set.swapName[0] = sp.name[0];
    plan.set.swapName[1] = sp.name[1];
  }
  return status;
}

// Created, closed and deleted as a test of the name; nothing else uses it.
int TsrSetupScreenSave(const std::string& name) {
  if (name.size() > 65) return -1;
  if (name.empty()) return 0;
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    unlink(name.c_str());
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) return errno;
  close(fd);
  unlink(name.c_str());
  return 0;
}

int TsrSetRingPort(Platform& pf, int port, PopDownPlan& plan) {
  if (port == 0) {
    plan.set.ringPort = 0;
    return 0;
  }
  if (port < 1 || port > 4) return 1;
  int fd = OpenModemLines(SerialDevice(port, pf.getenv));
  if (fd < 0) return 1;
  close(fd);
  plan.set.ringPort = port;
  return 0;
}

std::string HandOverBytes(const PopDownPlan& plan, const std::string& image, const std::string& sock,
                          const std::string& dataFile, const std::string& typed, bool terminalAlt) {
  std::string out;
  PutText(out, PackSettings(plan.set));
  PutText(out, image);
  PutText(out, sock);
  PutText(out, dataFile);
  PutText(out, typed);
  PutNumber(out, terminalAlt ? 1 : 0);
  return out;
}

// What the user typed behind the pop-down key goes on to the shell.
std::string TypedAhead(Platform& pf) { return pf.keys ? pf.keys->TakeUnread() : std::string(); }

void ClearCloseOnExec(int fd) { fcntl(fd, F_SETFD, 0); }

// The first pop-down: the running program becomes the kernel. Returns only
// on failure, with its status.
int BecomeKernel(State& st, Platform& pf, PopDownPlan& plan) {
  if (!pf.display || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return kStatusNoMemory;
  std::string dir = PresenceDir(pf.getenv ? pf.getenv("XDG_RUNTIME_DIR") : std::string());
  if (CheckPresenceDir(dir, true) != 0) {
    std::string why = PresenceDirRefusal(dir);
    plan.refusedDir = dir;
    plan.refusal = why.empty() ? "it cannot be made" : why;
    return kStatusCannotStay;
  }
  std::string sock = PresencePath(dir, kInstanceId);
  int err = 0;
  int listenFd = ListenPresence(sock, err);
  if (listenFd < 0) return kStatusCannotStay;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    close(listenFd);
    unlink(sock.c_str());
    return kStatusNoMemory;
  }
  std::string image = PackImage(st, StampOf(DataFileName(st)));
  // The terminal's description is read here, where the screen library is
  // at work already: the kernel never starts it, nor pays for its pages.
  const bool terminalAlt = TerminalHasAltScreen(pf.getenv ? pf.getenv("TERM") : std::string());
  std::string bytes = HandOverBytes(plan, image, sock, DataFileName(st), TypedAhead(pf), terminalAlt);
  int memFd = memfd_create("kestrune-image", 0);
  bool written = memFd >= 0 && write(memFd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (!written) {
    for (int fd : {memFd, listenFd, master, slave})
      if (fd >= 0) close(fd);
    unlink(sock.c_str());
    return kStatusNoMemory;
  }
  // The kernel keeps the data file's lock: its descriptors outlive the exec.
  st.dataLock.KeepAcrossExec(true);
  for (int fd : {listenFd, master, slave}) ClearCloseOnExec(fd);
  FileCloseAll(pf.files);
  CloseTerminal(pf);
  std::string a[5] = {std::to_string(memFd), std::to_string(st.dataLock.Fd()), std::to_string(listenFd),
                      std::to_string(master), std::to_string(slave)};
  const char* argv[] = {"kestrune", kKernelMode, a[0].c_str(), a[1].c_str(), a[2].c_str(),
                        a[3].c_str(), a[4].c_str(), nullptr};
  execv("/proc/self/exe", const_cast<char* const*>(argv));
  // Still here: the program stays in the foreground.
  st.dataLock.KeepAcrossExec(false);
  for (int fd : {memFd, listenFd, master, slave}) close(fd);
  unlink(sock.c_str());
  std::string error;
  OpenTerminal(pf, error);
  return kStatusCannotStay;
}

// TsrPopDown: the first call makes the program resident (and returns only
// when that fails); later calls hand the image back to the kernel.
int TsrPopDown(State& st, Platform& pf, PopDownPlan& plan, bool& gone, bool& kernelGone) {
  gone = false;
  kernelGone = false;
  if (st.kernelLink < 0) {
    if (HotKeyEmpty(plan.set.hotKey) && plan.set.ringPort == 0) return kStatusNoWakeSource;
    return BecomeKernel(st, pf, plan);
  }
  std::string body;
  PutText(body, PackSettings(plan.set));
  PutText(body, PackImage(st, StampOf(DataFileName(st))));
  PutText(body, TypedAhead(pf));
  // The lock of the data file as this UI's stores left it goes with the image.
  if (!SendMessage(st.kernelLink, kMsgPopDown, body, st.dataLock.Fd())) {
    kernelGone = true;
    return kStatusCannotStay;
  }
  gone = true;
  return 0;
}

// The bar beside a help message over the records, with F6 while the current
// record runs, as every bar over the records has it.
void HelpBarOverRecords(State& st, Platform& pf) {
  const bool running = RecordStateLetter(st, CurrentIndex(st)) == val::kRecordOpen;
  FunctionKeyBar(st, pf, DataBarLetters(st, kHelpBarLetters, running), GetByte(st.sb, pos::kColors));
}

void DrawAfterPopUp(State& st, Platform& pf, int reason, int status) {
  if (st.popDownReady == 0) {
    SetByte(st.sb, pos::kHelpNumber, msg::kCannotPopDown);
    SetByte(st.sb, pos::kHelpState, val::kHelpPending);
  }
  HelpBarOverRecords(st, pf);
  DrawFrame(st, pf);
  if (GetByte(st.sb, pos::kPopUpOpenRec) == entry::kYes) {
    ApplyRedraw(st, pf, StartRecord(st, pf, reason == 202));
  } else {
    SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
    RefreshScreen(st, pf);
  }
  if (st.popDownReady != -1) {
    Locate(pf.screen, 23, 70);
    Print(pf.screen, NumText(status));
  }
}

// Not a lack of memory or disk: the directory of the presence socket, and
// why it was refused, on the help rows in place of help 66.
void ShowPresenceRefusal(State& st, Platform& pf, const PopDownPlan& plan, int status) {
  constexpr size_t kBeforeStatus = 68;
  SetByte(st.sb, pos::kHelpNumber, 0);
  SetByte(st.sb, pos::kHelpState, val::kHelpShowing);
  std::string dir = plan.refusedDir;
  if (dir.size() > kBeforeStatus) dir = "..." + dir.substr(dir.size() - (kBeforeStatus - 3));
  std::string lines[3] = {"Kestrune cannot stay resident, as its presence directory is refused:", dir,
                          "(" + plan.refusal + ")  Put it right, or set XDG_RUNTIME_DIR."};
  for (int i = 0; i < 3; ++i) {
    size_t width = i == 1 ? kBeforeStatus : 80;
    std::string l = lines[i].substr(0, width);
    Locate(pf.screen, 22 + i, 1);
    Print(pf.screen, l + std::string(width - l.size(), ' '));
  }
  Locate(pf.screen, 23, 70);
  Print(pf.screen, NumText(status));
}

// The pop-down loop from the call of TsrPopDown on, with the status it
// gave (or the one a pop-up came back with).
ResidentStep PopDownLoop(State& st, Platform& pf, PopDownPlan& plan, int scan, int mask) {
  while (true) {
    int status = 0;
    RoutineTag(st, pf, "pd" + NumText(scan) + NumText(mask) + NumText(status));
    bool gone = false, kernelGone = false;
    status = TsrPopDown(st, pf, plan, gone, kernelGone);
    if (gone) return ResidentStep::Gone;
    if (kernelGone) return ResidentStep::KernelGone;
    // Only a failed first pop-down comes back here.
    RoutineTag(st, pf, "PD" + NumText(GetByte(st.sb, pos::kVideoMode)) + NumText(0) + NumText(status) + NumText(0));
    if (status >= 2 && status <= 10) {
      st.popDownReady = 0;
    } else {
      Cls(pf.screen);
      Locate(pf.screen, 1, 1);
      Print(pf.screen, "SR Error" + NumText(status) + "..Please call Veltmoor");
      WaitKey(pf);
    }
    DrawAfterPopUp(st, pf, 0, status);
    if (!plan.refusal.empty()) ShowPresenceRefusal(st, pf, plan, status);
    RoutineTag(st, pf, "F4" + NumText(GetByte(st.sb, pos::kVideoMode)) + NumText(0) + NumText(status) +
                           NumText(0) + ScreenSaveName(st));
    return ResidentStep::Stay;
  }
}

PopDownPlan PlanOf(State& st, Platform& pf) {
  PopDownPlan plan;
  TsrSetRingPort(pf, 0, plan);
  TsrSetRingPort(pf, GetByte(st.sb, pos::kPhoneLine), plan);
  plan.set.idleLimit = IdleLimitOf(GetByte(st.sb, pos::kTimeOutPopUp));
  int mask = GetByte(st.sb, pos::kHoldDownKeys);
  int press = GetByte(st.sb, pos::kPressKey);
  plan.set.hotKey = HotKey{mask, TranslatedScan(press, mask)};
  plan.set.label = HotKeyLabel(mask, press);
  return plan;
}

}  // namespace

void TsrEnableRefusalCodes() {}
void TsrEnableMouseSave() {}
void TsrEnableRefusalBeep() {}
void TsrRequestFastScreenCopy() {}

ResidentStep F4PopDown(State& st, Platform& pf) {
  RoutineTag(st, pf, "f4" + NumText(st.popDownReady) + NumText(GetByte(st.sb, pos::kVideoMode)));
  PopDownPlan setup;
  int status = 0;
  if (st.popDownReady != -1) {
    st.popDownReady = -1;
    TsrSetHeapReserve(kHeapReserve);
    TsrEnableMouseSave();
    status = TsrSetupEms();
    RoutineTag(st, pf, "EM" + NumText(status));
    if (st.sw.diskSwap || status > 0) {
      TsrReuseSwapNames();
      status = TsrSetupDiskSwap(SwapBase(st), setup);
      RoutineTag(st, pf, "DS" + SwapBase(st) + NumText(status));
      if (status != 0) st.popDownReady = 0;
    }
    if (st.popDownReady == -1) {
      status = TsrSetupScreenSave(ScreenSaveName(st));
      RoutineTag(st, pf, "SS" + ScreenSaveName(st) + NumText(status));
      if (status != 0) st.popDownReady = 0;
    }
  }
  if (st.popDownReady != -1) {
    DrawAfterPopUp(st, pf, 0, status);
    return ResidentStep::Stay;
  }
  StoreDataFile(st, pf);
  PopDownPlan plan = PlanOf(st, pf);
  plan.set.diskSwap = setup.set.diskSwap;
  plan.set.swapName[0] = setup.set.swapName[0];
  plan.set.swapName[1] = setup.set.swapName[1];
  Locate(pf.screen, 24, 1, true);
  FlushScreen(pf);
  return PopDownLoop(st, pf, plan, plan.set.hotKey.scan, plan.set.hotKey.mask);
}

ResidentStep ResumeAfterPopUp(State& st, Platform& pf, int videoMode, int reason, int status) {
  int verdict = 0;
  if (TsrScreenSaved() != -1) verdict = 1;
  if (reason != 202 && reason > 6) verdict = 3;
  RoutineTag(st, pf, "PD" + NumText(videoMode) + NumText(reason) + NumText(status) + NumText(verdict));
  if (verdict > 0) status = 1;
  if (status == 1) {
    // Pop straight back down without drawing anything.
    RoutineTag(st, pf, "Bp" + NumText(verdict) + NumText(status));
    st.popDownReady = 0;
    PopDownPlan plan = PlanOf(st, pf);
    return PopDownLoop(st, pf, plan, plan.set.hotKey.scan, plan.set.hotKey.mask);
  }
  st.popDownReady = -1;
  if (videoMode != GetByte(st.sb, pos::kVideoMode)) TsrSetVideoMode(GetByte(st.sb, pos::kVideoMode));
  DrawAfterPopUp(st, pf, reason, status);
  RoutineTag(st, pf, "F4" + NumText(videoMode) + NumText(reason) + NumText(status) + NumText(verdict) +
                         ScreenSaveName(st));
  return ResidentStep::Stay;
}

ResidentStep ResidentEsc(State& st, Platform& pf) {
  bool can = false;
  if (st.kernelLink >= 0) {
    // A kernel that takes the question but gives no answer is as gone as
    // one that has closed its socket.
    char type = 0;
    std::string body;
    if (!SendMessage(st.kernelLink, kMsgAskUnload, "") || !ReadMessage(st.kernelLink, type, body, 5000))
      return ResidentStep::KernelGone;
    can = type == kMsgUnloadAnswer && body == "1";
  }
  if (can) {
    TsrDisableScreenSave();
    PopDownPlan plan;
    TsrSetRingPort(pf, 0, plan);
    // The kernel unloads once this process has stored everything and ended
    // well; a store that fails leaves the program resident.
    if (SendMessage(st.kernelLink, kMsgUnload, "")) return ResidentStep::Unload;
    return ResidentStep::KernelGone;
  }
  SetByte(st.sb, pos::kHelpNumber, msg::kJobRunning);
  HelpBarOverRecords(st, pf);
  ShowHelp(st, pf);
  if (GetByte(st.sb, pos::kSavedHelpNumber) == 0) {
    DrawFrame(st, pf);
    SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
    RefreshScreen(st, pf);
  }
  return ResidentStep::Stay;
}

bool KernelGone(const State& st) { return st.kernelLink >= 0 && PeerGone(st.kernelLink); }

bool TsrRegisterInstance(Platform& pf, std::string& label, std::string& terminal) {
  std::string dir = PresenceDir(pf.getenv ? pf.getenv("XDG_RUNTIME_DIR") : std::string());
  return AskPresence(PresencePath(dir, kInstanceId), label, terminal);
}

namespace {
std::string TerminalText(const std::string& terminal) { return "(in the terminal " + terminal + ")"; }
}  // namespace

std::string AlreadyInstalledText(const std::string& label, const std::string& terminal) {
  return "Already installed; use " + label + (terminal.empty() ? std::string() : " " + TerminalText(terminal));
}

void ShowAlreadyInstalled(State& st, Platform& pf, const std::string& label, const std::string& terminal) {
  SetColor(pf.screen, 31, 0);
  Cls(pf.screen);
  CenterPrint(st, pf, 12, "Already installed; use " + label);
  if (!terminal.empty()) {
    SetColor(pf.screen, 15, 0);
    CenterPrint(st, pf, 13, TerminalText(terminal));
  }
  FlushScreen(pf);
}

}  // namespace ks
