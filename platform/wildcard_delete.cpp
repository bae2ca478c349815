// Deleting files by a DOS-style wildcard name (base + ".0*", say): every
// matching file of the directory goes, never a directory.
#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"

namespace ks {

namespace {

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
