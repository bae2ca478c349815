// The numbered-file table on POSIX: random, output and append files, printer
// and serial devices, "|command" printers, wildcard delete, errno mapping.
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/terminal_signals.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <poll.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ks {

std::string ParentDir(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

constexpr int kErrFileAlreadyOpen = 55;
constexpr int kErrBadFileMode = 54;
constexpr int kErrBadRecordNumber = 63;

// How often the end of a printer command is looked for, and how long it is
// given to end after SIGTERM before SIGKILL.
constexpr int kReapPollMs = 20;
constexpr int kTermGraceMs = 1000;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The device mapping variable prefix + name ("" when unset or unnamed).
std::string Env(const FileTable& ft, const std::string& name) {
  if (ft.envPrefix.empty() || !ft.getenv) return std::string();
  return ft.getenv(ft.envPrefix + name);
}

// "lpt1".."lpt5", "com1".."com4" with an optional ":"; 0 when not a device.
// Returns the port number, *lpt set for printer ports.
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

// Takes a pending injected failure of this kind (the test hook), 0 when none.
int TakeInjected(FileTable& ft, int no, FileFault kind = FileFault::OpenOrWrite) {
  if (ft.injectErrno == 0 || ft.injectOn != kind) return 0;
  if (ft.injectNo != 0 && ft.injectNo != no) return 0;
  if (ft.injectSkip > 0) {
    --ft.injectSkip;
    return 0;
  }
  int e = ft.injectErrno;
  ft.injectErrno = 0;
  ft.injectOn = FileFault::OpenOrWrite;
  ft.injectNo = 0;
  return e;
}

// Enters an open random-access descriptor in the table.
void EnterRandom(FileTable& ft, int no, int fd, bool readOnly, int recLen, const std::string& path) {
  OpenFile f;
  f.fd = fd;
  f.mode = FileMode::Random;
  f.readOnly = readOnly;
  f.recLen = recLen;
  f.path = path;
  ft.open[no] = f;
}

// Six letters or digits, different at every call.
std::string RandomSuffix() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned long long counter = 0;
  unsigned char bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned long long v = static_cast<unsigned long long>(ts.tv_nsec) ^
                           (static_cast<unsigned long long>(getpid()) << 20) ^ (++counter * 0x9e3779b97f4a7c15ull);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(v);
      v = (v >> 8) | (v << 56);
    }
  }
  std::string s;
  for (unsigned char b : bytes) s += kAlphabet[b % (sizeof kAlphabet - 1)];
  return s;
}

// Waits until fd can take data (or, with fd -1, only sleeps), at most ms.
// False when an end was asked for meanwhile (the window closed, SIGTERM):
// the caller gives up at once, so the program can store and end.
bool WaitWritable(int fd, int ms) {
  if (PendingHangup()) return false;
  pollfd p[2] = {{fd, POLLOUT, 0}, {SignalWakeFd(), POLLIN, 0}};
  int n = fd >= 0 ? 1 : 0;
  pollfd* set = fd >= 0 ? p : p + 1;
  if (p[1].fd >= 0) ++n;
  if (poll(set, static_cast<nfds_t>(n), ms) > 0 && p[1].fd >= 0 && p[1].revents) DrainSignalWake();
  return !PendingHangup();
}

