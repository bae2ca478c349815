// The whole program on this machine: terminal or quiet run, start-up, loop.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/kestrune.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "store/store.h"

namespace ks {

static int PrintUsage() {
  for (const std::string& line : UsageText()) std::printf("%s\n", line.c_str());
  return 0;
}

int RunProgram(State& st, Platform& pf) {
  if (st.sw.version) {
    std::printf("kestrune %s\n", kVersion);
    return 0;
  }
  if (st.sw.usage) return PrintUsage();
  InitSystemPlatform(pf);
  // Every end gives the terminal back first; without a terminal the message
  // of a fatal end goes to standard error.
  std::function<void(int)> end = pf.endProgram;
  pf.endProgram = [&pf, end](int status) {
    bool drawn = pf.display != nullptr;
    CloseTerminal(pf);
    if (!drawn && status != 0) ReportScreenText(pf, stderr);
    std::fflush(stdout);
    if (end) end(status);
    std::exit(status);
  };
  if (!st.sw.quiet && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
    std::fprintf(stderr, "kestrune: no terminal to run in (a run without a terminal needs /X)\n");
    return 1;
  }
  // The data file is claimed before the terminal is taken, so a refused
  // second copy leaves the terminal as it was and its message stays readable.
  FindExecutable(st);
  FormBaseName(st, pf);
  if (static_cast<int>(st.baseName.size()) <= kMaxBaseName) TakeDataLock(st, pf);
  if (!st.sw.quiet) {
    std::string error;
    if (!OpenTerminal(pf, error)) {
      std::fprintf(stderr, "kestrune: %s (a run without a terminal needs /X)\n", error.c_str());
      return 1;
    }
  }
  pf.onHangup = [&st, &pf] { HangupEnd(st, pf); };
  Startup(st, pf);
  MainLoop(st, pf);
  CloseTerminal(pf);
  return st.exitStatus;
}

}  // namespace ks
