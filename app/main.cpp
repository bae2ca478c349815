// Entry point: runs the program on the real terminal.
#include <cstdio>

#include "app/kestrune.h"
#include "platform/platform.h"
#include "store/store.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string problem = ks::CommandLineProblem(args);
  if (!problem.empty()) {
    std::fprintf(stderr, "kestrune: %s\n", problem.c_str());
    return 1;
  }
  ks::State st;
  st.sw = ks::ParseCommandLine(args);
  ks::Platform pf;
  return ks::RunProgram(st, pf);
}