// Writes all of data to fd, retrying short writes. A device, FIFO or
// command (pipe) is written without blocking: a closed pipe reports EPIPE
// instead of killing the program, and a write that makes no progress for
// timeoutMs (a printer off line, a serial line without carrier, a command
// or reader that takes nothing) gives ETIMEDOUT rather than waiting for
// ever, as does an end request during the wait.
int WriteAll(FileSystem& fs, int fd, const char* data, size_t n, bool device, int timeoutMs) {
  sigset_t pipeSet, old;
  if (device) {
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  }
  long long deadline = -1;  // read the clock only once a write has to wait
  int err = 0;
  while (n > 0) {
    ssize_t w = fs.Write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (device && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (deadline < 0) deadline = MonotonicMs() + timeoutMs;
        long long left = deadline - MonotonicMs();
        if (left <= 0 || !WaitWritable(fd, static_cast<int>(std::min<long long>(left, 1000)))) {
          err = ETIMEDOUT;
          break;
        }
        continue;
      }
      err = errno;
      break;
    }
    if (w == 0) {
      err = device ? EIO : ENOSPC;  // a device that takes nothing is a device fault
      break;
    }
    data += w;
    n -= static_cast<size_t>(w);
    deadline = -1;  // progress: the next stall is timed afresh
  }
  if (device) {
    if (err == EPIPE) {
      timespec zero{0, 0};
      sigtimedwait(&pipeSet, nullptr, &zero);  // discard the pending SIGPIPE
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  return err;
}

// Starts a printer command with /bin/sh; the write end of a pipe to its
// standard input goes into f. The command runs in a session of its own with
// its output thrown away, so nothing it says can reach the program's
// terminal, and with the signals the program changed back at their defaults.
int StartCommand(const std::string& command, OpenFile& f) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return kErrDeviceTimeout;
  if (fds[0] <= STDERR_FILENO) {
    // Its standard input must come from a descriptor above the three.
    int moved = fcntl(fds[0], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fds[0]);
    fds[0] = moved;
    if (moved < 0) {
      close(fds[1]);
      return kErrDeviceTimeout;
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGXFSZ})
    sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;
#endif
  posix_spawnattr_setflags(&attr, flags);
  std::string text = command;
  char sh[] = "sh", dashC[] = "-c";
  char* argv[] = {sh, dashC, text.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return kErrDeviceTimeout;
  }
  int fl = fcntl(fds[1], F_GETFL);
  if (fl >= 0) fcntl(fds[1], F_SETFL, fl | O_NONBLOCK);  // writes are timed (WriteAll)
  f.fd = fds[1];
  f.command = pid;
  return 0;
}

