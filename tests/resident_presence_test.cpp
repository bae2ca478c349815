// The presence socket: its directory's checks, the question of a second copy
// and the answer, and a socket left behind by a kernel that is gone.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "resident/presence.h"

namespace ks {
namespace {

class PresenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ks-pres-XXXXXX";
    root_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + root_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string root_;
};

TEST_F(PresenceTest, DirectoryMustBeOwnPrivateAndNoLink) {
  EXPECT_EQ(PresenceDir("/run/user/5"), "/run/user/5/kestrune");
  EXPECT_EQ(PresenceDir(""), "/tmp/kestrune-" + std::to_string(getuid()));
  EXPECT_EQ(PresenceDir("relative"), "/tmp/kestrune-" + std::to_string(getuid()));

  std::string made = root_ + "/made";
  EXPECT_EQ(CheckPresenceDir(made, false), ENOENT);
  ASSERT_EQ(CheckPresenceDir(made, true), 0);
  struct stat s;
  ASSERT_EQ(lstat(made.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0700u);

  std::string open = root_ + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
  chmod(open.c_str(), 0755);
  EXPECT_EQ(CheckPresenceDir(open, true), EPERM);
  std::string link = root_ + "/link";
  ASSERT_EQ(symlink(made.c_str(), link.c_str()), 0);
  EXPECT_EQ(CheckPresenceDir(link, true), EPERM);
  std::string label, terminal;
  // A question is never asked through a directory that fails the checks.
  EXPECT_FALSE(AskPresence(PresencePath(link, 1013), label, terminal));
}

TEST_F(PresenceTest, SecondCopyHearsTheHotKeyAndTerminal) {
  std::string dir = root_ + "/k";
  ASSERT_EQ(CheckPresenceDir(dir, true), 0);
  std::string path = PresencePath(dir, 1013);
  std::string label, terminal;
  EXPECT_FALSE(AskPresence(path, label, terminal));  // nobody resident
  int err = 0;
  int fd = ListenPresence(path, err);
  ASSERT_GE(fd, 0) << err;
  struct stat s;
  ASSERT_EQ(lstat(path.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 077, 0u);
  std::thread kernel([&] {
    for (int i = 0; i < 200; ++i) {
      AnswerPresence(fd, "Ctrl + F10", "/dev/pts/7");
      usleep(5000);
    }
  });
  EXPECT_TRUE(AskPresence(path, label, terminal));
  kernel.join();
  EXPECT_EQ(label, "Ctrl + F10");
  EXPECT_EQ(terminal, "/dev/pts/7");
  // A second kernel does not take over a socket that answers.
  int again = ListenPresence(path, err);
  EXPECT_EQ(again, -1);
  EXPECT_EQ(err, EADDRINUSE);
  close(fd);
}

TEST_F(PresenceTest, SocketOfAKernelThatIsGoneIsReplaced) {
  std::string dir = root_ + "/k";
  ASSERT_EQ(CheckPresenceDir(dir, true), 0);
  std::string path = PresencePath(dir, 1013);
  int err = 0;
  int dead = ListenPresence(path, err);
  ASSERT_GE(dead, 0);
  close(dead);  // killed: the socket file stays
  std::string label, terminal;
  EXPECT_FALSE(AskPresence(path, label, terminal));
  int fd = ListenPresence(path, err);
  EXPECT_GE(fd, 0) << err;
  if (fd >= 0) close(fd);
}

}  // namespace
}  // namespace ks
