// Entry point: runs the program on the real terminal, or one of the two
// processes of the resident program.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/kestrune.h"
#include "app/status_line.h"
#include "platform/platform.h"
#include "resident/kernel.h"
#include "store/store.h"

int main(int argc, char** argv) {
  // Past a file-size limit (ulimit -f) a write fails with EFBIG, which every
  // path handles as a full disk, instead of the signal ending the program
  // without a word. Commands and shells it starts get the default back.
  std::signal(SIGXFSZ, SIG_IGN);
  if (std::string clock = ks::SettleWallClockStandIn(); !clock.empty()) {
    std::fprintf(stderr, "kestrune: %s\n", clock.c_str());
    return ks::kStatusError;
  }
  if (argc >= 2 && std::strcmp(argv[1], ks::kKernelMode) == 0) return ks::RunKernel(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], ks::kUiMode) == 0) {
    ks::State st;
    ks::Platform pf;
    // The data file's lock, shared with the kernel.
    if (argc >= 3) st.dataLock.Adopt(std::atoi(argv[2]));
    return ks::RunResidentUi(st, pf);
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string problem = ks::CommandLineProblem(args);
  if (!problem.empty()) {
    std::fprintf(stderr, "kestrune: %s\n", problem.c_str());
    return ks::ParseCommandLine(args).status ? ks::kStatusError : 1;
  }
  ks::State st;
  st.sw = ks::ParseCommandLine(args);
  ks::Platform pf;
  return ks::RunProgram(st, pf);
}
