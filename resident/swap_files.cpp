// The swap file pair: names, set-up with reserved space, alternating writes.
#include "resident/swap_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace ks {

namespace {

// Keeps a swap image on disk in two files written in turn, so the last good image survives a write
// that fails part-way. SetupSwapFiles names and creates the pair and must succeed before the first
// WriteSwapImage, which opens the files without creating them. Each write goes to the file that
// current does not name, and current moves only once the flush and close have succeeded;
// ReadSwapImage follows current and checks the header. That index lives only in the SwapPair, so a
// new set-up or a release forgets the stored image.
constexpr char kMagic[4] = {'K', 'S', 'W', '1'};
constexpr size_t kHeader = 8;  // magic, then the image length (4 bytes, low first)

int OpenFresh(const std::string& name) {
  unlink(name.c_str());  // a leftover (or a link planted there) goes, not its target
  // O_EXCL makes the open fail if something takes the name again between the unlink and here.
  return open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int Reserve(int fd, size_t bytes) {
  // posix_fallocate returns the error number and leaves errno alone, so r is what gets tested.
  int r = posix_fallocate(fd, 0, static_cast<off_t>(bytes));
  if (r == ENOSPC || r == EDQUOT || r == EFBIG) return kSwapNoSpace;  // EFBIG: past ulimit -f
  // Where the file system cannot preallocate, the file only gets its length; no blocks are
  // promised, so a later write can still run out of space.
  if (r == EOPNOTSUPP || r == EINVAL) return ftruncate(fd, static_cast<off_t>(bytes)) == 0 ? 0 : errno;
  return r;
}

ssize_t PlainWrite(int fd, const void* data, size_t n, off_t at) { return pwrite(fd, data, n, at); }

}  // namespace

bool SwapNames(const std::string& base, const std::string& cwd, std::string out[2]) {
  out[0].clear();
  out[1].clear();
  std::string b = base;
  while (!b.empty() && b.back() == '\0') b.pop_back();
  if (b.empty() || b.size() > 65) return false;
  size_t slash = b.rfind('/');
  size_t dot = b.find('.', slash == std::string::npos ? 0 : slash + 1);
  // A dot that opens the last component is not a cut: "/tmp/ks.swp" gives "/tmp/ks.000", but
  // "/tmp/.ks" gives "/tmp/.ks.000".
  if (dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1))
    b.resize(dot);
  if (b.find('/') == std::string::npos && !cwd.empty())
    b = cwd + (cwd.back() == '/' ? "" : "/") + b;
  out[0] = b + ".000";
  out[1] = b + ".001";
  return true;
}

int SetupSwapFiles(SwapPair& sp, const std::string& base) {
  char cwd[4096];
  std::string dir = getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
  if (!SwapNames(base, dir, sp.name)) return kSwapBaseTooLong;
  sp.current = -1;
  for (int i = 0; i < 2; ++i) {
    int fd = OpenFresh(sp.name[i]);
    if (fd < 0) {
      // Saved first, because the unlink below may overwrite errno.
      int err = errno;
      if (i == 1) unlink(sp.name[0].c_str());
      return (err == ENOENT || err == ENOTDIR) ? kSwapNoDirectory : err;
    }
    int r = Reserve(fd, sp.reserve);
    close(fd);
    if (r != 0) {
      unlink(sp.name[0].c_str());
      if (i == 1) unlink(sp.name[1].c_str());
      return r;
    }
  }
  return 0;
}

int WriteSwapImage(SwapPair& sp, std::string_view image) {
  int target = sp.current == 0 ? 1 : 0;
  int fd = open(sp.name[target].c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  std::string block(kMagic, sizeof kMagic);
  auto len = static_cast<uint32_t>(image.size());
  // A length of 300 goes out as the bytes 2C 01 00 00. The file is not shortened, so a smaller
  // image leaves older bytes after it, and this length tells the reader where to stop.
  for (int i = 0; i < 4; ++i) block += static_cast<char>((len >> (8 * i)) & 0xff);
  block.append(image);
  auto write = sp.write ? sp.write : PlainWrite;
  size_t done = 0;
  int err = 0;
  while (done < block.size()) {
    ssize_t n = write(fd, block.data() + done, block.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!err && fdatasync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (!err) sp.current = target;
  return err;
}

int ReadSwapImage(const SwapPair& sp, std::string& image) {
  image.clear();
  if (sp.current < 0) return ENOENT;
  int fd = open(sp.name[sp.current].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  char head[kHeader];
  int err = 0;
  if (pread(fd, head, kHeader, 0) != static_cast<ssize_t>(kHeader) ||
      std::memcmp(head, kMagic, sizeof kMagic) != 0) {
    err = EIO;
  } else {
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= static_cast<uint32_t>(static_cast<unsigned char>(head[4 + i])) << (8 * i);
    image.resize(len);
    if (len && pread(fd, image.data(), len, kHeader) != static_cast<ssize_t>(len)) err = EIO;
  }
  close(fd);
  if (err) image.clear();
  return err;
}

void ReleaseSwapFiles(SwapPair& sp) {
  for (const std::string& n : sp.name)
    if (!n.empty()) unlink(n.c_str());
  sp.current = -1;
}

}  // namespace ks
