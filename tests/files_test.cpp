// The numbered-file table: records, sequential output, devices, wildcard
// delete and the mapping of system errors to the program's error numbers.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_lock.h"
#include "platform/files.h"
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

TEST(DataLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  World w;
  std::string data = w.Path("kestrune.dat"), message;
  EXPECT_EQ(ks::DataLockName(data), w.Path("kestrune.lck"));
  int first = ks::AcquireDataLock(data, message);
  ASSERT_GE(first, 0) << message;
  EXPECT_EQ(message, "");
  // A store renames a new data file over the old one; the lock stays held.
  Touch(w.Path("kestrune.dat.tmp"));
  std::filesystem::rename(w.Path("kestrune.dat.tmp"), data);
  EXPECT_EQ(ks::AcquireDataLock(data, message), -1);
  EXPECT_NE(message.find(data), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos);
  ks::ReleaseDataLock(first);
  int again = ks::AcquireDataLock(data, message);
  EXPECT_GE(again, 0) << message;
  ks::ReleaseDataLock(again);
  EXPECT_EQ(ks::AcquireDataLock(w.Path("nodir/kestrune.dat"), message), -1);
  EXPECT_NE(message.find(w.Path("nodir/kestrune.lck")), std::string::npos) << message;
}

}  // namespace
