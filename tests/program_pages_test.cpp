// Giving back the program's code and constant pages: fewer of them stay
// mapped, and everything the process uses afterwards (code, constants,
// tables the loader relocated, the writable data) is as it was.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/program_pages.h"

namespace {

// Resident kilobytes of this executable's mappings that cannot be written
// (else of the other files', the libraries it loaded).
long ReadOnlyProgramKb(bool program = true) {
  const std::string self = ks::ExecutablePath();
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool ours = false;
  long kb = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
      std::istringstream f(line);
      std::string range, perms, offset, dev, inode, path;
      f >> range >> perms >> offset >> dev >> inode >> path;
      const bool file = program ? path == self : !path.empty() && path[0] == '/' && path != self;
      ours = file && perms.find('w') == std::string::npos;
    } else if (ours && line.rfind("Rss:", 0) == 0) {
      kb += std::atol(line.c_str() + 4);
    }
  }
  return kb;
}

int counter = 41;  // writable data

// Touches a good deal of code and constants.
void TouchCode() {
  for (int e : {0, 2, 13, 17, 20, 30}) EXPECT_FALSE(ks::ErrorFromErrno(e, "/no/such/dir/file") < 0);
}

// A virtual call through a table the loader relocated, a function object,
// constants and writable data, all after the pages went.
void ExpectAllAsItWas(int expected) {
  ks::FileSystem& fs = ks::PosixFiles();
  EXPECT_TRUE(ks::IsDirectory(fs, "/"));
  EXPECT_FALSE(ks::IsDirectory(fs, "/no/such/dir"));
  std::function<int(int)> twice = [](int v) { return 2 * v; };
  EXPECT_EQ(twice(++counter), 2 * expected);
  EXPECT_EQ(ks::ErrorFromErrno(ENOSPC, "/x"), ks::kErrDiskFull);
  EXPECT_EQ(ks::ParentDir("/a/b/c.dat"), "/a/b");
}

}  // namespace

TEST(ProgramPages, GivenBackPagesReturnAndRelocatedDataStays) {
  TouchCode();
  const long before = ReadOnlyProgramKb();
  const long libraries = ReadOnlyProgramKb(false);
  ASSERT_GT(before, 0) << "the program's mappings were not found";
  ks::ReleaseProgramPages();
  const long after = ReadOnlyProgramKb();
  EXPECT_LT(after, before);
  // A program linked to shared libraries gives back their pages too.
  if (libraries > 0) {
    EXPECT_LT(ReadOnlyProgramKb(false), libraries);
  }
  ExpectAllAsItWas(42);
  ks::ReleaseProgramPages();  // again: nothing is lost by a second time
  EXPECT_EQ(ks::ParentDir("data.dat"), ".");
  EXPECT_EQ(counter, 42);
}

// The wait that begins with the release times out, and sees its
// descriptor ready, as poll does; the program runs on as before.
TEST(ProgramPages, TheWaitAfterTheReleaseIsAPoll) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  pollfd fd{p[0], POLLIN, 0};
  TouchCode();
  const long before = ReadOnlyProgramKb();
  EXPECT_EQ(ks::ReleaseProgramPagesAndPoll(&fd, 1, 20), 0);
  EXPECT_LT(ReadOnlyProgramKb(), before);
  const int value = counter + 1;
  ExpectAllAsItWas(value);
  ASSERT_EQ(write(p[1], "x", 1), 1);
  fd.revents = 0;
  EXPECT_EQ(ks::ReleaseProgramPagesAndPoll(&fd, 1, -1), 1);
  EXPECT_TRUE(fd.revents & POLLIN);
  ExpectAllAsItWas(value + 1);
  close(p[0]);
  close(p[1]);
}
