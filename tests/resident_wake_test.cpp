// Ticks, quiet countdowns, the idle counter, ring detection, the unload test
// and the swap file pair of the resident program.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "resident/jobs.h"
#include "resident/output_modes.h"
#include "resident/swap_files.h"
#include "resident/wake.h"

namespace ks {
namespace {

// The tests below count 1092 ticks to this minute, so one tick lasts about 54.9 ms.
constexpr int64_t kMinuteNs = 60'000'000'000;

TEST(ResidentTicks, TicksComeFromElapsedTimeAndScaleWithAFastClock) {
  // The origin is deliberately not zero, so a TickAt that forgot to subtract it could not pass the
  // reading at 0 below.
  TickClock c{1'000'000, 1};
  EXPECT_EQ(c.TickAt(1'000'000), 0);
  EXPECT_EQ(c.TickAt(1'000'000 + kMinuteNs), 1092);
  // Exactly 30 times 1092: no rounding error builds up over the half hour.
  EXPECT_EQ(c.TickAt(1'000'000 + 30 * kMinuteNs), 32760);
  EXPECT_EQ(c.TickAt(0), 0);  // a reading before the origin is no negative tick
  c.rate = 600;
  // At rate 600 a minute's ticks pass in a 600th of a minute, 100 ms of real time.
  EXPECT_EQ(c.TickAt(1'000'000 + kMinuteNs / 600), 1092);
  // NsOfTick is the first moment of the tick.
  for (int64_t t : {1, 3, 218, 1092, 65520}) {
    // A tick is now about 91575.09 ns, not a whole number, so NsOfTick has to round up. Rounded
    // down, tick 1 would read back as 0; rounded up too far, the moment before it would already
    // read 1.
    EXPECT_EQ(c.TickAt(c.NsOfTick(t)), t);
    EXPECT_EQ(c.TickAt(c.NsOfTick(t) - 1), t - 1);
  }
}

TEST(ResidentTicks, IdleLimitIsTheSixteenBitProduct) {
  EXPECT_EQ(IdleLimitOf(0), 0u);
  EXPECT_EQ(IdleLimitOf(30), 32760u);
  // 60 x 1092 = 65520 still fits 16 unsigned bits, while 61 x 1092 = 66612 would not. The limit
  // must be compared as unsigned, or it would count as negative.
  EXPECT_EQ(IdleLimitOf(60), 65520u);  // the pattern of -16
}

TEST(ResidentTicks, QuietCountdownAndIdleCounter) {
  WakeState w;
  StartQuiet(w, 100, kQuietAfterPopDown);
  EXPECT_TRUE(Quiet(w, 102));
  EXPECT_FALSE(Quiet(w, 103));
  // Starting again replaces the countdown. This one covers 218 ticks, about 12 seconds: 100 + 218
  // = 318 is the first tick that is not quiet.
  StartQuiet(w, 100, kQuietAfterRing);
  EXPECT_TRUE(Quiet(w, 317));
  EXPECT_FALSE(Quiet(w, 318));

  w.idleLimit = 0;
  // A limit of 0 switches the idle pop-up off, however long nothing is typed.
  EXPECT_FALSE(IdleDue(w, 1'000'000));
  EXPECT_EQ(NextDueTick(w, 5), -1);  // nothing to wake for
  w.idleLimit = 1092;
  NoteActivity(w, 500);
  // Due at last activity plus limit: 500 + 1092 = 1592, and that tick itself counts as due.
  EXPECT_FALSE(IdleDue(w, 1591));
  EXPECT_TRUE(IdleDue(w, 1592));
  EXPECT_EQ(NextDueTick(w, 600), 1592);
  NoteActivity(w, 1000);  // every input byte starts the count again
  EXPECT_FALSE(IdleDue(w, 1592));
  w.ringWatched = true;
  EXPECT_EQ(NextDueTick(w, 1100), 1101);  // a watched port is read every tick
  StartQuiet(w, 1100, kQuietAfterRing);
  // Ring reads can wait until the quiet countdown ends at 1100 + 218 = 1318. The idle limit would
  // come later, at 1000 + 1092 = 2092, so the earlier tick is returned.
  EXPECT_EQ(NextDueTick(w, 1100), 1318);
}

// Reading a port takes its ring, so a second read finds none. The reads counter lets the tests
// tell a port that was read and silent from one that was not read at all. Ports are 1 to 4; index
// 0 is unused.
struct FakeModem : ModemSource {
  bool ringing[5] = {};
  int reads = 0;
  bool Rang(int port) override {
    ++reads;
    bool r = ringing[port];
    ringing[port] = false;
    return r;
  }
};

TEST(ResidentRing, HighestWatchedPortWinsAndUnwatchedPortsAreNotRead) {
  FakeModem m;
  bool watched[5] = {false, true, true, false, true};
  EXPECT_EQ(RingCheck(m, watched), 0);
  EXPECT_EQ(m.reads, 3);
  m.ringing[1] = m.ringing[2] = m.ringing[3] = true;
  EXPECT_EQ(RingCheck(m, watched), 2);  // port 3 is not watched
  // The earlier check had to read port 1 although port 2 had already won. Stopping at the first
  // hit would leave that ring to cause a second pop-up here.
  EXPECT_EQ(RingCheck(m, watched), 0);  // port 1's ring was taken at that tick
  m.ringing[4] = m.ringing[1] = true;
  EXPECT_EQ(RingCheck(m, watched), 4);
}

TEST(ResidentRing, AWokenRingPopsUpOnceAndAnIgnoredRingIsNotKeptForLater) {
  FakeModem m;
  bool watched[5] = {false, false, false, true, false};
  WakeState w;
  m.ringing[3] = true;
  // The ring at tick 100 is reported and also starts the quiet countdown, which lasts to tick 318.
  EXPECT_EQ(RingWokenPort(m, watched, w, 100, false), 3);
  EXPECT_TRUE(Quiet(w, 100 + kQuietAfterRing - 1));
  EXPECT_FALSE(Quiet(w, 100 + kQuietAfterRing));
  m.ringing[3] = true;  // rings again in the quiet countdown
  EXPECT_EQ(RingWokenPort(m, watched, w, 200, false), 0);
  // Tick 400 is past the countdown, so a 0 here shows that the ring at 200 was taken and dropped,
  // not saved up.
  EXPECT_EQ(RingWokenPort(m, watched, w, 400, false), 0);
  m.ringing[3] = true;  // while the program is up
  EXPECT_EQ(RingWokenPort(m, watched, w, 500, true), 0);
  EXPECT_EQ(RingWokenPort(m, watched, w, 501, false), 0);
  // Five calls with one watched port make five reads: the port is read even in the countdown and
  // while the program is up, since that is what discards those rings.
  EXPECT_EQ(m.reads, 5);
}

TEST(ResidentUnload, OnlyTheShellInItsSessionAndInTheForeground) {
  const pid_t shell = 400;
  // Entries are process id, then session id. Process 401 belongs to session 300, so it does not
  // count as a job of shell 400.
  std::vector<ProcEntry> alone = {{1, 1}, {400, 400}, {401, 300}};
  EXPECT_TRUE(NoJobInShell(shell, shell, alone));
  std::vector<ProcEntry> background = alone;
  background.push_back({402, 400});  // "sleep 100 &" or a stopped job
  EXPECT_FALSE(NoJobInShell(shell, shell, background));
  // The second argument is the terminal's foreground group. If it is not the shell's, the answer
  // is no even when the table shows no other process in the session.
  EXPECT_FALSE(NoJobInShell(shell, 402, alone));  // a job holds the terminal
}

TEST(ResidentUnload, ProcessTableHoldsThisProcessWithItsSession) {
  bool found = false;
  for (const ProcEntry& p : ReadProcessTable())
    if (p.pid == getpid()) found = p.sid == getsid(0);
  EXPECT_TRUE(found);
}

class SwapPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ks-swap-XXXXXX";
    dir_ = mkdtemp(tmpl);
    base_ = dir_ + "/ks.dat";
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string dir_, base_;
};

TEST_F(SwapPairTest, NamesFromTheBase) {
  std::string n[2];
  // The extension is replaced, not added to: ".dat" gives way to ".000" and ".001". A relative
  // base is placed under the directory given as second argument.
  ASSERT_TRUE(SwapNames("/data/ks.dat", "/work", n));
  EXPECT_EQ(n[0], "/data/ks.000");
  EXPECT_EQ(n[1], "/data/ks.001");
  ASSERT_TRUE(SwapNames("ks.dat", "/work", n));
  EXPECT_EQ(n[0], "/work/ks.000");
  ASSERT_TRUE(SwapNames("/a.b/ks", "/", n));  // a dotted directory is not cut
  EXPECT_EQ(n[1], "/a.b/ks.001");
  EXPECT_FALSE(SwapNames("", "/", n));
  EXPECT_FALSE(SwapNames(std::string(66, 'k'), "/", n));
  SwapPair sp;
  EXPECT_EQ(SetupSwapFiles(sp, std::string(66, 'k')), kSwapBaseTooLong);
  EXPECT_EQ(SetupSwapFiles(sp, dir_ + "/missing/ks"), kSwapNoDirectory);
}

TEST_F(SwapPairTest, FilesArePrivateReservedAndNeverFollowALink) {
  std::string target = dir_ + "/victim";
  // The link dangles, so opening the swap name through it would create "victim". Its absence after
  // the setup is the proof.
  ASSERT_EQ(symlink(target.c_str(), (dir_ + "/ks.000").c_str()), 0);
  SwapPair sp;
  ASSERT_EQ(SetupSwapFiles(sp, base_), 0);
  struct stat s;
  EXPECT_NE(lstat(target.c_str(), &s), 0);  // the link was replaced, not followed
  for (const std::string& n : sp.name) {
    ASSERT_EQ(lstat(n.c_str(), &s), 0);
    EXPECT_TRUE(S_ISREG(s.st_mode));
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    EXPECT_GE(s.st_size, static_cast<off_t>(kSwapReserve));
  }
  ReleaseSwapFiles(sp);
  EXPECT_NE(lstat(sp.name[0].c_str(), &s), 0);
  EXPECT_NE(lstat(sp.name[1].c_str(), &s), 0);
}

TEST_F(SwapPairTest, WritesAlternateAndAnInterruptedWriteKeepsTheLastGoodImage) {
  SwapPair sp;
  ASSERT_EQ(SetupSwapFiles(sp, base_), 0);
  std::string got;
  // The files already exist with reserved space, but until a write succeeds there is no image to
  // read.
  EXPECT_EQ(ReadSwapImage(sp, got), ENOENT);
  ASSERT_EQ(WriteSwapImage(sp, "first image"), 0);
  int first = sp.current;
  ASSERT_EQ(WriteSwapImage(sp, std::string(5000, 'b')), 0);
  EXPECT_NE(sp.current, first);
  ASSERT_EQ(ReadSwapImage(sp, got), 0);
  EXPECT_EQ(got, std::string(5000, 'b'));

  // The disk fills half-way through the next write.
  int good = sp.current;
  // Writes at most 50 bytes a call and fails past offset 100, so the error comes after part of the
  // image is on disk. It also makes the writer cope with short writes.
  sp.write = [](int fd, const void* d, size_t n, off_t at) -> ssize_t {
    if (at > 100) {
      errno = ENOSPC;
      return -1;
    }
    return pwrite(fd, d, n > 50 ? 50 : n, at);
  };
  EXPECT_EQ(WriteSwapImage(sp, std::string(5000, 'c')), ENOSPC);
  // The current index moves only when a write succeeds, so the failed one spoiled the spare file
  // and the last good image stays readable.
  EXPECT_EQ(sp.current, good);
  ASSERT_EQ(ReadSwapImage(sp, got), 0);
  EXPECT_EQ(got, std::string(5000, 'b'));
  sp.write = nullptr;
  // A null hook brings back the normal write. The short text also checks that a read returns the
  // image's own length, not the reserved space or remains of longer images.
  ASSERT_EQ(WriteSwapImage(sp, "after"), 0);
  ASSERT_EQ(ReadSwapImage(sp, got), 0);
  EXPECT_EQ(got, "after");
}

TEST(ResidentOutput, ModesScrollRegionAndQueriesFollowTheStream) {
  OutputModes m;
  std::string s = "text\x1b[?1049h\x1b[?1h\x1b=\x1b[2;20r\x1b[?1000;1006h\x1b[?2004h\x1b(0";
  TrackOutput(m, s.data(), s.size());
  EXPECT_TRUE(m.altScreen);
  EXPECT_TRUE(m.cursorKeys);
  EXPECT_TRUE(m.keypad);
  EXPECT_EQ(m.scrollTop, 2);
  EXPECT_EQ(m.scrollBottom, 20);
  EXPECT_EQ(m.mouseTracking, 1000);
  EXPECT_TRUE(m.mouseSgr);
  EXPECT_TRUE(m.bracketedPaste);
  EXPECT_TRUE(m.lineDrawingG0);
  std::string plain = PlainModesBytes(m);
  EXPECT_NE(plain.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(plain.find("\x1b[?1000l"), std::string::npos);
  std::string back = ShellModesBytes(m);
  EXPECT_NE(back.find("\x1b[?2004h"), std::string::npos);
  EXPECT_NE(back.find("\x1b(0"), std::string::npos);

  std::string q = "\x1b[6n";
  TrackOutput(m, q.data(), q.size());
  EXPECT_EQ(m.cprQueries, 1);
  // The literal is split because "c" is a hex digit and would be drawn into the \x1b escape. The
  // sequence ESC c is a full reset, which clears the modes that were not switched off one by one.
  std::string reset = "\x1b[?1049l\x1b" "c";
  TrackOutput(m, reset.data(), reset.size());
  EXPECT_FALSE(m.altScreen);
  EXPECT_FALSE(m.cursorKeys);
  EXPECT_EQ(m.scrollTop, 0);
}

TEST(ResidentOutput, BoundaryOfAHalfWrittenSequence) {
  OutputModes m;
  std::string a = "abc\x1b[3";
  TrackOutput(m, a.data(), a.size());
  EXPECT_FALSE(m.AtBoundary());
  std::string b = "1mred\x1b]0;title";
  EXPECT_EQ(TrackToBoundary(m, b.data(), b.size()), 2u);  // through the "m"
  size_t rest = TrackToBoundary(m, b.data() + 2, b.size() - 2);
  // At a boundary nothing is consumed, though a title sequence follows; the caller may insert its
  // own bytes here.
  EXPECT_EQ(rest, 0u);  // already at a boundary
  TrackOutput(m, b.data() + 2, b.size() - 2);
  EXPECT_FALSE(m.AtBoundary());  // inside the title string
  std::string c = "x\x07more";
  // The title ends with the BEL, so "x" and BEL are consumed and "more" is left alone.
  EXPECT_EQ(TrackToBoundary(m, c.data(), c.size()), 2u);
}

}  // namespace
}  // namespace ks
