// The archive beside the data file (base + ".arc"): every record that leaves
// the ring without a delete command (expired at start, the oldest slot taken
// by a new record, dropped by a smaller record count) is appended there, as
// the 80-byte record the data file held, before the data file that no longer
// holds it is stored. The interactive program only ever appends to it.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "store/store.h"

namespace ks {

namespace {

// Blanks for the NULs among positions 1..49, as the store writes a record
// in use.
std::string FileRecordOf(std::string s) {
  size_t p = s.find('\0');
  while (p != std::string::npos && p < static_cast<size_t>(kLastTextPos - 1)) {
    s[p] = ' ';
    p = s.find('\0', p + 1);
  }
  std::string rec = (s + std::string(20, '\0')).substr(0, kFileRecLen);
  rec.resize(kFileRecLen, ' ');
  return rec;
}

int WriteWhole(FileSystem& fs, int fd, const std::string& data, const std::string& path) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t w = fs.Write(fd, data.data() + done, data.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? ErrorFromErrno(errno, path, fs) : kErrDiskFull;
    done += static_cast<size_t>(w);
  }
  return 0;
}

// Opens the archive for appending: made new (0600, never over a file that
// appeared meanwhile), else the existing regular file, never through a link.
int OpenArchive(FileSystem& fs, const std::string& name, int& fd, bool& made) {
  made = false;
  fd = fs.Open(name, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    made = true;
    return 0;
  }
  if (errno != EEXIST) return ErrorFromErrno(errno, name, fs);
  // A FIFO, a device or a directory there is no archive: never opened.
  struct stat named;
  if (fs.Stat(name, &named, false) == 0 && !S_ISREG(named.st_mode)) return kErrPathFileAccess;
  fd = fs.Open(name, O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) return errno == ELOOP ? kErrPathFileAccess : ErrorFromErrno(errno, name, fs);
  struct stat sb;
  if (fs.FStat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    fs.Close(fd);
    fd = -1;
    return kErrPathFileAccess;
  }
  return 0;
}

}  // namespace

int ArchiveWritable(FileSystem& fs, const std::string& name) {
  struct stat sb;
  if (fs.Stat(name, &sb, false) != 0) return 0;  // none yet: the append makes it
  if (!S_ISREG(sb.st_mode)) return kErrPathFileAccess;
  int fd = fs.Open(name, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) return errno == ELOOP ? kErrPathFileAccess : ErrorFromErrno(errno, name, fs);
  fs.Close(fd);
  return 0;
}

bool ArchiveBlocked(State& st, const StoreContext& sc) {
  const std::string name = ArchiveFileName(st);
  if (int err = ArchiveWritable(*sc.files.fs, name)) {
    st.archiveFailed = name;
    st.archiveError = err;
    return true;
  }
  return false;
}

std::string ArchiveFileName(const State& st) {
  std::string base = st.sb.h[2].empty() ? st.baseName : st.sb.h[2];
  return Trim(base + kArchiveExtension);
}

void ArchiveSlot(State& st, int slot) {
  if (slot < 1 || slot > st.slotCount || !SlotInUse(st, slot)) return;
  st.leaving.push_back(st.slot[static_cast<size_t>(slot)]);
}

int AppendToArchive(FileSystem& fs, const std::string& name, const std::vector<std::string>& records) {
  if (records.empty()) return 0;
  std::string data;
  data.reserve(records.size() * kFileRecLen);
  for (const std::string& r : records) data += FileRecordOf(r);
  int fd = -1;
  bool made = false;
  if (int err = OpenArchive(fs, name, fd, made)) return err;
  struct stat sb;
  off_t before = fs.FStat(fd, &sb) == 0 ? sb.st_size : -1;
  // A record left half-written by a run that died in the middle of an
  // append would shift every later one: the new records follow the last
  // whole one.
  if (before > 0 && before % kFileRecLen != 0) {
    before -= before % kFileRecLen;
    if (fs.FTruncate(fd, before) != 0) {
      int err = ErrorFromErrno(errno, name, fs);
      fs.Close(fd);
      return err;
    }
  }
  // The records the archive ends with already (a store that died between
  // its append and the data file's rename) are not written twice.
  const size_t count = records.size();
  for (size_t k = std::min<size_t>(count, static_cast<size_t>(before / kFileRecLen)); k > 0; --k) {
    std::string tail(k * kFileRecLen, '\0');
    ssize_t got = fs.PRead(fd, tail.data(), tail.size(), before - static_cast<off_t>(tail.size()));
    if (got == static_cast<ssize_t>(tail.size()) && tail.compare(0, tail.size(), data, 0, tail.size()) == 0) {
      data.erase(0, tail.size());
      break;
    }
  }
  int err = WriteWhole(fs, fd, data, name);
  if (!err && fs.FSync(fd) != 0) err = ErrorFromErrno(errno, name, fs);
  // A record cut short would shift every later one: the archive goes back
  // to the whole records it held.
  if (err && before >= 0 && fs.FTruncate(fd, before) == 0) fs.FSync(fd);
  if (fs.Close(fd) != 0 && !err) err = ErrorFromErrno(errno, name, fs);
  if (!err && made) SyncDirectory(fs, ParentDir(name));
  return err;
}

bool PlausibleRecord(const std::string& rec) {
  if (rec.size() < static_cast<size_t>(kRecordLen)) return false;
  // The default layout's places: the archive holds records as the data
  // file did, whatever its key widths.
  const std::string_view bytes(rec);
  RecordTimes t;
  return TimesPossible(bytes.substr(54, 2), bytes.substr(56, 2), bytes.substr(58, 2), t) && t.date > 0 &&
         t.start >= 1;
}

int ReadArchive(FileSystem& fs, const std::string& name, std::vector<std::string>& records,
                const std::function<bool(const std::string&)>& keep, int* damaged) {
  int fd = fs.Open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0);
  if (fd < 0) {
    if (errno == ENOENT) return 0;
    return errno == ELOOP ? kErrPathFileAccess : ErrorFromErrno(errno, name, fs);
  }
  struct stat sb;
  if (fs.FStat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    fs.Close(fd);
    return kErrPathFileAccess;
  }
  // Record by record, a block at a time: memory holds the records kept,
  // never the file. A torn tail holds no complete record.
  std::string block(static_cast<size_t>(kFileRecLen) * 512, '\0');
  size_t held = 0;
  off_t at = 0;
  int err = 0;
  for (;;) {
    ssize_t r = fs.PRead(fd, block.data() + held, block.size() - held, at);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      err = ErrorFromErrno(errno, name, fs);
      break;
    }
    if (r == 0) break;
    at += r;
    held += static_cast<size_t>(r);
    size_t whole = held - held % kFileRecLen;
    for (size_t k = 0; k < whole; k += kFileRecLen) {
      std::string rec = block.substr(k, kRecordLen);
      if (!PlausibleRecord(rec)) {
        if (damaged) ++*damaged;
        continue;
      }
      if (!keep || keep(rec)) records.push_back(std::move(rec));
    }
    block.erase(0, whole);
    held -= whole;
    block.resize(static_cast<size_t>(kFileRecLen) * 512, '\0');
  }
  fs.Close(fd);
  return err;
}

}  // namespace ks