// Reaps the command when it has ended; true then, with *status set.
bool Reaped(pid_t pid, int* status) {
  pid_t r;
  do {
    r = waitpid(pid, status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  return r == pid || (r < 0 && errno == ECHILD);
}

// Waits at most ms for the command to end (less when an end is asked for).
bool AwaitEnd(pid_t pid, int* status, int ms) {
  const long long until = MonotonicMs() + ms;
  while (!Reaped(pid, status)) {
    long long left = until - MonotonicMs();
    if (left <= 0 || !WaitWritable(-1, static_cast<int>(std::min<long long>(left, kReapPollMs))))
      return false;
  }
  return true;
}

// Closes a command's pipe and waits for it: a non-zero status failed the
// print. A command that has stopped taking its input (stalled), is still
// running timeoutMs after its input ended, or outlives an end request is
// ended: SIGTERM, then SIGKILL, to its whole process group.
int EndCommand(const OpenFile& f, int timeoutMs) {
  close(f.fd);
  int status = 0;
  if (!f.stalled && AwaitEnd(f.command, &status, timeoutMs))
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : kErrDeviceTimeout;
  kill(-f.command, SIGTERM);
  kill(f.command, SIGTERM);
  const long long until = MonotonicMs() + kTermGraceMs;
  while (!Reaped(f.command, &status) && MonotonicMs() < until) usleep(kReapPollMs * 1000);
  kill(-f.command, SIGKILL);  // what the command started goes too
  if (!Reaped(f.command, &status)) {
    kill(f.command, SIGKILL);
    pid_t r;
    do {
      r = waitpid(f.command, &status, 0);
    } while (r < 0 && errno == EINTR);
  }
  return kErrDeviceTimeout;
}

// Opens a port's device for output. A default device must exist and be a
// device (an absent printer is a timeout, never a new file); a path the
// user mapped the port to may be a plain file, created and appended to.
// The open never waits for a modem line or takes the device as the
// program's terminal; a write waits a few seconds at most (WriteAll).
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

// Opens a file whose name the program made up itself (the report file, the
// default export file, the first-run files): never through a link planted
// at that name (ELOOP), and a new file only where no name exists (O_EXCL).
int OpenOwnName(FileSystem& fs, const std::string& path, int flags, mode_t mode) {
  const int plain = (flags & ~O_CREAT) | O_NOFOLLOW;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = fs.Open(path, plain, mode);
    if (fd >= 0 || errno != ENOENT || !(flags & O_CREAT)) return fd;
    fd = fs.Open(path, plain | O_CREAT | O_EXCL, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The error of a failed open; a link at a name of the program's own is
// refused as an access error.
int OpenError(FileSystem& fs, int err, const std::string& path, bool ownName) {
  return ownName && err == ELOOP ? kErrPathFileAccess : ErrorFromErrno(err, path, fs);
}

// Opens a host path (or "|command") for sequential output into a table entry.
int OpenSequential(FileTable& ft, int no, const std::string& name, FileMode mode, bool ownName) {
  if (ft.open.count(no)) return kErrFileAlreadyOpen;
  int resolveError = 0;
  bool userSet = false;
  std::string path = ResolveName(ft, name, &resolveError, &userSet);
  if (resolveError) return resolveError;
  bool lpt = false;
  bool device = DeviceNumber(name, &lpt) != 0;
  if (path.empty()) return kErrBadFileName;
  FileSystem& fs = *ft.fs;
  if (int inj = TakeInjected(ft, no)) return device ? kErrDeviceTimeout : ErrorFromErrno(inj, path, fs);

  OpenFile f;
  f.mode = mode;
  f.device = device;
  f.path = path;
  if (device && path[0] == '|') {
    // Only a port's mapping may name a command; a typed file name never runs.
    if (int err = StartCommand(path.substr(1), f)) return err;
  } else if (device) {
    if (int err = OpenDevice(fs, path, userSet, f)) return err;
  } else {
    // Opened without waiting: a FIFO that nobody reads fails here instead of
    // holding the program. A regular file is then written as usual; a FIFO
    // or device stays non-blocking, its writes timed like a printer's.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                (mode == FileMode::Append ? O_APPEND : O_TRUNC);
    f.fd = ownName ? OpenOwnName(fs, path, flags, 0666) : fs.Open(path, flags, 0666);
    if (f.fd < 0) return OpenError(fs, errno, path, ownName);
    struct stat sb;
    f.timed = fs.FStat(f.fd, &sb) != 0 || !S_ISREG(sb.st_mode);
    int fl = fs.Fcntl(f.fd, F_GETFL, 0);
    if (fl >= 0 && !f.timed) fs.Fcntl(f.fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  ft.open[no] = f;
  return 0;
}

// DOS wildcard match of one name: "*" any run, "?" any one character.
bool WildMatch(const char* pat, const char* s) {
  if (*pat == '\0') return *s == '\0';
  if (*pat == '*') {
    for (const char* t = s;; ++t) {
      if (WildMatch(pat + 1, t)) return true;
      if (*t == '\0') return false;
    }
  }
  if (*s == '\0') return false;
  if (*pat != '?' && *pat != *s) return false;
  return WildMatch(pat + 1, s + 1);
}

bool DosMatch(const std::string& pat, const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Hidden files only match a pattern that names their leading dot.
  if (name[0] == '.' && pat[0] != '.') return false;
  if (WildMatch(pat.c_str(), name.c_str())) return true;
  // "name.*" also matches "name" with no extension, as on DOS.
  if (pat.size() >= 2 && pat.compare(pat.size() - 2, 2, ".*") == 0)
    return WildMatch(pat.substr(0, pat.size() - 2).c_str(), name.c_str());
  return false;
}

}  // namespace

int ErrorFromErrno(int err, const std::string& path, FileSystem& fs) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return IsDirectory(fs, ParentDir(path)) ? kErrFileNotFound : kErrPathNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case EACCES: case EPERM: case EROFS: return kErrPermissionDenied;
    case ENOSPC: case EDQUOT: case EFBIG: return kErrDiskFull;
    case EMFILE: case ENFILE: return kErrTooManyFiles;
    case ENAMETOOLONG: case EINVAL: case EILSEQ: case ELOOP: return kErrBadFileName;
    case EIO: return kErrDeviceIo;
    case ENXIO: case ENODEV: case EPIPE: return kErrDeviceTimeout;
    case EBADF: return kErrBadFileNameOrNumber;
    default: return kErrPathFileAccess;  // EISDIR, EBUSY, EEXIST and the rest
  }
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

int FileOpenRandom(FileTable& ft, int no, const std::string& name, bool readOnly, int recLen,
                   mode_t createMode, bool ownName) {
  if (ft.open.count(no)) return kErrFileAlreadyOpen;
  if (recLen < 1) return kErrBadRecordNumber;
  int resolveError = 0;
  std::string path = ResolveName(ft, name, &resolveError);
  if (resolveError) return resolveError;
  if (path.empty()) return kErrBadFileName;
  bool lpt = false;
  if (DeviceNumber(name, &lpt) || path[0] == '|') return kErrBadFileName;
  FileSystem& fs = *ft.fs;
  if (int inj = TakeInjected(ft, no)) return ErrorFromErrno(inj, path, fs);
  // Anything but a regular file is refused before it is opened (opening a
  // device may already act on it); the check after opening closes the gap.
  struct stat sb;
  if (fs.Stat(path, &sb, !ownName) == 0 && !S_ISREG(sb.st_mode)) return kErrPathFileAccess;
  int flags = (readOnly ? O_RDONLY : O_RDWR | O_CREAT) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = ownName ? OpenOwnName(fs, path, flags, createMode) : fs.Open(path, flags, createMode);
  if (fd < 0) return OpenError(fs, errno, path, ownName);
  if (fs.FStat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    fs.Close(fd);
    return kErrPathFileAccess;
  }
  int fl = fs.Fcntl(fd, F_GETFL, 0);
  if (fl >= 0) fs.Fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  EnterRandom(ft, no, fd, readOnly, recLen, path);
  return 0;
}

int FileCreateUnique(FileTable& ft, int no, const std::string& prefix, int recLen, std::string* made) {
  if (made) made->clear();
  if (ft.open.count(no)) return kErrFileAlreadyOpen;
  if (recLen < 1) return kErrBadRecordNumber;
  if (prefix.empty()) return kErrBadFileName;
  FileSystem& fs = *ft.fs;
  if (int inj = TakeInjected(ft, no)) return ErrorFromErrno(inj, prefix, fs);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix + (ft.nameSuffix ? ft.nameSuffix() : RandomSuffix());
    int fd = fs.Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return ErrorFromErrno(errno, path, fs);
    }
    EnterRandom(ft, no, fd, false, recLen, path);
    if (made) *made = path;
    return 0;
  }
  return kErrPathFileAccess;
}

int FileSetMode(FileTable& ft, int no, mode_t mode) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  FileSystem& fs = *ft.fs;
  if (int inj = TakeInjected(ft, no, FileFault::SetMode)) return ErrorFromErrno(inj, it->second.path, fs);
  if (fs.FChmod(it->second.fd, mode) != 0) return ErrorFromErrno(errno, it->second.path, fs);
  return 0;
}

int FileSync(FileTable& ft, int no) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  OpenFile& f = it->second;
  if (f.device || f.command) return 0;  // a printer or a serial line holds nothing to sync
  FileSystem& fs = *ft.fs;
  if (int inj = TakeInjected(ft, no, FileFault::Sync)) return ErrorFromErrno(inj, f.path, fs);
  if (!ft.durable) return 0;
  struct stat sb;
  const bool regular = fs.FStat(f.fd, &sb) == 0 && S_ISREG(sb.st_mode);
  while (fs.FSync(f.fd) != 0) {
    if (errno == EINTR) continue;
    if (!regular && (errno == EINVAL || errno == ENOTSUP)) return 0;  // /dev/null and the like
    return ErrorFromErrno(errno, f.path, fs);
  }
  // A report or export file may have been created by its open: it is only
  // found again once its directory entry is on the disk too. A directory
  // that refuses the sync leaves the file's own sync standing.
  if (regular && f.mode != FileMode::Random) SyncDirectory(fs, ParentDir(f.path));
  return 0;
}

