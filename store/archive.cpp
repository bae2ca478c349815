// The archive beside the data file (base + ".arc"): every record that leaves
// the ring without a delete command (expired at start, the oldest slot taken
// by a new record, dropped by a smaller record count) is appended there, as
// the 80-byte record the data file held, before the data file that no longer
// holds it is stored. The interactive program only ever appends to it.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/calendar.h"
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
  int err = 0;
  if (st.sw.quiet && !name.empty() && name == st.archiveChecked) {
    err = st.archiveCheckedError;
  } else {
    err = ArchiveWritable(*sc.files.fs, name);
    if (st.sw.quiet) {
      st.archiveChecked = name;
      st.archiveCheckedError = err;
    }
  }
  if (err) {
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

namespace {

// The record's date (a DayNumber) when the record is plausible, else 0:
// the test of PlausibleRecord on the default layout's bytes in place (date
// at 55, start at 57, stop at 59), with no string made, as a read of a
// large archive makes it on every record.
int PlausibleDate(const unsigned char* rec) {
  // Each pair base-255 digits, as TimesPossible reads them.
  if (rec[54] == 255 || rec[55] == 255 || rec[56] == 255 || rec[57] == 255 || rec[58] == 255 || rec[59] == 255)
    return 0;
  const int date = rec[54] * 255 + rec[55], start = rec[56] * 255 + rec[57], stop = rec[58] * 255 + rec[59];
  if (start < 1 || start > kTicksPerDay || stop > kTicksPerDay) return 0;
  // 1980 to 2050; a month field past December cannot be written (383 / 32
  // is 11), so only the day is left to check.
  constexpr int kPastLastYear = (2050 - 1980 + 1) * 384;
  const int day = date % 32;
  if (date <= 0 || date >= kPastLastYear || day < 1) return 0;
  if (day > 28 && day > MonthLength(date / 384 + 1980, date % 384 / 32 + 1)) return 0;
  return date;
}

// The bytes of one read of the archive: 800 whole records (64,000 bytes).
// A block this size stays in the processor's cache and takes few new pages
// of memory to fill; larger blocks (up to 512 KB) made a run over 50,000
// records slower, not faster, by the pages they fault in.
constexpr size_t kArchiveBlock = static_cast<size_t>(kFileRecLen) * 800;

}  // namespace

bool PlausibleRecord(const std::string& rec) {
  if (rec.size() < static_cast<size_t>(kRecordLen)) return false;
  // The default layout's places: the archive holds records as the data
  // file did, whatever its key widths.
  return PlausibleDate(reinterpret_cast<const unsigned char*>(rec.data())) > 0;
}

int ReadArchive(FileSystem& fs, const std::string& name, std::vector<std::string>& records, const ArchiveDays& days,
                ArchiveCount* count) {
  ArchiveCount seen;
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
  // The records may stand in any order (an imported record leaves the ring
  // when its turn comes, whatever its date): every one is looked at, a
  // block at a time, and only those of the days asked for become strings.
  // Memory holds the records kept, never the file. A torn tail holds no
  // complete record.
  const int first = days.first > 0 ? days.first : 1, last = days.last > 0 ? days.last : INT_MAX;
  const std::unique_ptr<char[]> buffer(new char[kArchiveBlock]);
  char* const block = buffer.get();
  size_t held = 0;
  off_t at = 0;
  int err = 0;
  while (!seen.more) {
    ssize_t r = fs.PRead(fd, block + held, kArchiveBlock - held, at);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      err = ErrorFromErrno(errno, name, fs);
      break;
    }
    if (r == 0) break;
    at += r;
    held += static_cast<size_t>(r);
    const size_t whole = held - held % kFileRecLen;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(block);
    for (size_t k = 0; k < whole; k += kFileRecLen) {
      const int date = PlausibleDate(bytes + k);
      if (date == 0) {
        ++seen.damaged;
        continue;
      }
      if (date < first || date > last) continue;
      if (records.size() >= days.most) {
        seen.more = true;
        break;
      }
      records.emplace_back(block + k, static_cast<size_t>(kRecordLen));
    }
    // The start of a record cut by the read's end goes first in the block.
    std::memmove(block, block + whole, held - whole);
    held -= whole;
  }
  fs.Close(fd);
  if (count) *count = seen;
  return err;
}

}  // namespace ks
