// Command-line runs of the real binary without a terminal, for the tests of
// the long options: a frozen time, the test's own directory, and standard
// output to a regular file, a pipe or a device as the test asks.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/program_dir.h"
#include "support/pty_screen.h"

namespace kstest {

struct Ran {
  int status = -1;
  std::string out, err;
};

// Where a run's standard output goes.
enum class Out { kFile, kPipe, kNullDevice };

class ToolRunTest : public ProgramDirTest {
 protected:
  static constexpr const char* kNow = "2026-12-20 09:00:45";

  // Runs the program at a frozen time (kNow unless given) with TZ=UTC0
  // unless env names another; standard output and error are kept.
  Ran Run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {},
          Out out = Out::kFile, const std::string& when = kNow) {
    env.emplace("TZ", "UTC0");
    env.emplace("HOME", dir.string());  // unless the test gives its own
    env["XDG_RUNTIME_DIR"] = Path("run");
    env["KESTRUNE_NOW"] = when;
    int pipeFd[2] = {-1, -1};
    if (out == Out::kPipe && pipe(pipeFd) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(120);
      int in = open("/dev/null", O_RDONLY);
      int o = out == Out::kPipe         ? pipeFd[1]
              : out == Out::kNullDevice ? open("/dev/null", O_WRONLY)
                                        : open(Path("run.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(Path("run.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(o, 1);
      dup2(err, 2);
      if (pipeFd[0] >= 0) close(pipeFd[0]);
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(binary.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    Ran r;
    if (out == Out::kPipe) {
      close(pipeFd[1]);
      char buf[4096];
      for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<size_t>(n));
      close(pipeFd[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (out == Out::kFile) r.out = FileBytes(Path("run.out"));
    r.err = FileBytes(Path("run.err"));
    return r;
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << text;
  }

  static int Lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
  }
};

}  // namespace kstest
