// Whether the resident shell runs a job: the unload test.
#pragma once

#include <sys/types.h>

#include <vector>

namespace ks {

struct ProcEntry {
  pid_t pid = 0;
  pid_t sid = 0;   // session id
};

// True when nothing but the shell runs in its session and the terminal's
// foreground process group is the shell's own (a background or stopped job,
// which would die at unload, makes it false).
bool NoJobInShell(pid_t shell, pid_t foreground, const std::vector<ProcEntry>& procs);

// Every process of the machine as /proc lists it (those that vanish while
// they are read are left out).
std::vector<ProcEntry> ReadProcessTable();

}  // namespace ks
