// A run of the real program without a terminal (a quiet run or a long
// option for scripts) at a frozen time, standard output and error kept.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/pty_screen.h"

namespace kstest {

struct CommandRun {
  int status = -1;
  std::string out, err;
};

// Runs binary with args in dir, TZ as given in env (UTC0 unless given) and
// the clock standing at when ("YYYY-MM-DD hh:mm:ss"); HOME is dir.
inline CommandRun RunCommand(const std::string& binary, const std::string& dir,
                             const std::vector<std::string>& args, const std::string& when,
                             std::map<std::string, std::string> env = {}) {
  env.emplace("TZ", "UTC0");
  env.emplace("HOME", dir);
  env.emplace("XDG_RUNTIME_DIR", dir + "/run");
  const std::string lib = FakeTimeLibrary();
  if (!lib.empty()) {
    env["LD_PRELOAD"] = lib;
    env["FAKETIME"] = when;
    env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  }
  const std::string outName = dir + "/cmd.out", errName = dir + "/cmd.err";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  CommandRun r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = FileBytes(outName);
  r.err = FileBytes(errName);
  return r;
}

}  // namespace kstest
