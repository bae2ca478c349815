// A lock that keeps a second copy of the program off the same data file. It
// is held on the data file itself (an flock on the open file), so every name
// that reaches the file meets it: a symbolic link, a hard link, a name
// written differently. A store replaces the file by renaming a new one over
// it; the new file is locked before the rename (Follow, then Commit), so the
// name never stands for an unlocked file while the run goes on. The file
// locked at start stays locked too, for hard links that still name it.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace ks {

class DataLock {
 public:
  DataLock() = default;
  ~DataLock() { Release(); }
  DataLock(DataLock&& other) noexcept;
  DataLock& operator=(DataLock&& other) noexcept;
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;

  bool Held() const { return current_ >= 0; }
  // The descriptor of the locked file the data file's name stands for (-1
  // when none is held). It stays owned by the lock.
  int Fd() const { return current_; }
  // Whether the lock's descriptors survive an exec. Off by default: a child
  // program (the shell, a printer command) never holds the lock unasked.
  // 0 or an error number.
  int KeepAcrossExec(bool keep);
  // Locks the new file open on fd that is about to replace the data file.
  // 0 or an error number; nothing to do when no lock is held.
  int Follow(int fd);
  // The followed file has replaced the data file: it is the one held now.
  void Commit();
  // The replacement did not happen: the followed file is let go.
  void Abandon();
  // Gives the whole lock back.
  void Release();
  // Takes over fd, a descriptor of the locked data file handed down by
  // another process of the same run (the resident program's kernel): the
  // lock is shared with it, not taken again. Such a descriptor is the
  // machine's own (PosixFiles).
  void Adopt(int fd);
  // A note that travels with the lock and goes when it is given back: the
  // name whose leftovers (files a killed holder left behind) have been
  // cleared while this lock has been held. No other run can make new ones
  // meanwhile, so one clearing per holding is enough.
  // from: the data file name that target was found for.
  void NoteCleared(const std::string& name, const std::string& from = std::string()) {
    cleared_ = Held() ? name : std::string();
    clearedFrom_ = Held() ? from : std::string();
  }
  bool Cleared(const std::string& name) const { return Held() && !cleared_.empty() && cleared_ == name; }
  bool ClearedFrom(const std::string& from) const {
    return Held() && !cleared_.empty() && !from.empty() && clearedFrom_ == from;
  }
  // The file the name stood for (links followed) when this lock was taken
  // on it; the name itself when it could not be resolved.
  const std::string& TakenTarget() const { return takenTarget_; }

 private:
  friend int AcquireDataLock(const std::string& path, DataLock& lock, bool* inUse, FileSystem& fs);
  FileSystem* fs_ = &PosixFiles();  // the file system the lock's files are on
  int first_ = -1;    // the file locked at start
  int current_ = -1;  // the file the name stands for now (may be first_)
  int next_ = -1;     // a replacement being written
  bool keep_ = false;
  // Held together with another process (Adopt): giving it back only closes
  // this process's descriptors, since an unlock would end the other's too.
  bool shared_ = false;
  std::string cleared_;
  std::string clearedFrom_;
  std::string takenTarget_;
};

// Takes the lock on the data file at path; a missing file is created empty
// with mode 0600. Returns 0 when the lock is held; with *inUse set when
// another run holds it; otherwise the file layer's error number: a missing
// directory (76), no permission to read the file or to write its directory
// (70), a file that is not a regular file, also behind a link (75). Nothing
// but a regular file is ever opened for this. fs is the file system the
// data file is on (the file table's).
int AcquireDataLock(const std::string& path, DataLock& lock, bool* inUse, FileSystem& fs = PosixFiles());

// How long a run that needs the data file waits for another that holds it
// (a quiet run, or the resident program popped up) before it gives up.
inline constexpr int kDataLockWaitMs = 5000;
inline constexpr int kDataLockRetryMs = 20;

// The process that holds the lock on the file at path, as "process PID
// (NAME)" from the kernel's table of locks; "" when none is found.
std::string DataLockHolder(const std::string& path);

}  // namespace ks