// Reads up to out.size() bytes of a random file from record first on; *got
// is how many arrived before the end of the file.
static int ReadRecordsAt(FileTable& ft, int no, OpenFile& f, long first, std::string& out, size_t* got) {
  *got = 0;
  FileSystem& fs = *ft.fs;
  if (int inj = TakeInjected(ft, no, FileFault::Read)) return ErrorFromErrno(inj, f.path, fs);
  off_t at = static_cast<off_t>(f.skip) + static_cast<off_t>(first - 1) * f.recLen;
  while (*got < out.size()) {
    ssize_t r = fs.PRead(f.fd, out.data() + *got, out.size() - *got, at + static_cast<off_t>(*got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno, f.path, fs);
    }
    if (r == 0) break;
    *got += static_cast<size_t>(r);
  }
  return 0;
}

int FileReadRecord(FileTable& ft, int no, long rec, std::string& out) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  OpenFile& f = it->second;
  if (f.mode != FileMode::Random) return kErrBadFileMode;
  if (rec < 1) return kErrBadRecordNumber;
  out.assign(static_cast<size_t>(f.recLen), '\0');
  size_t got = 0;
  if (int err = ReadRecordsAt(ft, no, f, rec, out, &got)) return err;
  f.lastRecord = rec;
  // A partial last record reads with NULs after its end; none at all is missing.
  return got == 0 ? kErrPastEnd : 0;
}

