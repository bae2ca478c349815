// The unload test over the process table.
#include "resident/jobs.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace ks {

bool NoJobInShell(pid_t shell, pid_t foreground, const std::vector<ProcEntry>& procs) {
  if (foreground != shell) return false;
  for (const ProcEntry& p : procs)
    if (p.sid == shell && p.pid != shell) return false;
  return true;
}

namespace {

// The session id from /proc/PID/stat: the fourth field after the command,
// which is in parentheses and may itself hold blanks and ")".
bool ReadSession(const char* pid, pid_t& sid) {
  std::string path = std::string("/proc/") + pid + "/stat";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[512];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return false;
  buf[n] = '\0';
  char* close_paren = std::strrchr(buf, ')');
  if (!close_paren) return false;
  // state ppid pgrp session
  char* p = close_paren + 1;
  for (int field = 0; field < 4; ++field) {
    while (*p == ' ') ++p;
    if (field == 3) {
      sid = static_cast<pid_t>(std::strtol(p, nullptr, 10));
      return true;
    }
    while (*p && *p != ' ') ++p;
  }
  return false;
}

}  // namespace

std::vector<ProcEntry> ReadProcessTable() {
  std::vector<ProcEntry> out;
  DIR* d = opendir("/proc");
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    ProcEntry p;
    p.pid = static_cast<pid_t>(std::strtol(e->d_name, nullptr, 10));
    if (ReadSession(e->d_name, p.sid)) out.push_back(p);
  }
  closedir(d);
  return out;
}

}  // namespace ks
