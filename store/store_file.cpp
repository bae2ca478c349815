// Storing the data file: the whole new file is written beside the old one
// under a name nobody else can have made, made durable and renamed over it,
// so the file on disk is always either the last stored state or the one
// before it. The data file itself is never written in place.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "store/store.h"

namespace ks {

namespace {

// The file the data file name stands for (a symbolic link is followed, so
// the link survives the store).
std::string TargetOf(FileSystem& fs, const std::string& name) {
  std::string real = fs.RealPath(name);
  return real.empty() ? name : real;
}

// The new file is named target + this + six random letters.
constexpr const char* kTempMark = ".tmp-";

// New files left by a store that was killed halfway. The lock keeps every
// other run of this data file from writing one, so while it is held they
// are cleared once, at the first call for that target (a clearing that
// failed is tried again at the next).
void RemoveLeftovers(FileTable& files, DataLock& lock, const std::string& target,
                     const std::string& from = std::string()) {
  if (lock.Cleared(target)) return;
  size_t slash = target.find_last_of('/');
  std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
  if (leaf.find_first_of("*?") != std::string::npos) return;
  int err = FileKill(files, target + kTempMark + "??????");
  if (err == 0 || err == kErrFileNotFound) lock.NoteCleared(target, from);
}

// Blanks for the NULs among positions 1..49 of a record in use.
void BlankTextNuls(std::string& s) {
  const size_t text = std::min(s.size(), static_cast<size_t>(kLastTextPos - 1));
  for (void* p = std::memchr(s.data(), '\0', text); p; p = std::memchr(p, '\0', text - (static_cast<char*>(p) - s.data()))) {
    *static_cast<char*>(p) = ' ';
  }
}

// Copies the bytes of `from` after offset `at` to the same offset of fd.
int CopyTail(FileSystem& fs, int fd, const std::string& from, off_t at, const std::string& path) {
  int in = fs.Open(from, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (in < 0) return errno == ENOENT ? 0 : ErrorFromErrno(errno, from, fs);
  struct stat sb;
  if (fs.FStat(in, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    fs.Close(in);
    return kErrPathFileAccess;
  }
  char buf[65536];
  int err = 0;
  while (true) {
    ssize_t r = fs.PRead(in, buf, sizeof buf, at);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      err = ErrorFromErrno(errno, from, fs);
      break;
    }
    if (r == 0) break;
    ssize_t done = 0;
    while (done < r) {
      ssize_t w = fs.PWrite(fd, buf + done, static_cast<size_t>(r - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        err = w < 0 ? ErrorFromErrno(errno, path, fs) : kErrDiskFull;
        break;
      }
      done += w;
    }
    if (err) break;
    at += r;
  }
  fs.Close(in);
  return err;
}

// Writes headers and slots first..slotCount to file 3 (already open), in one go.
int WriteRecords(State& st, const StoreContext& sc, int first) {
  const size_t records = static_cast<size_t>(kHeaderRecords + std::max(st.slotCount - first + 1, 0));
  // Every record is made in place in the image, filled with blanks first;
  // the image takes the memory of the last read or store.
  std::string image = std::move(st.storeImage);
  image.assign(records * kFileRecLen, ' ');
  char* out = image.data();
  for (int k = 1; k <= kHeaderRecords; ++k, out += kFileRecLen) {
    const std::string& h = st.sb.h[static_cast<size_t>(k)];
    std::memcpy(out, h.data(), std::min(h.size(), static_cast<size_t>(kFileRecLen)));
  }
  for (int i = first; i <= st.slotCount; ++i, out += kFileRecLen) {
    std::string& s = st.slot[static_cast<size_t>(i)];
    if (RecordInUse(s)) BlankTextNuls(s);
    // The slot and 20 NULs, as one 80-byte record (blank-padded, cut).
    const size_t kept = std::min(s.size(), static_cast<size_t>(kFileRecLen));
    std::memcpy(out, s.data(), kept);
    std::memset(out + kept, '\0', std::min<size_t>(20, static_cast<size_t>(kFileRecLen) - kept));
  }
  const int err = FileWriteSpan(sc.files, kDataFileNo, 1, image);
  st.storeImage = std::move(image);
  return err;
}

int FdOfDataFile(const FileTable& files) {
  auto it = files.open.find(kDataFileNo);
  return it == files.open.end() ? -1 : it->second.fd;
}

}  // namespace

// The records that were to leave for the archive back in the ring: those
// already out of it into its empty slots, and the slots a smaller count
// would drop kept with the count as it was. False when they do not fit.
static bool KeepInRing(State& st, const StoreContext& sc, int first) {
  std::vector<int> free;
  for (int i = first; i <= st.slotCount; ++i)
    if (!SlotInUse(st, i)) free.push_back(i);
  if (st.leaving.size() > free.size()) return false;
  for (size_t k = 0; k < st.leaving.size(); ++k) st.slot[static_cast<size_t>(free[k])] = st.leaving[k];
  if (first > 1) SetByte(st.sb, pos::kRecordCount5, static_cast<uint8_t>(st.slotCount / 5));
  if (!st.leaving.empty()) {
    SetRingOrder(st.sb);
    SortRing(st, sc);
  }
  return true;
}

int WriteDataFile(State& st, const StoreContext& sc, bool keepTail) {
  st.slotCount = std::clamp(st.slotCount, 0, kMaxSlots);
  int first = 1;
  int count = std::clamp(5 * GetByte(st.sb, pos::kRecordCount5), kMinSlots, kMaxSlots);
  if (count != st.slotCount) {
    SetByte(st.sb, pos::kChanged, val::kChangedStore);
    if (count < st.slotCount) first = st.slotCount - count + 1;
  }
  // The user asked for fewer slots: the file ends after them. Older slots
  // kept behind them would be read back as records by the next load, which
  // takes every complete slot of the file.
  if (count < st.slotCount) keepTail = false;
  if (GetByte(st.sb, pos::kChanged) == val::kChangedClean) {
    if (st.storeEvents.status) st.storeEvents.status(st, sc, kStoreNoChangeText);
    return 0;
  }
  if (st.storeEvents.status) st.storeEvents.status(st, sc, kStoreStartText);

  // What the new file no longer holds goes to the archive first: the
  // records that left the ring and the oldest slots a smaller count drops.
  std::vector<std::string> leaving = st.leaving;
  for (int i = 1; i < first; ++i)
    if (SlotInUse(st, i)) leaving.push_back(st.slot[static_cast<size_t>(i)]);
  FileSystem& fs = *sc.files.fs;
  if (int err = AppendToArchive(fs, ArchiveFileName(st), leaving)) {
    st.archiveFailed = ArchiveFileName(st);
    st.archiveError = err;
    // The records go back into the ring's empty slots and stay there;
    // only when they do not fit is the store refused (the old file stays).
    if (!KeepInRing(st, sc, first)) {
      st.archiveStoreFailed = true;
      return err;
    }
    leaving.clear();
    first = 1;
  }
  st.leaving.clear();
  for (int i = 1; i < first; ++i) st.slot[static_cast<size_t>(i)] = EmptyRecord();  // archived once
  FileClose(sc.files, kDataFileNo);

  int resolveError = 0;
  const std::string name = ResolveName(sc.files, DataFileName(st), &resolveError);
  if (resolveError) return resolveError;
  const std::string target = TargetOf(fs, name);
  const off_t written = static_cast<off_t>(kHeaderRecords + st.slotCount - first + 1) * kFileRecLen;
  struct stat old;
  bool hadOld = fs.Stat(target, &old, true) == 0;
  // Only a regular file is ever replaced: a device, a FIFO or a directory
  // named as the data file (or behind its link) stays untouched.
  if (hadOld && !S_ISREG(old.st_mode)) return kErrPathFileAccess;

  RemoveLeftovers(sc.files, st.dataLock, target);
  std::string temp;
  int err = FileCreateUnique(sc.files, kDataFileNo, target + kTempMark, kFileRecLen, &temp);
  if (err) return err;
  err = WriteRecords(st, sc, first);
  int fd = FdOfDataFile(sc.files);
  // Only an old file longer than what was written has a tail to keep.
  if (!err && keepTail && hadOld && old.st_size > written) err = CopyTail(fs, fd, target, written, temp);
  // The new file takes the old one's permissions; a new data file keeps
  // the 0600 it was made with.
  if (!err && hadOld) err = FileSetMode(sc.files, kDataFileNo, old.st_mode & 07777);
  if (!err) err = FileSync(sc.files, kDataFileNo);
  if (!err) err = st.dataLock.Follow(fd);
  int closeErr = FileClose(sc.files, kDataFileNo);
  if (!err) err = closeErr;
  if (!err && fs.Rename(temp, target) != 0) err = ErrorFromErrno(errno, target, fs);
  if (err) {
    FileClose(sc.files, kDataFileNo);
    fs.Unlink(temp);
    st.dataLock.Abandon();
    return err;
  }
  st.dataLock.Commit();
  if (sc.files.durable) SyncDirectory(fs, ParentDir(target));

  SetByte(st.sb, pos::kChanged, val::kChangedClean);
  if (st.storeEvents.statusMore) st.storeEvents.statusMore(st, sc, kStoreDoneText);
  return 0;
}

static int StoreAndReport(State& st, const StoreContext& sc, bool keepTail) {
  const StoreEvents& ev = st.storeEvents;
  if (ev.trace) ev.trace(st, sc, "str");
  int err = WriteDataFile(st, sc, keepTail);
  if (err && ev.storeFailed) ev.storeFailed(st, sc, err);
  if (ev.trace) ev.trace(st, sc, "SR");
  return err;
}

int StoreDataFile(State& st, const StoreContext& sc) { return StoreAndReport(st, sc, true); }

int StoreDataFileEmptied(State& st, const StoreContext& sc) {
  return StoreAndReport(st, sc, false);
}

void RemoveStoreLeftovers(State& st, const StoreContext& sc) {
  int error = 0;
  const std::string name = ResolveName(sc.files, DataFileName(st), &error);
  if (!error && !name.empty()) RemoveLeftovers(sc.files, st.dataLock, TargetOf(*sc.files.fs, name), name);
}

void RemoveTakenLeftovers(State& st, const StoreContext& sc, const std::string& name) {
  if (st.dataLock.TakenTarget().empty() || name.empty()) return RemoveStoreLeftovers(st, sc);
  RemoveLeftovers(sc.files, st.dataLock, st.dataLock.TakenTarget(), name);
}

}  // namespace ks