int FileReadSpan(FileTable& ft, int no, long first, long count, std::string& out) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  OpenFile& f = it->second;
  if (f.mode != FileMode::Random) return kErrBadFileMode;
  if (first < 1 || count < 1) return kErrBadRecordNumber;
  out.assign(static_cast<size_t>(count) * static_cast<size_t>(f.recLen), '\0');
  size_t got = 0;
  if (int err = ReadRecordsAt(ft, no, f, first, out, &got)) return err;
  out.resize(got - got % static_cast<size_t>(f.recLen));
  if (out.empty()) return kErrPastEnd;
  f.lastRecord = first + static_cast<long>(out.size() / static_cast<size_t>(f.recLen)) - 1;
  return 0;
}

// Writes data at record first of a random file.
static int WriteRecordsAt(FileTable& ft, int no, OpenFile& f, long first, const std::string& data) {
  if (f.readOnly) return kErrPermissionDenied;
  FileSystem& fs = *ft.fs;
  if (int inj = TakeInjected(ft, no)) return ErrorFromErrno(inj, f.path, fs);
  off_t at = static_cast<off_t>(f.skip) + static_cast<off_t>(first - 1) * f.recLen;
  size_t put = 0;
  while (put < data.size()) {
    ssize_t w = fs.PWrite(f.fd, data.data() + put, data.size() - put, at + static_cast<off_t>(put));
    if (w < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno, f.path, fs);
    }
    if (w == 0) return kErrDiskFull;
    put += static_cast<size_t>(w);
  }
  return 0;
}

int FileWriteRecord(FileTable& ft, int no, long rec, const std::string& text) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  OpenFile& f = it->second;
  if (f.mode != FileMode::Random) return kErrBadFileMode;
  if (rec < 1) return kErrBadRecordNumber;
  std::string buf = text.substr(0, static_cast<size_t>(f.recLen));
  buf.resize(static_cast<size_t>(f.recLen), ' ');
  if (int err = WriteRecordsAt(ft, no, f, rec, buf)) return err;
  f.lastRecord = rec;
  return 0;
}

int FileWriteSpan(FileTable& ft, int no, long first, const std::string& data) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  OpenFile& f = it->second;
  if (f.mode != FileMode::Random) return kErrBadFileMode;
  if (first < 1 || data.size() % static_cast<size_t>(f.recLen) != 0) return kErrBadRecordNumber;
  if (data.empty()) return 0;
  if (int err = WriteRecordsAt(ft, no, f, first, data)) return err;
  f.lastRecord = first + static_cast<long>(data.size() / static_cast<size_t>(f.recLen)) - 1;
  return 0;
}

long FileLength(const FileTable& ft, int no) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return -1;
  if (it->second.command) return 0;
  struct stat sb;
  if (ft.fs->FStat(it->second.fd, &sb) != 0) return -1;
  if (!S_ISREG(sb.st_mode)) return 0;
  long long size = static_cast<long long>(sb.st_size) - it->second.skip;
  return size > 0 ? static_cast<long>(size) : 0;
}

int FileSkipBytes(FileTable& ft, int no, long long bytes) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  if (it->second.mode != FileMode::Random || bytes < 0) return kErrBadFileMode;
  it->second.skip = bytes;
  return 0;
}

int FileOpenOutput(FileTable& ft, int no, const std::string& name, bool ownName) {
  return OpenSequential(ft, no, name, FileMode::Output, ownName);
}

int FileOpenAppend(FileTable& ft, int no, const std::string& name, bool ownName) {
  return OpenSequential(ft, no, name, FileMode::Append, ownName);
}

