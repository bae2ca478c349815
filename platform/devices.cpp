// The device mapping: the program's port names ("Lpt1".."Lpt5",
// "Com1".."Com4") and drive A name host devices, paths or printer commands
// through the environment; a port's device is opened for output here.
#include "platform/devices.h"

#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>

namespace ks {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The device mapping variable prefix + name ("" when unset or unnamed).
std::string Env(const FileTable& ft, const std::string& name) {
  if (ft.envPrefix.empty() || !ft.getenv) return std::string();
  return ft.getenv(ft.envPrefix + name);
}

}  // namespace

int DeviceNumber(const std::string& name, bool* lpt) {
  std::string n = Lower(name);
  if (!n.empty() && n.back() == ':') n.pop_back();
  if (n.size() != 4 || n[3] < '1' || n[3] > '9') return 0;
  int d = n[3] - '0';
  if (n.compare(0, 3, "lpt") == 0 && d <= 5) {
    *lpt = true;
    return d;
  }
  if (n.compare(0, 3, "com") == 0 && d <= 4) {
    *lpt = false;
    return d;
  }
  return 0;
}

std::string ResolveName(const FileTable& ft, const std::string& name, int* error, bool* userSet) {
  if (error) *error = 0;
  if (userSet) *userSet = false;
  bool lpt = false;
  if (int d = DeviceNumber(name, &lpt)) {
    std::string var = std::string(lpt ? "LPT" : "COM") + char('0' + d);
    std::string v = Env(ft, var);
    if (!v.empty()) {
      if (userSet) *userSet = true;
      return v;
    }
    return lpt ? "/dev/lp" + std::to_string(d - 1) : "/dev/ttyS" + std::to_string(d - 1);
  }
  if (name.size() >= 2 && (name[0] == 'a' || name[0] == 'A') && name[1] == ':') {
    std::string root = Env(ft, "A");
    // No drive mapped, or its directory absent (an unmounted stick): a
    // drive with no diskette.
    if (root.empty() || !IsDirectory(*ft.fs, root)) {
      if (error) *error = kErrDiskNotReady;
      return std::string();
    }
    std::string rest = name.substr(2);
    for (char& c : rest)
      if (c == '\\') c = '/';
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    if (rest.empty()) return root;
    return root.back() == '/' ? root + rest : root + "/" + rest;
  }
  return name;
}

int OpenDevice(FileSystem& fs, const std::string& path, bool userSet, OpenFile& f) {
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  if (userSet) flags |= O_CREAT;
  int fd = fs.Open(path, flags, 0666);
  if (fd < 0) return kErrDeviceTimeout;
  struct stat sb;
  if (!userSet && (fs.FStat(fd, &sb) != 0 || !S_ISCHR(sb.st_mode))) {
    fs.Close(fd);
    return kErrDeviceTimeout;
  }
  // It stays non-blocking: a write that cannot go on is timed (WriteAll).
  f.fd = fd;
  return 0;
}

}  // namespace ks
