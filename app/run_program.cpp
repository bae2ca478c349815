// The whole program on this machine: terminal or quiet run, start-up, loop.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

#include "app/command_tools.h"
#include "app/kestrune.h"
#include "app/status_line.h"
#include "ui/ui.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "resident/control.h"
#include "store/store.h"

namespace ks {

void NameThePlatform(Platform& pf) {
  pf.programName = kDisplayName;
  pf.files.envPrefix = kDeviceEnvPrefix;
}

static int PrintUsage() {
  for (const std::string& line : UsageText()) std::printf("%s\n", line.c_str());
  return 0;
}

// Every end gives the terminal back first. The message of a fatal end
// would go with the program's screen, so it is repeated on standard error:
// the whole screen before the slots were read (the start-up messages), else
// the help area that explains the end.
int EndOfRun(State& st, Platform& pf, int status) {
  CloseTerminal(pf);
  if (st.archiveStoreFailed) {
    std::fprintf(stderr, "kestrune: cannot write the archive %s: %s; the data file was kept as it was\n",
                 st.archiveFailed.c_str(), ErrorText(st.archiveError).c_str());
  } else if (!st.archiveFailed.empty()) {
    // Said once for the whole run, whatever it met.
    std::fprintf(stderr,
                 "kestrune: cannot write the archive %s: %s; the records it would take stay in the ring, "
                 "and a full ring takes no new record\n",
                 st.archiveFailed.c_str(), ErrorText(st.archiveError).c_str());
  } else if (status != 0) {
    if (st.slotsRead) ReportScreenText(pf, stderr, 22, 24);
    else ReportScreenText(pf, stderr);
  }
  std::fflush(stdout);
  GiveBackDataLock(st);
  return status;
}

static int RunOnThisMachine(State& st, Platform& pf) {
  ShowStoreWork(st);
  if (!st.sw.quiet && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
    std::fprintf(stderr, "kestrune: no terminal to run in (a run without a terminal needs /X)\n");
    return 1;
  }
  // The data file is claimed before the terminal is taken, so a refused
  // second copy leaves the terminal as it was and its message stays readable.
  FindExecutable(st);
  FormBaseName(st, pf);
  // A resident copy is asked before the data file is claimed, so a second
  // interactive copy always hears of it; a quiet run works beside it as
  // beside no copy (the resident program holds the file only while up).
  std::string hotKey, terminal;
  bool resident = !st.sw.quiet && TsrRegisterInstance(pf, hotKey, terminal);
  if (!resident && static_cast<int>(st.baseName.size()) <= kMaxBaseName) TakeDataLock(st, pf);
  if (!st.sw.quiet) {
    std::string error;
    if (!OpenTerminal(pf, error)) {
      std::fprintf(stderr, "kestrune: %s (a run without a terminal needs /X)\n", error.c_str());
      return 1;
    }
  }
  if (resident) {
    ShowAlreadyInstalled(st, pf, hotKey, terminal);
    PauseAndEnd(st, pf, 3);
    return 1;
  }
  pf.onHangup = [&st, &pf] { HangupEnd(st, pf); };
  Startup(st, pf);
  // A quiet run's first key is Esc: it would go through the main loop
  // straight to the exit path. It ends here instead, with its status
  // returned rather than thrown up: in a static program the first exception
  // makes the unwinder sort the unwind tables of every function, which costs
  // more than all the rest of a quiet run. A failure on the way still ends
  // through the ProgramEnd.
  if (st.sw.quiet && st.key == kKeyEsc && !st.resident) return EndOfRun(st, pf, QuietRunEnd(st, pf));
  MainLoop(st, pf);
  CloseTerminal(pf);
  return st.exitStatus;
}

// The process ends as soon as the run returns: the slots' memory then goes
// back with it at once rather than string by string. They are kept
// reachable from here, so a leak checker finds nothing lost.
static void KeepSlotsToTheEnd(State& st) {
  static std::vector<std::string>* const kept = new std::vector<std::string>;
  kept->swap(st.slot);
}

static int RunToTheEnd(State& st, Platform& pf) {
  if (st.sw.version) {
    std::printf("kestrune %s\n", kVersion);
    return 0;
  }
  if (st.sw.usage) return PrintUsage();
  InitSystemPlatform(pf);
  NameThePlatform(pf);
  if (st.sw.status) return RunStatus(st, pf);
  // Every end of the program, from however deep, arrives here. Memory that
  // cannot be had ends the run with one line, before anything is stored.
  try {
    if (st.sw.report || st.sw.exportRecords || st.sw.import || st.sw.summary) return RunCommandTool(st, pf);
    return RunOnThisMachine(st, pf);
  } catch (const ProgramEnd& end) {
    return EndOfRun(st, pf, end.status);
  } catch (const std::bad_alloc&) {
    CloseTerminal(pf);
    std::fprintf(stderr, "kestrune: out of memory; nothing was stored\n");
    GiveBackDataLock(st);
    return 1;
  }
}

int RunProgram(State& st, Platform& pf) {
  const int status = RunToTheEnd(st, pf);
  KeepSlotsToTheEnd(st);
  return status;
}

}  // namespace ks
