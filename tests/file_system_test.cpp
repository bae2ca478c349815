// The file table's file system is the only way to the data file: a run of
// the data lock, the load, two stores, the archive and the start-up delete
// on a file system whose names and descriptors the machine does not know
// works end to end, so nothing on that path calls the system itself.
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <fstream>

#include "platform/data_lock.h"
#include "platform/file_system.h"
#include "store/store.h"
#include "support/fixture.h"

namespace {

// Names under kRoot stand for the files of a real directory; descriptors
// are the real ones moved up by kFdShift. A raw system call on either
// fails (ENOENT, EBADF); every name the file system is asked about that is
// not under kRoot is counted as a stray.
constexpr const char* kRoot = "/kestrune-remapped";
constexpr int kFdShift = 40000;

struct RemappedFiles : ks::FileSystem {
  std::string real;  // the directory behind kRoot
  int calls = 0;
  std::vector<std::string> strays;
  ks::FileSystem& os = ks::PosixFiles();

  std::string In(const std::string& path) {
    ++calls;
    const std::string root = kRoot;
    if (path.compare(0, root.size(), root) == 0) return real + path.substr(root.size());
    strays.push_back(path);
    return path;
  }
  std::string Out(const std::string& path) const {
    return path.compare(0, real.size(), real) == 0 ? kRoot + path.substr(real.size()) : path;
  }
  int Fd(int fd) {
    ++calls;
    return fd >= kFdShift ? fd - kFdShift : -1;
  }
  static int Up(int fd) { return fd < 0 ? fd : fd + kFdShift; }

  int Open(const std::string& p, int flags, mode_t mode) override { return Up(os.Open(In(p), flags, mode)); }
  int Close(int fd) override { return os.Close(Fd(fd)); }
  ssize_t Write(int fd, const void* d, size_t n) override { return os.Write(Fd(fd), d, n); }
  ssize_t PRead(int fd, void* b, size_t n, off_t at) override { return os.PRead(Fd(fd), b, n, at); }
  ssize_t PWrite(int fd, const void* d, size_t n, off_t at) override { return os.PWrite(Fd(fd), d, n, at); }
  off_t Seek(int fd, off_t at, int whence) override { return os.Seek(Fd(fd), at, whence); }
  int FStat(int fd, struct stat* sb) override { return os.FStat(Fd(fd), sb); }
  int FSync(int fd) override { return os.FSync(Fd(fd)); }
  int FTruncate(int fd, off_t n) override { return os.FTruncate(Fd(fd), n); }
  int FChmod(int fd, mode_t mode) override { return os.FChmod(Fd(fd), mode); }
  int Fcntl(int fd, int cmd, int arg) override {
    int r = os.Fcntl(Fd(fd), cmd, arg);
    return cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC ? Up(r) : r;
  }
  int Flock(int fd, int op) override { return os.Flock(Fd(fd), op); }
  int Stat(const std::string& p, struct stat* sb, bool follow) override { return os.Stat(In(p), sb, follow); }
  int Access(const std::string& p, int mode) override { return os.Access(In(p), mode); }
  std::string RealPath(const std::string& p) override {
    std::string r = os.RealPath(In(p));
    return r.empty() ? r : Out(r);
  }
  int Rename(const std::string& a, const std::string& b) override { return os.Rename(In(a), In(b)); }
  int Unlink(const std::string& p) override { return os.Unlink(In(p)); }
  int ListDir(const std::string& d, std::vector<std::string>& names) override { return os.ListDir(In(d), names); }
};

TEST(FileSystemSeam, LockLoadStoreArchiveAndDeleteGoOnlyThroughTheTable) {
  RemappedFiles fs;  // outlives the world, whose files close through it
  kstest::World w;
  fs.real = ks::PosixFiles().RealPath(w.dir.string());
  ASSERT_FALSE(fs.real.empty());
  w.pf.files.fs = &fs;
  const std::string base = std::string(kRoot) + "/kestrune";

  bool inUse = true;
  ASSERT_EQ(ks::AcquireDataLock(base + ".dat", w.st.dataLock, &inUse, fs), 0);
  EXPECT_FALSE(inUse);
  ASSERT_EQ(w.LoadAsAtStart(base), 0);

  kstest::PutRecord(w.st, 1, {.key1 = "first", .date = kstest::kToday, .start = kstest::T(8, 0)});
  ks::MarkChanged(w.st);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);  // a new file
  ks::ArchiveSlot(w.st, 1);
  kstest::PutRecord(w.st, 1, {.key1 = "second", .date = kstest::kToday, .start = kstest::T(9, 0)});
  ks::MarkChanged(w.st);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);  // over the old one, with the archive
  ASSERT_EQ(ks::LoadDataFile(w.st, w.pf), 0);
  ASSERT_EQ(ks::ReadSlots(w.st, w.pf), 0);
  EXPECT_EQ(ks::GetField(w.st, 1, ks::kFKey1).substr(0, 6), "second");
  ks::FileClose(w.pf.files, ks::kDataFileNo);

  std::vector<std::string> archived;
  ASSERT_EQ(ks::ReadArchive(fs, base + ".arc", archived), 0);
  ASSERT_EQ(archived.size(), 1u);
  EXPECT_EQ(archived[0].substr(0, 5), "first");

  std::ofstream(w.Path("kestrune.000")) << "x";
  EXPECT_EQ(ks::FileKill(w.pf.files, base + ".0*"), 0);
  EXPECT_FALSE(std::filesystem::exists(w.Path("kestrune.000")));
  w.st.dataLock.Release();

  EXPECT_EQ(kstest::FileBytes(w.Path("kestrune.dat")).size(),
            static_cast<size_t>(ks::kHeaderRecords + w.st.slotCount) * ks::kFileRecLen);
  EXPECT_GT(fs.calls, 0);
  EXPECT_TRUE(fs.strays.empty()) << fs.strays.front();
}

}  // namespace
