// The whole program on this machine: terminal or quiet run, start-up, loop.
#include <cstdio>
#include <cstdlib>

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
  if (!st.sw.quiet) {
    std::string error;
    if (!OpenTerminal(pf, error)) {
      std::fprintf(stderr, "kestrune: %s (a run without a terminal needs /X)\n", error.c_str());
      return 1;
    }
  }
  // Every end gives the terminal back first.
  std::function<void(int)> end = pf.endProgram;
  pf.endProgram = [&pf, end](int status) {
    CloseTerminal(pf);
    if (end) end(status);
    std::exit(status);
  };
  pf.onHangup = [&st, &pf] { HangupEnd(st, pf); };
  Startup(st, pf);
  MainLoop(st, pf);
  CloseTerminal(pf);
  return st.exitStatus;
}

}  // namespace ks
