// The running process on Linux: executable path, writable directories and
// the per-user data directory.
#include "platform/process.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace ks {

std::string ExecutablePath() {
  char buf[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool DirectoryWritable(const std::string& dir) {
  std::string d = dir.empty() ? std::string(".") : dir;
  return access(d.c_str(), W_OK | X_OK) == 0;
}

// Makes every missing component of dir (which ends in "/") with mode 0700.
static bool MakeDirs(const std::string& dir) {
  for (size_t i = 1; i < dir.size(); ++i) {
    if (dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat sb {};
  return stat(dir.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

std::string UserDataDir(const std::function<std::string(const std::string&)>& getenv,
                        const std::string& name, bool make) {
  std::string base = getenv ? getenv("XDG_DATA_HOME") : std::string();
  // XDG asks that a relative value be ignored.
  if (base.empty() || base[0] != '/') {
    std::string home = getenv ? getenv("HOME") : std::string();
    if (home.empty()) return std::string();
    base = home + "/.local/share";
  }
  if (base.back() != '/') base += '/';
  std::string dir = base + name + "/";
  return !make || MakeDirs(dir) ? dir : std::string();
}

}  // namespace ks
