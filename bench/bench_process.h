// Whole-process helpers of the benches: the program to run, whether a peer
// is installed, and one run of a program with its output thrown away.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/process.h"

namespace ksbench {

// The program beside the benchmark's build directory, or $KS_BINARY.
inline std::string ProgramPath() {
  const char* env = std::getenv("KS_BINARY");
  if (env && *env) return env;
  return ks::DirectoryOf(ks::ExecutablePath()) + "../kestrune";
}

// Whether name is an executable in one of $PATH's directories.
inline bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    if (end > at && access((dirs.substr(at, end - at) + "/" + name).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

using Env = std::map<std::string, std::string>;

// Replaces the child with the program (looked up on PATH), env added to
// its environment; 127 when it cannot run.
[[noreturn]] inline void Exec(const std::vector<std::string>& args, const Env& env) {
  for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// One process in dir with every standard stream on /dev/null; its exit
// status (-1 when a signal ended it).
inline int RunQuiet(const std::string& dir, const std::vector<std::string>& args, const Env& env = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    Exec(args, env);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the program in dir with the arguments, every standard stream on
// /dev/null; its exit status (-1 when it did not exit).
inline int RunProgramIn(const std::string& program, const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  return RunQuiet(dir, all);
}

}  // namespace ksbench
