// The least a run of the program could cost, as a process of its own that
// does only the file work and nothing else (no terminal, no settings, no
// records), so the whole-process runs have a floor to stand beside:
//
//   kestrune_floor read FILE            open FILE and read all of it
//   kestrune_floor rewrite FILE         read it, then replace it atomically:
//                                       a new file beside it written and
//                                       synced, renamed over it, the
//                                       directory synced
//   kestrune_floor rewrite FILE ARCHIVE the same, after appending one
//                                       80-byte record to ARCHIVE and
//                                       syncing it (as a run does whose new
//                                       record pushes the oldest out)
//
// Only the C library is used, so the process loads nothing else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char* ReadAll(const char* name, size_t& size) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat s;
  if (fstat(fd, &s) != 0) {
    close(fd);
    return nullptr;
  }
  size = static_cast<size_t>(s.st_size);
  char* data = static_cast<char*>(std::malloc(size + 1));
  size_t got = 0;
  while (data && got < size) {
    ssize_t n = pread(fd, data + got, size - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got != size) {
    std::free(data);
    return nullptr;
  }
  return data;
}

bool WriteAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool AppendRecord(const char* archive, const char* record) {
  int fd = open(archive, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, record, 80) && fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

bool Replace(const char* name, const char* data, size_t size) {
  char temp[4096];
  if (std::snprintf(temp, sizeof temp, "%s.tmp-XXXXXX", name) >= static_cast<int>(sizeof temp)) return false;
  int fd = mkostemp(temp, O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp, name) != 0) {
    unlink(temp);
    return false;
  }
  char dir[4096];
  std::snprintf(dir, sizeof dir, "%s", name);
  char* slash = std::strrchr(dir, '/');
  if (slash) *slash = '\0';
  else std::strcpy(dir, ".");
  int d = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return false;
  ok = fsync(d) == 0;
  return close(d) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kestrune_floor read|rewrite FILE [ARCHIVE]\n");
    return 2;
  }
  size_t size = 0;
  char* data = ReadAll(argv[2], size);
  if (!data) return 1;
  bool ok = true;
  if (std::strcmp(argv[1], "rewrite") == 0) {
    if (argc > 3) ok = size >= 80 && AppendRecord(argv[3], data + size - 80);
    ok = ok && Replace(argv[2], data, size);
  } else if (std::strcmp(argv[1], "read") != 0) {
    ok = false;
  }
  std::free(data);
  return ok ? 0 : 1;
}
