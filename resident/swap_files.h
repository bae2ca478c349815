// The disk swap medium: a pair of files that take turns holding the image.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ks {

inline constexpr int kSwapBaseTooLong = -2;
inline constexpr int kSwapNoSpace = -3;
inline constexpr int kSwapNoDirectory = 15;
inline constexpr size_t kSwapReserve = 64 * 1024;  // more than the largest image

struct SwapPair {
  std::string name[2];
  int current = -1;        // the file holding the last good image, -1 none
  size_t reserve = kSwapReserve;
  // The write used for the images (a test can make it fail part-way).
  std::function<ssize_t(int fd, const void* data, size_t n, off_t at)> write;
};

// The pair's names for a base: the base cut at the first "." of its last
// path component, + ".000" and ".001"; a base without a directory is taken
// in the current directory. "" names when the base is empty or longer
// than 65 characters.
bool SwapNames(const std::string& base, const std::string& cwd, std::string out[2]);
// Creates both files (mode 0600, never through a link; files of these names
// are replaced) with their space reserved. 0, -2, -3, 15, or an errno.
int SetupSwapFiles(SwapPair& sp, const std::string& base);
// Writes the image into the file that does not hold the last good one,
// flushes it, and only then makes it current. 0 or an errno; on failure the
// last good image stays current.
int WriteSwapImage(SwapPair& sp, std::string_view image);
// Reads the current image. 0 or an errno (ENOENT when there is none).
int ReadSwapImage(const SwapPair& sp, std::string& image);
// Deletes both files.
void ReleaseSwapFiles(SwapPair& sp);

}  // namespace ks
