// The numbered-file table: records, sequential output, devices, wildcard
// delete and the mapping of system errors to the program's error numbers.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_lock.h"
#include "platform/files.h"
#include "platform/terminal_signals.h"
#include "support/fixture.h"

namespace {

using kstest::World;

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(Files, RandomRecordsPadCutAndReadPastTheEnd) {
  World w;
  ks::FileTable& ft = w.pf.files;
  std::string p = w.Path("r.dat");
  ASSERT_EQ(ks::FileOpenRandom(ft, 3, p, false, 80), 0);
  EXPECT_EQ(ks::FileLength(ft, 3), 0);
  std::string out;
  EXPECT_EQ(ks::FileReadRecord(ft, 3, 1, out), ks::kErrPastEnd);
  EXPECT_EQ(ks::FileWriteRecord(ft, 3, 2, "short"), 0);
  EXPECT_EQ(ks::FileWriteRecord(ft, 3, 1, std::string(90, 'x')), 0);
  EXPECT_EQ(ks::FileLength(ft, 3), 160);
  ASSERT_EQ(ks::FileReadRecord(ft, 3, 2, out), 0);
  EXPECT_EQ(out, "short" + std::string(75, ' '));
  ASSERT_EQ(ks::FileReadRecord(ft, 3, 1, out), 0);
  EXPECT_EQ(out, std::string(80, 'x'));
  EXPECT_EQ(ft.open[3].lastRecord, 1);
  EXPECT_EQ(ks::FileReadRecord(ft, 3, 3, out), ks::kErrPastEnd);
  EXPECT_NE(ks::FileReadRecord(ft, 3, 0, out), 0);
  EXPECT_EQ(ks::FileReadRecord(ft, 7, 1, out), ks::kErrBadFileNameOrNumber);
  EXPECT_NE(ks::FileOpenRandom(ft, 3, p, false, 80), 0) << "number already open";
  EXPECT_EQ(ks::FileClose(ft, 3), 0);
  EXPECT_FALSE(ks::FileIsOpen(ft, 3));
  EXPECT_EQ(ks::FileLength(ft, 3), -1);

  // A partial last record reads with NULs after the bytes that exist.
  std::ofstream(p, std::ios::app) << "abc";
  ASSERT_EQ(ks::FileOpenRandom(ft, 3, p, true, 80), 0);
  ASSERT_EQ(ks::FileReadRecord(ft, 3, 3, out), 0);
  EXPECT_EQ(out, "abc" + std::string(77, '\0'));
  EXPECT_EQ(ks::FileWriteRecord(ft, 3, 1, "no"), ks::kErrPermissionDenied);
}

TEST(Files, ReadOnlyOpenOfAMissingFileFailsWithoutCreatingIt) {
  World w;
  EXPECT_EQ(ks::FileOpenRandom(w.pf.files, 1, w.Path("none"), true, 80), ks::kErrFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(w.Path("none")));
  EXPECT_EQ(ks::FileOpenRandom(w.pf.files, 1, w.Path("nodir/x"), false, 80), ks::kErrPathNotFound);
  EXPECT_EQ(ks::FileOpenRandom(w.pf.files, 1, w.dir.string(), false, 80), ks::kErrPathFileAccess);
}

TEST(Files, OutputEndsLinesWithCrLfAndAppendKeepsWhatWasThere) {
  World w;
  ks::FileTable& ft = w.pf.files;
  std::string p = w.Path("out.txt");
  ASSERT_EQ(ks::FileOpenOutput(ft, 4, p), 0);
  EXPECT_EQ(ks::FilePrintLine(ft, 4, "one"), 0);
  EXPECT_EQ(ks::FilePrintLine(ft, 4, "two", false), 0);
  ks::FileClose(ft, 4);
  EXPECT_EQ(kstest::FileBytes(p), "one\r\ntwo");
  ASSERT_EQ(ks::FileOpenAppend(ft, 4, p), 0);
  EXPECT_EQ(ks::FilePrintLine(ft, 4, ""), 0);
  ks::FileClose(ft, 4);
  EXPECT_EQ(kstest::FileBytes(p), "one\r\ntwo\r\n");
  ASSERT_EQ(ks::FileOpenOutput(ft, 4, p), 0);  // output empties the file
  ks::FileClose(ft, 4);
  EXPECT_EQ(kstest::FileBytes(p), "");
  EXPECT_EQ(ks::FilePrintLine(ft, 4, "closed"), ks::kErrBadFileNameOrNumber);
}

TEST(Files, DeviceNamesMapThroughTheEnvironment) {
  World w;
  int err = -1;
  EXPECT_EQ(ks::ResolveName(w.pf.files, "Lpt1", &err), "/dev/lp0");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(ks::ResolveName(w.pf.files, "LPT5:", &err), "/dev/lp4");
  EXPECT_EQ(ks::ResolveName(w.pf.files, "com4", &err), "/dev/ttyS3");
  EXPECT_EQ(ks::ResolveName(w.pf.files, "Com5", &err), "Com5");
  EXPECT_EQ(ks::ResolveName(w.pf.files, "Lpt6", &err), "Lpt6");
  EXPECT_EQ(ks::ResolveName(w.pf.files, "A:\\kestrune", &err), "");
  EXPECT_EQ(err, ks::kErrDiskNotReady);
  EXPECT_EQ(ks::FileOpenOutput(w.pf.files, 99, "A:\\kestrune"), ks::kErrDiskNotReady);

  // A mapped drive whose directory is missing (a stick not mounted) is not ready.
  w.env["KESTRUNE_A"] = w.Path("floppy");
  EXPECT_EQ(ks::ResolveName(w.pf.files, "a:\\kestrune", &err), "");
  EXPECT_EQ(err, ks::kErrDiskNotReady);
  std::filesystem::create_directory(w.Path("floppy"));
  w.env["KESTRUNE_LPT2"] = w.Path("printer.txt");
  EXPECT_EQ(ks::ResolveName(w.pf.files, "a:\\kestrune", &err), w.Path("floppy") + "/kestrune");
  EXPECT_EQ(err, 0);
  ASSERT_EQ(ks::FileOpenOutput(w.pf.files, 4, "Lpt2"), 0);
  EXPECT_TRUE(w.pf.files.open[4].device);
  EXPECT_EQ(ks::FilePrintLine(w.pf.files, 4, "page"), 0);
  ks::FileClose(w.pf.files, 4);
  ASSERT_EQ(ks::FileOpenOutput(w.pf.files, 4, "Lpt2"), 0);  // a port is written on, not emptied
  EXPECT_EQ(ks::FilePrintLine(w.pf.files, 4, "more"), 0);
  ks::FileClose(w.pf.files, 4);
  EXPECT_EQ(kstest::FileBytes(w.Path("printer.txt")), "page\r\nmore\r\n");

  w.env["KESTRUNE_COM1"] = w.Path("no/such/port");
  EXPECT_EQ(ks::FileOpenOutput(w.pf.files, 4, "Com1"), ks::kErrDeviceTimeout);
}

TEST(Files, PrinterCommandReceivesTheLines) {
  World w;
  std::string out = w.Path("piped.txt");
  w.env["KESTRUNE_LPT1"] = "|cat > '" + out + "'";
  ASSERT_EQ(ks::FileOpenOutput(w.pf.files, 4, "Lpt1"), 0);
  EXPECT_EQ(ks::FilePrintLine(w.pf.files, 4, "hello"), 0);
  EXPECT_EQ(ks::FileClose(w.pf.files, 4), 0);
  EXPECT_EQ(kstest::FileBytes(out), "hello\r\n");

  // A file name that looks like a command is only a file name.
  std::string marker = w.Path("ran");
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(w.dir);
  EXPECT_EQ(ks::FileOpenOutput(w.pf.files, 4, "|touch ran"), 0);
  ks::FileClose(w.pf.files, 4);
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_TRUE(std::filesystem::exists(w.Path("|touch ran")));

  // A command that fails is a device error at the latest when it is closed;
  // one that stops reading must not end the program.
  w.env["KESTRUNE_LPT1"] = "|exit 3";
  ASSERT_EQ(ks::FileOpenOutput(w.pf.files, 4, "Lpt1"), 0);
  int err = 0;
  for (int i = 0; i < 2000 && !err; ++i) err = ks::FilePrintLine(w.pf.files, 4, std::string(200, 'x'));
  int closeErr = ks::FileClose(w.pf.files, 4);
  EXPECT_TRUE(err == ks::kErrDeviceTimeout || closeErr == ks::kErrDeviceTimeout);
}

// Standard output and standard error of this process go to a file while
// the object lives (what a printer command would have put on the terminal).
struct CapturedOutput {
  explicit CapturedOutput(const std::string& path) {
    std::fflush(nullptr);
    savedOut = dup(1);
    savedErr = dup(2);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
  }
  ~CapturedOutput() {
    std::fflush(nullptr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
  }
  int savedOut, savedErr;
};

TEST(Files, PrinterCommandSaysNothingOnTheTerminal) {
  World w;
  std::string out = w.Path("piped.txt"), seen = w.Path("terminal.txt");
  // What lp says, a shell's complaint, and a command that is not there.
  w.env["KESTRUNE_LPT1"] = "|cat > '" + out + "'; echo request id is lp-7; echo warning >&2";
  w.env["KESTRUNE_LPT2"] = "|no-such-printer-command-here";
  int closeOk = -1, openMissing = -1, closeMissing = -1;
  {
    CapturedOutput capture(seen);
    if (ks::FileOpenOutput(w.pf.files, 4, "Lpt1") == 0) {
      ks::FilePrintLine(w.pf.files, 4, "hello");
      closeOk = ks::FileClose(w.pf.files, 4);
    }
    openMissing = ks::FileOpenOutput(w.pf.files, 4, "Lpt2");
    int err = openMissing;
    for (int i = 0; i < 50 && !err; ++i) err = ks::FilePrintLine(w.pf.files, 4, "lost");
    closeMissing = ks::FileClose(w.pf.files, 4);
  }
  EXPECT_EQ(kstest::FileBytes(seen), "");
  EXPECT_EQ(closeOk, 0);
  EXPECT_EQ(kstest::FileBytes(out), "hello\r\n");
  EXPECT_EQ(openMissing, 0);
  EXPECT_EQ(closeMissing, ks::kErrDeviceTimeout);  // status 127 is a failed print
  EXPECT_TRUE(w.pf.files.terminalTouched);         // the next flush repaints
}

// A port's default device that is not there is a device timeout: nothing is
// created in its place. A path the user mapped the port to may be created.
TEST(Files, AbsentDefaultDeviceIsATimeoutAndNeverAFile) {
  World w;
  const char* const ports[] = {"Lpt1", "Lpt5", "Com4"};
  for (const char* port : ports) {
    std::string device = ks::ResolveName(w.pf.files, port, nullptr);
    struct stat sb;
    if (stat(device.c_str(), &sb) == 0) continue;  // this machine has that device
    EXPECT_EQ(ks::FileOpenOutput(w.pf.files, 4, port), ks::kErrDeviceTimeout) << port;
    EXPECT_EQ(ks::FileOpenAppend(w.pf.files, 4, port), ks::kErrDeviceTimeout) << port;
    bool created = stat(device.c_str(), &sb) == 0;
    EXPECT_FALSE(created) << device;
    if (created && S_ISREG(sb.st_mode)) unlink(device.c_str());
    ks::FileClose(w.pf.files, 4);
  }
  w.env["KESTRUNE_LPT3"] = w.Path("lpt3.prn");
  ASSERT_EQ(ks::FileOpenOutput(w.pf.files, 4, "Lpt3"), 0);
  ks::FileClose(w.pf.files, 4);
  EXPECT_TRUE(std::filesystem::exists(w.Path("lpt3.prn")));
}

TEST(Files, KillMatchesDosWildcardsInTheLastComponentOnly) {
  World w;
  for (const char* n : {"ks.000", "ks.001", "ks.099", "ks.dat", "ks.1", "kx.000", ".ks.000"}) Touch(w.Path(n));
  std::filesystem::create_directory(w.Path("ks.0dir"));
  EXPECT_EQ(ks::FileKill(w.pf.files, w.Path("ks.0*")), 0);
  for (const char* gone : {"ks.000", "ks.001", "ks.099"}) EXPECT_FALSE(std::filesystem::exists(w.Path(gone))) << gone;
  for (const char* kept : {"ks.dat", "ks.1", "kx.000", ".ks.000", "ks.0dir"})
    EXPECT_TRUE(std::filesystem::exists(w.Path(kept))) << kept;
  EXPECT_EQ(ks::FileKill(w.pf.files, w.Path("ks.0*")), ks::kErrFileNotFound);
  EXPECT_EQ(ks::FileKill(w.pf.files, w.Path("k?.000")), 0);
  EXPECT_FALSE(std::filesystem::exists(w.Path("kx.000")));
  EXPECT_EQ(ks::FileKill(w.pf.files, w.Path("ks.dat")), 0);
  EXPECT_EQ(ks::FileKill(w.pf.files, w.Path("ks.dat")), ks::kErrFileNotFound);
  EXPECT_EQ(ks::FileKill(w.pf.files, w.Path("none/*.*")), ks::kErrPathNotFound);
  // "*" in a directory name is not a wildcard.
  EXPECT_EQ(ks::FileKill(w.pf.files, w.Path("*/ks.1")), ks::kErrPathNotFound);
  EXPECT_TRUE(std::filesystem::exists(w.Path("ks.1")));
}

TEST(Files, SystemErrorsBecomeErrorNumbers) {
  struct Case {
    int err;
    int expected;
  };
  const Case cases[] = {
      {EACCES, 70}, {EPERM, 70}, {EROFS, 70}, {ENOSPC, 61}, {EDQUOT, 61}, {EMFILE, 67},
      {ENFILE, 67}, {ENAMETOOLONG, 64}, {EISDIR, 75}, {EIO, 57}, {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ks::ErrorFromErrno(c.err, "/tmp/x"), c.expected) << c.err;
  World w;
  EXPECT_EQ(ks::ErrorFromErrno(ENOENT, w.Path("missing")), 53);
  EXPECT_EQ(ks::ErrorFromErrno(ENOENT, w.Path("nodir/missing")), 76);
}

TEST(Files, InjectedFailureHitsTheNextOpenOrWriteOnce) {
  World w;
  ks::FileTable& ft = w.pf.files;
  ft.injectErrno = ENOSPC;
  EXPECT_EQ(ks::FileOpenOutput(ft, 4, w.Path("a")), ks::kErrDiskFull);
  ASSERT_EQ(ks::FileOpenOutput(ft, 4, w.Path("a")), 0);
  ft.injectErrno = EIO;
  EXPECT_EQ(ks::FilePrintLine(ft, 4, "x"), ks::kErrDeviceIo);
  EXPECT_EQ(ks::FilePrintLine(ft, 4, "x"), 0);
  ASSERT_EQ(ks::FileOpenRandom(ft, 3, w.Path("b"), false, 80), 0);
  ft.injectErrno = EROFS;
  EXPECT_EQ(ks::FileWriteRecord(ft, 3, 1, "x"), ks::kErrPermissionDenied);
  EXPECT_EQ(ks::FileWriteRecord(ft, 3, 1, "x"), 0);
}

TEST(Files, InjectedFailuresReachReadsAndModeChangesWhenAsked) {
  World w;
  ks::FileTable& ft = w.pf.files;
  ASSERT_EQ(ks::FileOpenRandom(ft, 3, w.Path("b"), false, 80), 0);
  ASSERT_EQ(ks::FileWriteSpan(ft, 3, 1, std::string(240, 'r')), 0);
  std::string out;
  // A read fault waits for the reads it was set on; writes go through.
  ft.injectErrno = EIO;
  ft.injectOn = ks::FileFault::Read;
  ft.injectSkip = 1;
  EXPECT_EQ(ks::FileWriteRecord(ft, 3, 1, "w"), 0);
  EXPECT_EQ(ks::FileReadRecord(ft, 3, 1, out), 0);
  EXPECT_EQ(ks::FileReadSpan(ft, 3, 1, 3, out), ks::kErrDeviceIo);
  EXPECT_EQ(ks::FileReadSpan(ft, 3, 1, 3, out), 0);
  EXPECT_EQ(out.size(), 240u);
  ft.injectErrno = EPERM;
  ft.injectOn = ks::FileFault::SetMode;
  EXPECT_EQ(ks::FileSetMode(ft, 3, 0640), ks::kErrPermissionDenied);
  EXPECT_EQ(ks::FileSetMode(ft, 3, 0640), 0);
  struct stat sb;
  ASSERT_EQ(stat(w.Path("b").c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0640u);
  EXPECT_EQ(ks::FileSync(ft, 3), 0);
}

// A span viewed gives what a span read gives: from the bytes read ahead
// without a copy when they hold it (also when they reach the end of the
// file), else read; the view too is one read a fault can hit.
TEST(Files, SpanViewGivesWhatASpanReadGives) {
  World w;
  ks::FileTable& ft = w.pf.files;
  const std::string p = w.Path("v.dat");
  std::string bytes;
  for (int r = 0; r < 5; ++r) bytes += std::string(80, static_cast<char>('a' + r));
  std::ofstream(p) << bytes << "partial";
  struct Case {
    long first, count;
  } spans[] = {{1, 3}, {2, 10}, {5, 1}, {6, 1}, {7, 2}, {1, 5}};
  // Nothing read ahead, two records, and more than the file holds.
  for (size_t ahead : {size_t{0}, size_t{160}, size_t{800}}) {
    ASSERT_EQ(ks::FileOpenRandom(ft, 3, p, true, 80), 0);
    if (ahead) {
      ASSERT_EQ(ks::FileReadAhead(ft, 3, ahead), 0);
    }
    const std::string& held = ft.open[3].ahead;
    for (const Case& c : spans) {
      std::string read, spare;
      std::string_view view;
      const int readErr = ks::FileReadSpan(ft, 3, c.first, c.count, read);
      EXPECT_EQ(ks::FileViewSpan(ft, 3, c.first, c.count, spare, view), readErr) << ahead << " " << c.first;
      EXPECT_EQ(view, read) << ahead << " " << c.first;
      const bool fromAhead = !view.empty() && view.data() >= held.data() && view.data() < held.data() + held.size();
      EXPECT_EQ(fromAhead, !view.empty() && ahead >= 800) << "served without a copy only from what was read ahead";
    }
    ft.injectErrno = EIO;
    ft.injectOn = ks::FileFault::Read;
    std::string spare;
    std::string_view view;
    EXPECT_EQ(ks::FileViewSpan(ft, 3, 1, 2, spare, view), ks::kErrDeviceIo) << ahead;
    EXPECT_EQ(ks::FileViewSpan(ft, 3, 1, 2, spare, view), 0) << ahead;
    EXPECT_EQ(view, bytes.substr(0, 160));
    ASSERT_EQ(ks::FileClose(ft, 3), 0);
  }
}

// True once no process of the group is left (its orphans are reaped by
// whoever adopts them, so give that a moment).
bool GroupGone(pid_t group) {
  for (int i = 0; i < 250; ++i) {
    if (kill(-group, 0) != 0 && errno == ESRCH) return true;
    usleep(20000);
  }
  return false;
}

// Output that stalls is abandoned with 24 once nothing moves for the device
// timeout: a printer command that never ends or never reads is then ended
// with everything it started (its process group), also one that ignores
// SIGTERM. Each case runs in a child that an alarm ends should it hang.
TEST(Files, StalledPrinterCommandIsAbandonedAndEndedWithItsGroup) {
  struct Case {
    const char* command;
    size_t bytes;  // written before the close
  } cases[] = {
      {"|sleep 100000", 10},
      {"|yes >/dev/null", 400000},
      {"|sleep 100000 & sleep 100000", 10},
      {"|trap '' TERM; sleep 100000", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    int status = kstest::InChild([&] {
      alarm(30);
      World w;
      w.pf.files.deviceWriteTimeoutMs = 300;
      w.env["KESTRUNE_LPT1"] = c.command;
      if (ks::FileOpenOutput(w.pf.files, 4, "Lpt1") != 0) return 1;
      pid_t pid = w.pf.files.open.at(4).command;
      int err = 0;
      for (size_t put = 0; put < c.bytes && !err; put += 1000)
        err = ks::FilePrintLine(w.pf.files, 4, std::string(998, 'x'));
      int closeErr = ks::FileClose(w.pf.files, 4);
      if ((err ? err : closeErr) != ks::kErrDeviceTimeout) return 2;
      if (!GroupGone(pid)) return 3;
      return 0;
    });
    EXPECT_EQ(status, 0);
  }
}

// A FIFO named as the report or export file whose reader stops taking data
// after the open: the writes give up with 24 instead of waiting for ever;
// a slow reader that keeps taking data is waited for.
TEST(Files, FifoWhoseReaderStopsFailsWithATimeout) {
  int status = kstest::InChild([] {
    alarm(30);
    World w;
    w.pf.files.deviceWriteTimeoutMs = 300;
    std::string fifo = w.Path("fifo");
    if (mkfifo(fifo.c_str(), 0600) != 0) return 1;
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (ks::FileOpenOutput(w.pf.files, 4, fifo) != 0) return 2;
    int err = 0;
    for (int i = 0; i < 1000 && !err; ++i) err = ks::FilePrintLine(w.pf.files, 4, std::string(998, 'x'));
    if (err != ks::kErrDeviceTimeout) return 3;
    ks::FileClose(w.pf.files, 4);
    close(reader);
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// A hang-up or SIGTERM while output waits ends the wait at once (the
// program then stores and ends): the timeout here is far beyond the alarm.
TEST(Files, EndRequestCutsEveryOutputWaitShort) {
  int status = kstest::InChild([] {
    alarm(20);
    World w;
    w.pf.files.deviceWriteTimeoutMs = 600000;
    w.env["KESTRUNE_LPT1"] = "|sleep 100000";
    std::string fifo = w.Path("fifo");
    if (mkfifo(fifo.c_str(), 0600) != 0) return 1;
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (ks::FileOpenOutput(w.pf.files, 4, "Lpt1") != 0) return 2;
    if (ks::FileOpenOutput(w.pf.files, 5, fifo) != 0) return 3;
    ks::NoteHangup(SIGTERM);
    pid_t pid = w.pf.files.open.at(4).command;
    if (ks::FileClose(w.pf.files, 4) != ks::kErrDeviceTimeout) return 4;
    if (!GroupGone(pid)) return 5;
    int err = 0;
    for (int i = 0; i < 1000 && !err; ++i) err = ks::FilePrintLine(w.pf.files, 5, std::string(998, 'x'));
    if (err != ks::kErrDeviceTimeout) return 6;
    close(reader);
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// A name the program made up itself is never written through a link
// planted there (refused with 75, the link's target untouched), an
// existing file of that name is written as asked, a new one is made; a
// name the user gave keeps following links.
TEST(Files, OwnNamesAreNeverWrittenThroughALink) {
  World w;
  ks::FileTable& ft = w.pf.files;
  const std::string victim = w.Path("victim");
  const std::string link = w.Path("kestrune.Rpt");
  std::ofstream(victim) << "mine";
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  using Open = std::function<int(const std::string&, bool)>;
  const Open opens[] = {
      [&](const std::string& n, bool own) { return ks::FileOpenOutput(ft, 4, n, own); },
      [&](const std::string& n, bool own) { return ks::FileOpenAppend(ft, 4, n, own); },
      [&](const std::string& n, bool own) { return ks::FileOpenRandom(ft, 4, n, false, 80, 0666, own); },
  };
  for (const Open& open : opens) {
    EXPECT_EQ(open(link, true), ks::kErrPathFileAccess);
    EXPECT_FALSE(ks::FileIsOpen(ft, 4));
    EXPECT_EQ(kstest::FileBytes(victim), "mine");
    // A dangling link is not made into a file either.
    std::string dangling = w.Path("dangling");
    ASSERT_EQ(symlink(w.Path("nowhere").c_str(), dangling.c_str()), 0);
    EXPECT_EQ(open(dangling, true), ks::kErrPathFileAccess);
    EXPECT_FALSE(std::filesystem::exists(w.Path("nowhere")));
    std::filesystem::remove(dangling);
    // Plain names work as ever, new or old.
    std::string plain = w.Path("plain");
    std::filesystem::remove(plain);
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(open(plain, true), 0);
      ks::FileClose(ft, 4);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(plain));
  }
  // Followed when the user named it.
  ASSERT_EQ(ks::FileOpenAppend(ft, 4, link), 0);
  EXPECT_EQ(ks::FilePrintLine(ft, 4, "more"), 0);
  ks::FileClose(ft, 4);
  EXPECT_EQ(kstest::FileBytes(victim), "mine" "more\r\n");
}

// A FIFO named as an export or report file that nobody reads: the open
// fails at once instead of holding the program.
TEST(Files, SequentialOpenOfAnUnreadFifoFailsAtOnce) {
  World w;
  ks::FileTable& ft = w.pf.files;
  ASSERT_EQ(mkfifo(w.Path("fifo").c_str(), 0600), 0);
  EXPECT_NE(ks::FileOpenAppend(ft, 4, w.Path("fifo")), 0);
  EXPECT_NE(ks::FileOpenOutput(ft, 4, w.Path("fifo")), 0);
  EXPECT_FALSE(ks::FileIsOpen(ft, 4));
  EXPECT_EQ(ks::FileOpenAppend(ft, 4, w.Path("plain.exp")), 0);
  EXPECT_EQ(ks::FilePrintLine(ft, 4, "line"), 0);
}

TEST(Files, RandomOpenTakesOnlyRegularFilesAndNewOnesGetTheModeAsked) {
  World w;
  ks::FileTable& ft = w.pf.files;
  ASSERT_EQ(mkfifo(w.Path("fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", w.Path("zero"));
  for (const char* name : {"fifo", "zero"}) {
    EXPECT_EQ(ks::FileOpenRandom(ft, 3, w.Path(name), false, 80), ks::kErrPathFileAccess) << name;
    EXPECT_EQ(ks::FileOpenRandom(ft, 3, w.Path(name), true, 80), ks::kErrPathFileAccess) << name;
    EXPECT_FALSE(ks::FileIsOpen(ft, 3));
  }
  EXPECT_TRUE(std::filesystem::is_fifo(w.Path("fifo")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/zero"));
  mode_t oldMask = umask(0);
  EXPECT_EQ(ks::FileOpenRandom(ft, 3, w.Path("private"), false, 80, 0600), 0);
  umask(oldMask);
  struct stat sb;
  ASSERT_EQ(stat(w.Path("private").c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
}

TEST(Files, UniqueFileIsAlwaysNewAndNeverFollowsAPlantedLink) {
  World w;
  ks::FileTable& ft = w.pf.files;
  Touch(w.Path("victim"));
  std::filesystem::create_symlink(w.Path("victim"), w.Path("t.AAAAAA"));
  Touch(w.Path("t.BBBBBB"));
  std::vector<std::string> suffixes = {"AAAAAA", "BBBBBB", "CCCCCC"};
  size_t next = 0;
  ft.nameSuffix = [&] { return suffixes[next++ % suffixes.size()]; };
  std::string made;
  ASSERT_EQ(ks::FileCreateUnique(ft, 3, w.Path("t."), 80, &made), 0);
  EXPECT_EQ(made, w.Path("t.CCCCCC"));
  ASSERT_EQ(ks::FileWriteRecord(ft, 3, 1, "new"), 0);
  ks::FileClose(ft, 3);
  EXPECT_EQ(kstest::FileBytes(w.Path("victim")), "x");
  EXPECT_EQ(kstest::FileBytes(w.Path("t.BBBBBB")), "x");
  EXPECT_TRUE(std::filesystem::is_symlink(w.Path("t.AAAAAA")));
  struct stat sb;
  ASSERT_EQ(stat(made.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);

  // Random names differ; an injected failure makes nothing.
  ft.nameSuffix = nullptr;
  std::string a, b;
  ASSERT_EQ(ks::FileCreateUnique(ft, 3, w.Path("r."), 80, &a), 0);
  ks::FileClose(ft, 3);
  ASSERT_EQ(ks::FileCreateUnique(ft, 3, w.Path("r."), 80, &b), 0);
  ks::FileClose(ft, 3);
  EXPECT_NE(a, b);
  ft.injectErrno = ENOSPC;
  EXPECT_EQ(ks::FileCreateUnique(ft, 3, w.Path("s."), 80, &made), ks::kErrDiskFull);
  EXPECT_EQ(made, "");
  EXPECT_FALSE(ks::FileIsOpen(ft, 3));
}

constexpr int kInUse = 200;

// What a second copy meets on path: kInUse, 0 when it got the lock, or
// the error number.
int LockFromAnotherProcess(const std::string& path, bool asUser = false) {
  return kstest::InChild([&] {
    ks::DataLock lock;
    bool inUse = false;
    int err = ks::AcquireDataLock(path, lock, &inUse);
    return inUse ? kInUse : err;
  }, asUser);
}

TEST(DataLock, EveryNameOfTheFileMeetsTheLockAlsoAfterTheStoreReplacesIt) {
  World w;
  std::string data = w.Path("kestrune.dat");
  Touch(data);
  std::filesystem::create_symlink(data, w.Path("link.dat"));
  std::filesystem::create_hard_link(data, w.Path("hard.dat"));
  ks::DataLock lock;
  bool inUse = true;
  ASSERT_EQ(ks::AcquireDataLock(w.Path("link.dat"), lock, &inUse), 0);
  ASSERT_TRUE(lock.Held());
  EXPECT_FALSE(inUse);
  for (const char* name : {"kestrune.dat", "link.dat", "hard.dat"})
    EXPECT_EQ(LockFromAnotherProcess(w.Path(name)), kInUse) << name;
  EXPECT_FALSE(std::filesystem::exists(w.Path("kestrune.lck"))) << "no file beside the data file";

  // A store writes a new file and renames it over the old one.
  int fd = open(w.Path("new").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lock.Follow(fd), 0);
  close(fd);
  std::filesystem::rename(w.Path("new"), data);
  lock.Commit();
  for (const char* name : {"kestrune.dat", "link.dat", "hard.dat"})
    EXPECT_EQ(LockFromAnotherProcess(w.Path(name)), kInUse) << name << " after the rename";

  // A replacement that did not happen leaves the lock where it was.
  fd = open(w.Path("other").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(lock.Follow(fd), 0);
  close(fd);
  lock.Abandon();
  EXPECT_EQ(LockFromAnotherProcess(w.Path("other")), 0);
  EXPECT_EQ(LockFromAnotherProcess(data), kInUse);

  // Moved to another owner, and given back.
  ks::DataLock moved = std::move(lock);
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(LockFromAnotherProcess(data), kInUse);
  moved.Release();
  EXPECT_EQ(LockFromAnotherProcess(data), 0);
  EXPECT_EQ(LockFromAnotherProcess(w.Path("hard.dat")), 0);
}

TEST(DataLock, DescriptorIsClosedOnExecUnlessAskedToStay) {
  World w;
  ks::DataLock lock;
  bool inUse = false;
  ASSERT_EQ(ks::AcquireDataLock(w.Path("kestrune.dat"), lock, &inUse), 0);
  EXPECT_TRUE(fcntl(lock.Fd(), F_GETFD) & FD_CLOEXEC);
  ASSERT_EQ(lock.KeepAcrossExec(true), 0);
  EXPECT_FALSE(fcntl(lock.Fd(), F_GETFD) & FD_CLOEXEC);
  // A file the lock follows keeps the same choice.
  int fd = open(w.Path("new").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(lock.Follow(fd), 0);
  close(fd);
  lock.Commit();
  EXPECT_FALSE(fcntl(lock.Fd(), F_GETFD) & FD_CLOEXEC);
  ASSERT_EQ(lock.KeepAcrossExec(false), 0);
  EXPECT_TRUE(fcntl(lock.Fd(), F_GETFD) & FD_CLOEXEC);
}

TEST(DataLock, OnlyARegularFileInAWritableDirectoryIsClaimed) {
  World w;
  // A new file is made for the owner only, whatever the umask.
  mode_t oldMask = umask(0);
  ks::DataLock lock;
  bool inUse = false;
  EXPECT_EQ(ks::AcquireDataLock(w.Path("new.dat"), lock, &inUse), 0);
  umask(oldMask);
  struct stat sb;
  ASSERT_EQ(stat(w.Path("new.dat").c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  lock.Release();

  ASSERT_EQ(mkfifo(w.Path("fifo.dat").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", w.Path("device.dat"));
  std::filesystem::create_directory(w.Path("dir.dat"));
  struct Case {
    const char* name;
    int error;
  } cases[] = {{"fifo.dat", 75}, {"device.dat", 75}, {"dir.dat", 75}, {"nodir/kestrune.dat", 76}};
  for (const Case& c : cases) {
    EXPECT_EQ(ks::AcquireDataLock(w.Path(c.name), lock, &inUse), c.error) << c.name;
    EXPECT_FALSE(lock.Held()) << c.name;
    EXPECT_FALSE(inUse) << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(w.Path("fifo.dat")));

  // A directory that takes no new file (the store could not replace the
  // data file): refused, whether the file exists or not.
  std::filesystem::permissions(w.dir, std::filesystem::perms(0755));
  std::filesystem::create_directory(w.Path("ro"));
  Touch(w.Path("ro/kestrune.dat"));
  std::filesystem::permissions(w.Path("ro/kestrune.dat"), std::filesystem::perms(0666));
  std::filesystem::permissions(w.Path("ro"), std::filesystem::perms(0555));
  EXPECT_EQ(LockFromAnotherProcess(w.Path("ro/kestrune.dat"), true), 70);
  EXPECT_EQ(LockFromAnotherProcess(w.Path("ro/new.dat"), true), 70);
  EXPECT_FALSE(std::filesystem::exists(w.Path("ro/new.dat")));
  std::filesystem::permissions(w.Path("ro"), std::filesystem::perms(0755));
}

}  // namespace

// A file table that goes closes every file it still holds.
TEST(Files, TableClosesWhatItHoldsWhenItGoes) {
  World w;
  int fd = -1;
  {
    ks::FileTable ft;
    ASSERT_EQ(ks::FileOpenRandom(ft, 3, w.Path("held.dat"), false, 80), 0);
    fd = ft.open[3].fd;
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
  }
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

namespace {

// The length a random file gives is the bytes past its skipped start on
// disk at every step: opened, read ahead in whole or in part, written
// (which lets the read-ahead go), skipped into, and for a file whose reads
// are kept, as its open found it.
TEST(Files, LengthFollowsTheFileThroughReadAheadWritesAndSkips) {
  World w;
  ks::FileTable& ft = w.pf.files;
  const std::string p = w.Path("len.dat");
  std::ofstream(p) << std::string(5 * 80, 'r') << "tail";
  auto onDisk = [&](long long skip) {
    struct stat sb {};
    return stat(p.c_str(), &sb) == 0 ? static_cast<long>(std::max<long long>(sb.st_size - skip, 0)) : -1L;
  };
  struct Step {
    const char* what;
    std::function<int()> run;
    long long skip;
    long unseen;  // bytes on disk the table does not see
  } steps[] = {
      {"opened", [] { return 0; }, 0, 0},
      {"read ahead past the end", [&] { return ks::FileReadAhead(ft, 3, 4096); }, 0, 0},
      {"a record written past the end", [&] { return ks::FileWriteRecord(ft, 3, 9, "nine"); }, 0, 0},
      {"read ahead again", [&] { return ks::FileReadAhead(ft, 3, 4096); }, 0, 0},
      // Bytes read ahead to the end are what the reads are served from: a
      // writer outside the table is not seen until they go.
      {"grown by another writer while read ahead", [&] { std::ofstream(p, std::ios::app) << "x"; return 0; }, 0, 1},
      {"read ahead in part", [&] { return ks::FileReadAhead(ft, 3, 160); }, 0, 0},
      {"grown by another writer", [&] { std::ofstream(p, std::ios::app) << "y"; return 0; }, 0, 0},
      {"skipped into", [&] { return ks::FileSkipBytes(ft, 3, 100); }, 100, 0},
      {"read ahead after the skip", [&] { return ks::FileReadAhead(ft, 3, 4096); }, 100, 0},
      {"skipped past the end", [&] { return ks::FileSkipBytes(ft, 3, 100000); }, 100000, 0},
  };
  ASSERT_EQ(ks::FileOpenRandom(ft, 3, p, false, 80), 0);
  for (const Step& s : steps) {
    ASSERT_EQ(s.run(), 0) << s.what;
    EXPECT_EQ(ks::FileLength(ft, 3), onDisk(s.skip) - s.unseen) << s.what;
  }
  ASSERT_EQ(ks::FileClose(ft, 3), 0);

  // The program's own image does not change while it runs: its length is
  // the one its open found.
  ASSERT_EQ(ks::FileOpenRandom(ft, 3, p, true, 80), 0);
  const long opened = onDisk(0);
  ASSERT_EQ(ks::FileKeepReads(ft, 3), 0);
  EXPECT_EQ(ks::FileLength(ft, 3), opened);
  ASSERT_EQ(ks::FileSkipBytes(ft, 3, 80), 0);
  EXPECT_EQ(ks::FileLength(ft, 3), opened - 80);
  ASSERT_EQ(ks::FileClose(ft, 3), 0);
}

}  // namespace

namespace {

// A sync takes what each kind of file allows: a regular file opened either
// way is synced, a device that takes no sync (/dev/null) is nothing to
// report, and a failed sync of a regular file is its error.
TEST(Files, SyncTakesWhatEachKindOfFileAllows) {
  World w;
  ks::FileTable& ft = w.pf.files;
  struct Case {
    const char* what;
    std::function<int()> open;
    int inject;  // errno the sync is made to fail with, 0 none
    int want;
  } cases[] = {
      {"a regular file in records", [&] { return ks::FileOpenRandom(ft, 4, w.Path("s.dat"), false, 80); }, 0, 0},
      {"a regular file in sequence", [&] { return ks::FileOpenOutput(ft, 4, w.Path("s.txt")); }, 0, 0},
      {"the null device in sequence", [&] { return ks::FileOpenOutput(ft, 4, "/dev/null"); }, 0, 0},
      {"a regular file whose sync fails", [&] { return ks::FileOpenRandom(ft, 4, w.Path("s.dat"), false, 80); },
       EIO, ks::kErrDeviceIo},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.open(), 0) << c.what;
    if (c.inject) {
      ft.injectErrno = c.inject;
      ft.injectOn = ks::FileFault::Sync;
    }
    EXPECT_EQ(ks::FileSync(ft, 4), c.want) << c.what;
    ASSERT_EQ(ks::FileClose(ft, 4), 0) << c.what;
  }
}

}  // namespace