bool FileTakesUtf8(const FileTable& ft, int no) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return false;
  if (it->second.command) return true;
  struct stat sb;
  return ft.fs->FStat(it->second.fd, &sb) == 0 && !S_ISCHR(sb.st_mode);
}

int FilePrintLine(FileTable& ft, int no, const std::string& text, bool lineEnd) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  OpenFile& f = it->second;
  if (f.mode == FileMode::Random) return kErrBadFileMode;
  bool device = f.device || f.command;
  bool timed = device || f.timed;
  // A printer command's pipe is the process's own, not the file system's.
  FileSystem& fs = f.command ? PosixFiles() : *ft.fs;
  if (int inj = TakeInjected(ft, no)) return device ? kErrDeviceTimeout : ErrorFromErrno(inj, f.path, fs);
  std::string line = lineEnd ? text + "\r\n" : text;
  // A file that fills up in the middle of a line is cut back to where the
  // line began: a later append must not continue a broken line.
  struct stat sb;
  off_t before = !timed && fs.FStat(f.fd, &sb) == 0 && S_ISREG(sb.st_mode) ? sb.st_size : -1;
  int err = WriteAll(fs, f.fd, line.data(), line.size(), timed, ft.deviceWriteTimeoutMs);
  if (err) {
    if (err == ETIMEDOUT) f.stalled = true;
    // When the cut fails too, the write's own error is still the one reported.
    if (before >= 0 && fs.FTruncate(f.fd, before) == 0) fs.Seek(f.fd, before, SEEK_SET);
    // A port mapped to a file on a full disk (or past the file-size limit)
    // is a full disk, not a printer fault.
    const int mapped = ErrorFromErrno(err, f.path, fs);
    if (err == ETIMEDOUT || (device && mapped != kErrDiskFull)) return kErrDeviceTimeout;
    return mapped;
  }
  ++f.lastRecord;
  return 0;
}

int FileClose(FileTable& ft, int no) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return 0;
  OpenFile f = it->second;
  ft.open.erase(it);
  if (f.command) {
    ft.terminalTouched = true;  // whatever it did, it has done it now
    return EndCommand(f, ft.deviceWriteTimeoutMs);
  }
  if (ft.fs->Close(f.fd) != 0 && errno != EINTR)
    return f.device ? kErrDeviceTimeout : ErrorFromErrno(errno, f.path, *ft.fs);
  return 0;
}

void FileCloseAll(FileTable& ft) {
  std::vector<int> numbers;
  for (const auto& kv : ft.open) numbers.push_back(kv.first);
  for (int no : numbers) FileClose(ft, no);
}

FileTable::~FileTable() { FileCloseAll(*this); }

bool FileIsOpen(const FileTable& ft, int no) { return ft.open.count(no) != 0; }

int FileKill(FileTable& ft, const std::string& pattern) {
  int resolveError = 0;
  std::string path = ResolveName(ft, pattern, &resolveError);
  if (resolveError) return resolveError;
  if (path.empty() || path.back() == '/') return kErrBadFileName;
  size_t slash = path.find_last_of('/');
  std::string dir = ParentDir(path);
  std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  FileSystem& fs = *ft.fs;
  if (leaf.find_first_of("*?") == std::string::npos) {
    if (IsDirectory(fs, path)) return kErrPathFileAccess;
    if (fs.Unlink(path) != 0) return ErrorFromErrno(errno, path, fs);
    return 0;
  }
  std::vector<std::string> names;
  if (fs.ListDir(dir, names) != 0)
    return errno == ENOENT || errno == ENOTDIR ? kErrPathNotFound : ErrorFromErrno(errno, path, fs);
  std::vector<std::string> victims;
  for (const std::string& name : names)
    if (DosMatch(leaf, name)) victims.push_back(dir == "/" ? "/" + name : dir + "/" + name);
  int err = 0;
  int removed = 0;
  for (const std::string& v : victims) {
    if (IsDirectory(fs, v)) continue;  // a directory is never deleted by name
    if (fs.Unlink(v) == 0) {
      ++removed;
    } else if (!err) {
      err = ErrorFromErrno(errno, v, fs);
    }
  }
  if (err) return err;
  return removed ? 0 : kErrFileNotFound;
}

}  // namespace ks
