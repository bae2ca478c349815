// A file system held in memory, for runs that must not reach the disk (a
// fuzz target stores thousands of data files a second): regular files and
// directories under their full names, descriptors of its own and the POSIX
// answers (errno) to what the file table asks. There are no links, owners,
// permissions to refuse or size limits.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

#include "platform/file_system.h"
#include "platform/files.h"

namespace kstest {

class MemoryFileSystem final : public ks::FileSystem {
 public:
  // Descriptors start far above any the process holds, so one handed to
  // the system by mistake fails (EBADF) instead of reaching a real file.
  static constexpr int kFirstFd = 1 << 20;

  MemoryFileSystem() { Clear(); }

  // Back to an empty root directory, every descriptor closed.
  void Clear() {
    fds_.clear();
    nodes_.clear();
    nodes_["/"] = NewNode(true, 0755);
    nextFd_ = kFirstFd;
  }
  // A directory or a file in an existing directory (a file gets the bytes).
  bool MakeDirectory(const std::string& path) { return Make(path, true, 0700, std::string()); }
  bool PutFile(const std::string& path, std::string bytes, mode_t mode = 0600) {
    return Make(path, false, mode, std::move(bytes));
  }
  // The bytes of a file; nullptr when there is none.
  const std::string* FileBytes(const std::string& path) const {
    auto it = nodes_.find(path);
    return it == nodes_.end() || it->second->dir ? nullptr : &it->second->data;
  }
  // The names of every file and directory (the root "/" among them).
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, node] : nodes_) names.push_back(name);
    return names;
  }
  size_t OpenDescriptors() const { return fds_.size(); }
  // Every byte PRead has handed out so far, and its calls.
  size_t bytesRead = 0;
  size_t preads = 0;
  // The directories ListDir has been asked for, in order.
  std::vector<std::string> listed;

  int Open(const std::string& path, int flags, mode_t mode) override {
    std::shared_ptr<Node> node = Find(path);
    const int access = flags & O_ACCMODE;
    if (node) {
      if ((flags & O_CREAT) && (flags & O_EXCL)) return Fail(EEXIST);
      if (node->dir && access != O_RDONLY) return Fail(EISDIR);
      if (!node->dir && (flags & O_DIRECTORY)) return Fail(ENOTDIR);
      if ((flags & O_TRUNC) && access != O_RDONLY) node->data.clear();
    } else {
      if (!(flags & O_CREAT)) return Fail(ENOENT);
      if (int err = ParentError(path)) return Fail(err);
      node = NewNode(false, mode);
      nodes_[path] = node;
    }
    auto open = std::make_shared<OpenFile>();
    open->node = node;
    open->flags = flags;
    const int fd = nextFd_++;
    fds_[fd] = Descriptor{open, (flags & O_CLOEXEC) != 0};
    return fd;
  }
  int Close(int fd) override {
    auto it = fds_.find(fd);
    if (it == fds_.end()) return Fail(EBADF);
    std::shared_ptr<OpenFile> open = it->second.open;
    fds_.erase(it);
    // The last descriptor of an open file gives its lock back.
    if (open.use_count() == 1 && open->node->lockedBy == open.get()) open->node->lockedBy = nullptr;
    return 0;
  }
  ssize_t Write(int fd, const void* data, size_t n) override {
    OpenFile* f = Writable(fd);
    if (!f) return -1;
    if (f->flags & O_APPEND) f->at = static_cast<off_t>(f->node->data.size());
    Put(*f->node, data, n, f->at);
    f->at += static_cast<off_t>(n);
    return static_cast<ssize_t>(n);
  }
  ssize_t PRead(int fd, void* buf, size_t n, off_t at) override {
    OpenFile* f = Get(fd);
    if (!f) return -1;
    ++preads;
    if ((f->flags & O_ACCMODE) == O_WRONLY) return Fail(EBADF);
    if (f->node->dir) return Fail(EISDIR);
    if (at < 0) return Fail(EINVAL);
    const std::string& data = f->node->data;
    if (static_cast<size_t>(at) >= data.size()) return 0;
    const size_t got = std::min(n, data.size() - static_cast<size_t>(at));
    std::memcpy(buf, data.data() + at, got);
    bytesRead += got;
    return static_cast<ssize_t>(got);
  }
  ssize_t PWrite(int fd, const void* data, size_t n, off_t at) override {
    OpenFile* f = Writable(fd);
    if (!f) return -1;
    if (at < 0) return Fail(EINVAL);
    Put(*f->node, data, n, at);
    return static_cast<ssize_t>(n);
  }
  off_t Seek(int fd, off_t at, int whence) override {
    OpenFile* f = Get(fd);
    if (!f) return -1;
    off_t base = whence == SEEK_SET ? 0
                 : whence == SEEK_CUR ? f->at
                 : whence == SEEK_END ? static_cast<off_t>(f->node->data.size())
                                      : -1;
    if (base < 0 || base + at < 0) return Fail(EINVAL);
    f->at = base + at;
    return f->at;
  }
  int FStat(int fd, struct stat* sb) override {
    OpenFile* f = Get(fd);
    if (!f) return -1;
    Describe(*f->node, sb);
    return 0;
  }
  int FSync(int fd) override { return Get(fd) ? 0 : -1; }
  int FTruncate(int fd, off_t length) override {
    OpenFile* f = Writable(fd);
    if (!f) return -1;
    if (length < 0) return Fail(EINVAL);
    f->node->data.resize(static_cast<size_t>(length), '\0');
    return 0;
  }
  int FChmod(int fd, mode_t mode) override {
    OpenFile* f = Get(fd);
    if (!f) return -1;
    f->node->mode = mode & 07777;
    return 0;
  }
  int Fcntl(int fd, int cmd, int arg) override {
    auto it = fds_.find(fd);
    if (it == fds_.end()) return Fail(EBADF);
    OpenFile& f = *it->second.open;
    constexpr int kStatusFlags = O_APPEND | O_NONBLOCK;
    switch (cmd) {
      case F_GETFL: return f.flags & (O_ACCMODE | kStatusFlags);
      case F_SETFL: f.flags = (f.flags & ~kStatusFlags) | (arg & kStatusFlags); return 0;
      case F_GETFD: return it->second.closeOnExec ? FD_CLOEXEC : 0;
      case F_SETFD: it->second.closeOnExec = (arg & FD_CLOEXEC) != 0; return 0;
      case F_DUPFD:
      case F_DUPFD_CLOEXEC: {
        const int dup = std::max(nextFd_, arg);
        nextFd_ = dup + 1;
        fds_[dup] = Descriptor{it->second.open, cmd == F_DUPFD_CLOEXEC};
        return dup;
      }
      default: return Fail(EINVAL);
    }
  }
  // Locks never wait here: a lock another open file holds answers
  // EWOULDBLOCK, with LOCK_NB or without.
  int Flock(int fd, int op) override {
    auto it = fds_.find(fd);
    if (it == fds_.end()) return Fail(EBADF);
    OpenFile* f = it->second.open.get();
    Node& node = *f->node;
    if (op & LOCK_UN) {
      if (node.lockedBy == f) node.lockedBy = nullptr;
      return 0;
    }
    if (!(op & (LOCK_EX | LOCK_SH))) return Fail(EINVAL);
    if (node.lockedBy && node.lockedBy != f) return Fail(EWOULDBLOCK);
    node.lockedBy = f;
    return 0;
  }

  int Stat(const std::string& path, struct stat* sb, bool /*follow: there are no links*/) override {
    std::shared_ptr<Node> node = Find(path);
    if (!node) return Fail(ParentError(path) ? ParentError(path) : ENOENT);
    Describe(*node, sb);
    return 0;
  }
  int Access(const std::string& path, int /*mode: everything is allowed*/) override {
    return Find(path) ? 0 : Fail(ENOENT);
  }
  std::string RealPath(const std::string& path) override {
    if (Find(path)) return path;
    errno = ENOENT;
    return std::string();
  }
  // Files only: the program never renames a directory.
  int Rename(const std::string& from, const std::string& to) override {
    std::shared_ptr<Node> node = Find(from);
    if (!node) return Fail(ENOENT);
    if (node->dir) return Fail(EXDEV);
    if (int err = ParentError(to)) return Fail(err);
    std::shared_ptr<Node> old = Find(to);
    if (old && old->dir) return Fail(EISDIR);
    if (from == to) return 0;
    nodes_[to] = node;
    nodes_.erase(from);
    return 0;
  }
  int Unlink(const std::string& path) override {
    auto it = nodes_.find(path);
    if (it == nodes_.end()) return Fail(ENOENT);
    if (it->second->dir) return Fail(EISDIR);
    nodes_.erase(it);
    return 0;
  }
  int ListDir(const std::string& dir, std::vector<std::string>& names) override {
    listed.push_back(dir);
    names.clear();
    std::shared_ptr<Node> node = Find(dir);
    if (!node) return Fail(ENOENT);
    if (!node->dir) return Fail(ENOTDIR);
    const std::string prefix = dir == "/" ? dir : dir + "/";
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end(); ++it) {
      const std::string& name = it->first;
      if (name.compare(0, prefix.size(), prefix) != 0) break;
      if (name.size() > prefix.size() && name.find('/', prefix.size()) == std::string::npos)
        names.push_back(name.substr(prefix.size()));
    }
    return 0;
  }

 private:
  struct OpenFile;
  struct Node {
    bool dir = false;
    mode_t mode = 0600;
    ino_t ino = 0;
    std::string data;
    const OpenFile* lockedBy = nullptr;  // the open file holding its lock
  };
  // An open file, shared by a descriptor and its duplicates.
  struct OpenFile {
    std::shared_ptr<Node> node;
    int flags = 0;
    off_t at = 0;  // the file position of Write and Seek
  };
  struct Descriptor {
    std::shared_ptr<OpenFile> open;
    bool closeOnExec = false;
  };

  static int Fail(int err) {
    errno = err;
    return -1;
  }
  std::shared_ptr<Node> NewNode(bool dir, mode_t mode) {
    auto node = std::make_shared<Node>();
    node->dir = dir;
    node->mode = mode & 07777;
    node->ino = ++lastIno_;
    return node;
  }
  std::shared_ptr<Node> Find(const std::string& path) const {
    auto it = nodes_.find(path);
    return it == nodes_.end() ? nullptr : it->second;
  }
  // Why no entry can be made at path: its directory is missing (ENOENT) or
  // is a file (ENOTDIR); 0 when it can.
  int ParentError(const std::string& path) const {
    if (path.empty() || path == "/") return ENOENT;
    std::shared_ptr<Node> parent = Find(ks::ParentDir(path));
    return !parent ? ENOENT : parent->dir ? 0 : ENOTDIR;
  }
  bool Make(const std::string& path, bool dir, mode_t mode, std::string bytes) {
    if (Find(path) || ParentError(path)) return false;
    std::shared_ptr<Node> node = NewNode(dir, mode);
    node->data = std::move(bytes);
    nodes_[path] = node;
    return true;
  }
  OpenFile* Get(int fd) {
    auto it = fds_.find(fd);
    if (it != fds_.end()) return it->second.open.get();
    Fail(EBADF);
    return nullptr;
  }
  OpenFile* Writable(int fd) {
    OpenFile* f = Get(fd);
    if (!f) return nullptr;
    const int err = (f->flags & O_ACCMODE) == O_RDONLY ? EBADF : f->node->dir ? EISDIR : 0;
    if (!err) return f;
    Fail(err);
    return nullptr;
  }
  static void Put(Node& node, const void* data, size_t n, off_t at) {
    const size_t end = static_cast<size_t>(at) + n;
    if (node.data.size() < end) node.data.resize(end, '\0');
    if (n) std::memcpy(node.data.data() + at, data, n);
  }
  static void Describe(const Node& node, struct stat* sb) {
    *sb = {};
    sb->st_mode = (node.dir ? S_IFDIR : S_IFREG) | node.mode;
    sb->st_size = static_cast<off_t>(node.data.size());
    sb->st_dev = 1;
    sb->st_ino = node.ino;
    sb->st_nlink = 1;
  }

  std::map<std::string, std::shared_ptr<Node>> nodes_;
  std::map<int, Descriptor> fds_;
  int nextFd_ = kFirstFd;
  ino_t lastIno_ = 0;
};

// Puts the file table on fs (before it opens anything; fs outlives it). The
// endings of the names it makes up come from a count, so that not even the
// random bytes for them are asked of the system.
inline void UseMemoryFiles(ks::FileTable& ft, MemoryFileSystem& fs) {
  ft.fs = &fs;
  ft.nameSuffix = [n = 0u]() mutable {
    std::string s(6, 'a');
    for (unsigned v = n++, i = 0; i < s.size(); ++i, v /= 26) s[i] = static_cast<char>('a' + v % 26);
    return s;
  };
}

}  // namespace kstest
