// The numbered-file table: random, output and append files opened by
// number, their records and lines, sync and close, and the errno mapping.
#include "platform/files.h"
#include "platform/devices.h"
#include "platform/printer_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

}  // namespace

int ErrorFromErrno(int err, const std::string& path, FileSystem& fs) {
  if (err != 0) fs.lastFailure = {err, path};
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
  // Only a regular file gets here, and a regular file's reads and writes
  // take no notice of O_NONBLOCK: the flag is left as it was opened.
  EnterRandom(ft, no, fd, readOnly, recLen, path);
  ft.open[no].openedSize = static_cast<long long>(sb.st_size);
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
  // What the descriptor is only matters when the sync fails, or for the
  // directory of a file written in sequence.
  auto regular = [&] {
    struct stat sb;
    return fs.FStat(f.fd, &sb) == 0 && S_ISREG(sb.st_mode);
  };
  while (fs.FSync(f.fd) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    if ((err == EINVAL || err == ENOTSUP) && !regular()) return 0;  // /dev/null and the like
    return ErrorFromErrno(err, f.path, fs);
  }
  // A report or export file may have been created by its open: it is only
  // found again once its directory entry is on the disk too. A directory
  // that refuses the sync leaves the file's own sync standing.
  if (f.mode != FileMode::Random && regular()) SyncDirectory(fs, ParentDir(f.path));
  return 0;
}

// The most a file that keeps its reads holds of them: a help message's
// records and more, never a whole manual.
constexpr size_t kKeptReadBytes = 16 * 80;

// Reads up to out.size() bytes of a random file from record first on; *got
// is how many arrived before the end of the file.
static int ReadRecordsAt(FileTable& ft, int no, OpenFile& f, long first, std::string& out, size_t* got) {
  *got = 0;
  FileSystem& fs = *ft.fs;
  if (int inj = TakeInjected(ft, no, FileFault::Read)) return ErrorFromErrno(inj, f.path, fs);
  const size_t from = static_cast<size_t>(first - 1) * static_cast<size_t>(f.recLen);
  if (f.aheadWhole || from + out.size() <= f.ahead.size()) {
    if (from < f.ahead.size()) {
      *got = std::min(out.size(), f.ahead.size() - from);
      std::memcpy(out.data(), f.ahead.data() + from, *got);
    }
    return 0;
  }
  off_t at = static_cast<off_t>(f.skip) + static_cast<off_t>(first - 1) * f.recLen;
  const long long keptEnd = f.keptAt + static_cast<long long>(f.kept.size());
  if (f.keepReads && at >= f.keptAt && at + static_cast<long long>(out.size()) <= keptEnd) {
    std::memcpy(out.data(), f.kept.data() + (at - f.keptAt), out.size());
    *got = out.size();
    return 0;
  }
  while (*got < out.size()) {
    ssize_t r = fs.PRead(f.fd, out.data() + *got, out.size() - *got, at + static_cast<off_t>(*got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno, f.path, fs);
    }
    if (r == 0) break;
    *got += static_cast<size_t>(r);
  }
  // Only whole reads are kept; reads one after the other join one run.
  if (f.keepReads && *got == out.size()) {
    if (at == keptEnd && f.kept.size() + out.size() <= kKeptReadBytes) {
      f.kept += out;
    } else if (out.size() <= kKeptReadBytes) {
      f.kept = out;
      f.keptAt = at;
    }
  }
  return 0;
}

int FileKeepReads(FileTable& ft, int no) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  if (it->second.mode != FileMode::Random) return kErrBadFileMode;
  it->second.keepReads = true;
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

int FileViewSpan(FileTable& ft, int no, long first, long count, std::string& spare, std::string_view& out) {
  out = {};
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  OpenFile& f = it->second;
  if (f.mode != FileMode::Random) return kErrBadFileMode;
  if (first < 1 || count < 1) return kErrBadRecordNumber;
  const size_t recLen = static_cast<size_t>(f.recLen);
  const size_t from = static_cast<size_t>(first - 1) * recLen, want = static_cast<size_t>(count) * recLen;
  if (!f.aheadWhole && from + want > f.ahead.size()) {
    int err = FileReadSpan(ft, no, first, count, spare);
    if (!err) out = spare;
    return err;
  }
  // The same one read that can be made to fail as when it is copied.
  if (int inj = TakeInjected(ft, no, FileFault::Read)) return ErrorFromErrno(inj, f.path, *ft.fs);
  size_t got = from < f.ahead.size() ? std::min(want, f.ahead.size() - from) : 0;
  got -= got % recLen;
  if (got == 0) return kErrPastEnd;
  out = std::string_view(f.ahead).substr(from, got);
  f.lastRecord = first + static_cast<long>(got / recLen) - 1;
  return 0;
}

int FileReadAhead(FileTable& ft, int no, size_t maxBytes) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  OpenFile& f = it->second;
  if (f.mode != FileMode::Random) return kErrBadFileMode;
  FileForgetAhead(ft, no);
  // As much as the file holds, so that one read brings it (no second read
  // to find the end).
  const long length = FileLength(ft, no);
  const size_t want = length >= 0 ? std::min(maxBytes, static_cast<size_t>(length)) : maxBytes;
  std::string bytes(want, '\0');
  size_t got = 0;
  if (want > 0) {
    if (int err = ReadRecordsAt(ft, no, f, 1, bytes, &got)) return err;
  }
  bytes.resize(got);
  f.ahead = std::move(bytes);
  f.aheadWhole = got < maxBytes;
  return 0;
}

void FileForgetAhead(FileTable& ft, int no) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return;
  std::string().swap(it->second.ahead);
  it->second.aheadWhole = false;
}

std::string FileTakeAhead(FileTable& ft, int no) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return std::string();
  std::string bytes = std::move(it->second.ahead);
  FileForgetAhead(ft, no);
  return bytes;
}

// Writes data at record first of a random file.
static int WriteRecordsAt(FileTable& ft, int no, OpenFile& f, long first, const std::string& data) {
  if (f.readOnly) return kErrPermissionDenied;
  std::string().swap(f.kept);
  std::string().swap(f.ahead);
  f.aheadWhole = false;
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
  const OpenFile& f = it->second;
  if (f.command) return 0;
  // While the reads are served from the bytes read ahead up to the end,
  // those bytes are the file; a file whose bytes cannot change keeps the
  // size its open found.
  if (f.aheadWhole) return static_cast<long>(f.ahead.size());
  long long size = 0;
  if (f.keepReads && f.openedSize >= 0) {
    size = f.openedSize;
  } else {
    struct stat sb;
    if (ft.fs->FStat(f.fd, &sb) != 0) return -1;
    if (!S_ISREG(sb.st_mode)) return 0;
    size = static_cast<long long>(sb.st_size);
  }
  size -= f.skip;
  return size > 0 ? static_cast<long>(size) : 0;
}

int FileSkipBytes(FileTable& ft, int no, long long bytes) {
  auto it = ft.open.find(no);
  if (it == ft.open.end()) return kErrBadFileNameOrNumber;
  if (it->second.mode != FileMode::Random || bytes < 0) return kErrBadFileMode;
  FileForgetAhead(ft, no);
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
  OpenFile f = std::move(it->second);  // not a copy of what it read ahead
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

}  // namespace ks
