// Guarded file operations (skip on a pending error, first error wins, names
// trimmed, trace tags) and the error messages.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ui/ui.h"
#include "help_fixture_test.h"
#include "store/store.h"

using namespace ks;

namespace {


}  // namespace

// The first failure stays in the caller's error variable, and each guarded step that is handed it
// does nothing while it is nonzero. File 5 is opened through a separate variable, so it is a
// working target and the skipped writes to it can only be explained by the pending error.
TEST(GuardedFiles, FailedOpenSkipsTheWritesRunsTheCloseAndIsReported) {
  kstest::World w;
  w.Defaults();
  int other = 0;
  GuardedOpenOutput(w.st, w.pf, w.Path("other.txt"), 5, other);
  ASSERT_EQ(other, 0);

  int error = 0;
  GuardedOpenOutput(w.st, w.pf, w.Path("missing/dir/report.txt"), 4, error);
  int openError = error;
  EXPECT_GT(openError, 0);
  GuardedPrintLine(w.st, w.pf, 4, "line one", error);   // would fail on its own
  GuardedPrintLine(w.st, w.pf, 5, "line two", error);   // would succeed
  GuardedPrinterLine(w.st, w.pf, 51, "line three", error);
  GuardedWriteRecord(w.st, w.pf, "rec", 5, 1, error);
  // The close takes no error variable, so a pending failure cannot hold it back and file 5 does
  // not stay open.
  GuardedClose(w.st, w.pf, 5);
  EXPECT_EQ(error, openError);
  EXPECT_FALSE(FileIsOpen(w.pf.files, 5));
  // An empty file proves that neither "line two" nor the record reached file 5, although it was
  // open for output at the time.
  EXPECT_EQ(kstest::FileBytes(w.Path("other.txt")), "");
}

// The store's events show on the host of the context they are handed: a
// context of a file table alone runs the same steps with the screen's
// events installed, and its trace reaches no screen and waits for no key.
TEST(GuardedFiles, AFileTableAloneRunsTheStepsAndItsTraceShowsNowhere) {
  for (bool onPlatform : {false, true}) {
    SCOPED_TRACE(onPlatform ? "platform" : "file table alone");
    kstest::World w;
    w.Defaults();
    w.st.sw.debug = true;  // every trace tag is shown and waits for a key
    w.keys.Push("x");
    std::string before = w.Row(21);
    StoreContext alone(w.pf.files);
    // One arm is a temporary, so the conditional yields a temporary in both cases, copying alone
    // when it is chosen. Binding it to a const reference keeps it alive to the end of the loop
    // body.
    const StoreContext& sc = onPlatform ? StoreContext(w.pf) : alone;
    int error = 0;
    GuardedOpenOutput(w.st, sc, w.Path("out.txt"), 4, error);
    GuardedPrintLine(w.st, sc, 4, "kept", error);
    GuardedClose(w.st, sc, 4);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(kstest::FileBytes(w.Path("out.txt")), "kept\r\n");
    if (onPlatform) {
      // Each tag replaces the one before it on row 21, so the close's tag is the one left. The
      // empty queue shows that a tag's wait took the key.
      EXPECT_NE(w.Row(21).find("cl 4"), std::string::npos) << w.Row(21);
      EXPECT_TRUE(w.keys.queue.empty());
    } else {
      EXPECT_EQ(w.Row(21), before);
      EXPECT_EQ(w.keys.queue.size(), 1u);
    }
  }
}

// The injected ENOSPC comes back as error 61. The file must then hold only "kept": the failing
// line leaves no partial text, and the line after it is skipped because 61 is still pending.
TEST(GuardedFiles, FirstFailureWinsAndLaterStepsAreSkipped) {
  kstest::World w;
  w.Defaults();
  int error = 0;
  GuardedOpenOutput(w.st, w.pf, w.Path("out.txt"), 4, error);
  GuardedPrintLine(w.st, w.pf, 4, "kept", error);
  w.pf.files.injectErrno = ENOSPC;
  GuardedPrintLine(w.st, w.pf, 4, "lost", error);
  GuardedPrintLine(w.st, w.pf, 4, "skipped", error);
  GuardedClose(w.st, w.pf, 4);
  EXPECT_EQ(error, 61);
  EXPECT_EQ(kstest::FileBytes(w.Path("out.txt")), "kept\r\n");
}

// Each open pads the name differently. If the append did not trim its name to the same path as the
// first open, "b" would not follow "a" in a.txt.
TEST(GuardedFiles, NamesLoseTheirOuterSpaces) {
  kstest::World w;
  w.Defaults();
  int error = 0;
  GuardedOpenOutput(w.st, w.pf, "   " + w.Path("a.txt") + "  ", 4, error);
  GuardedPrintLine(w.st, w.pf, 4, "a", error);
  GuardedClose(w.st, w.pf, 4);
  GuardedOpenAppend(w.st, w.pf, "  " + w.Path("a.txt"), 4, error);
  GuardedPrintLine(w.st, w.pf, 4, "b", error);
  GuardedClose(w.st, w.pf, 4);
  GuardedOpenRandom(w.st, w.pf, " " + w.Path("r.dat") + " ", 4, "w", 80, error);
  GuardedWriteRecord(w.st, w.pf, "x", 4, 1, error);
  GuardedClose(w.st, w.pf, 4);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(kstest::FileBytes(w.Path("a.txt")), "a\r\nb\r\n");
  // A record is filled with spaces to 80 bytes and has no line ending, unlike the CR LF that ends
  // each printed line.
  EXPECT_EQ(kstest::FileBytes(w.Path("r.dat")), helpfix::Pad("x"));
}

// The 100-character record must be cut to 80, or it would run into record 2 at byte 80. With two
// records written, record 3 is the first one past the end.
TEST(GuardedFiles, RecordsAreEightyBytesAndReadsPastTheEndFail) {
  kstest::World w;
  w.Defaults();
  int error = 0;
  GuardedOpenRandom(w.st, w.pf, w.Path("r.dat"), 4, "rw", 80, error);
  GuardedWriteRecord(w.st, w.pf, std::string(100, 'L'), 4, 1, error);
  GuardedWriteRecord(w.st, w.pf, "short", 4, 2, error);
  std::string buffer;
  GuardedReadRecord(w.st, w.pf, buffer, 4, 1, error);
  EXPECT_EQ(buffer, std::string(80, 'L'));
  GuardedReadRecord(w.st, w.pf, buffer, 4, 2, error);
  EXPECT_EQ(buffer, helpfix::Pad("short"));
  ASSERT_EQ(error, 0);
  GuardedReadRecord(w.st, w.pf, buffer, 4, 3, error);
  EXPECT_EQ(error, kErrPastEnd);
  EXPECT_EQ(buffer, helpfix::Pad("short"));  // the buffer keeps its last record
  GuardedClose(w.st, w.pf, 4);

  // A fresh variable is needed because error still holds kErrPastEnd, which would make this open
  // and write skip themselves.
  int readOnly = 0;
  GuardedOpenRandom(w.st, w.pf, w.Path("r.dat"), 4, "r", 80, readOnly);
  GuardedWriteRecord(w.st, w.pf, "no", 4, 1, readOnly);
  EXPECT_GT(readOnly, 0);
  GuardedClose(w.st, w.pf, 4);
}

TEST(GuardedFiles, KillRemovesMatchingFiles) {
  kstest::World w;
  w.Defaults();
  std::ofstream(w.Path("swap.000")) << "x";
  std::ofstream(w.Path("swap.001")) << "x";
  int error = 0;
  GuardedKill(w.st, w.pf, w.Path("swap.0*"), error);
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(std::filesystem::exists(w.Path("swap.000")));
  EXPECT_FALSE(std::filesystem::exists(w.Path("swap.001")));
  // The first kill left error at 0, so this one really runs; a pattern that matches nothing is
  // reported as an error.
  GuardedKill(w.st, w.pf, w.Path("swap.0*"), error);
  EXPECT_EQ(error, kErrFileNotFound);
}

// The 100 characters are cut to 80 before CR LF is added, so the first line takes 82 bytes. A form
// feed is passed through and gets a CR LF as well.
TEST(GuardedPrinterLine, LinesToAPrinterAreCutTo80) {
  kstest::World w;
  w.Defaults();
  int error = 0;
  GuardedOpenOutput(w.st, w.pf, w.Path("lpt.txt"), 4, error);
  GuardedPrinterLine(w.st, w.pf, 51, std::string(100, 'a'), error);
  GuardedPrinterLine(w.st, w.pf, 71, "\f", error);
  GuardedClose(w.st, w.pf, 4);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(kstest::FileBytes(w.Path("lpt.txt")), std::string(80, 'a') + "\r\n\f\r\n");
}

// For kPrinterScreen each line becomes an 80-byte record without CR LF, written after the previous
// one though no record number is passed. The three calls give 240 bytes: padded text, a blank
// record for the form feed, and 90 z's cut to 80.
TEST(GuardedPrinterLine, ScreenLinesFollowTheCurrentRecordAndFormFeedsGoBlank) {
  kstest::World w;
  w.Defaults();
  int error = 0;
  GuardedOpenRandom(w.st, w.pf, w.Path("k.Rpt"), 4, "w", 80, error);
  GuardedPrinterLine(w.st, w.pf, kPrinterScreen, "first", error);
  GuardedPrinterLine(w.st, w.pf, kPrinterScreen, "\f", error);
  GuardedPrinterLine(w.st, w.pf, kPrinterScreen, std::string(90, 'z'), error);
  GuardedClose(w.st, w.pf, 4);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(kstest::FileBytes(w.Path("k.Rpt")),
            helpfix::Pad("first") + std::string(80, ' ') + std::string(80, 'z'));
}

// The steps share one error variable, so their order matters. Reading record 9 sets 62, and the
// print to file 7, which was never opened, is skipped but still shows its tag with the pending 62.
// The open's tag keeps the leading space of the name as it was given.
TEST(GuardedFiles, TraceTagsNameTheOperationItsArgumentsAndResult) {
  kstest::World w;
  w.Defaults();
  w.st.sw.debug = true;
  w.keys.idleBudget = 0;  // every tag's key wait answers at once
  std::string name = " " + w.Path("t.dat");
  std::string buffer;
  struct Step {
    std::function<void(int&)> run;
    std::string tag;
  } steps[] = {
      {[&](int& e) { GuardedOpenRandom(w.st, w.pf, name, 4, "rw", 80, e); },
       "or" + name + " 4rw 0"},
      {[&](int& e) { GuardedWriteRecord(w.st, w.pf, "x", 4, 2, e); }, "PR 4 2 0"},
      {[&](int& e) { GuardedPrinterLine(w.st, w.pf, kPrinterScreen, "y", e); }, "pl 0"},
      {[&](int& e) { GuardedReadRecord(w.st, w.pf, buffer, 4, 9, e); }, "gr 4 9 62"},
      {[&](int& e) { GuardedPrintLine(w.st, w.pf, 7, "z", e); }, "wr 7 62"},
  };
  int error = 0;
  for (Step& s : steps) {
    s.run(error);
    std::string row = RowText(w.pf.screen, 21);
    // A tag sits at the right edge of the 80 columns with dashes before it: "pl 0" has 4
    // characters, so it starts at offset 76 after 76 dashes.
    EXPECT_EQ(row.substr(80 - s.tag.size()), s.tag);
    EXPECT_EQ(row.substr(0, 80 - s.tag.size()), std::string(80 - s.tag.size(), '-'));
  }
  EXPECT_EQ(error, kErrPastEnd);
}

TEST(ShowErrorMessage, ChoosesTheMessageByNumberAndShowsTheNumber) {
  kstest::World w;
  helpfix::UseHelpStore(w);
  struct Case {
    int error, message;
  } cases[] = {
      {53, 32}, {71, 33}, {61, 34}, {70, 35}, {75, 36}, {67, 37}, {57, 38}, {52, 64},
      {64, 64}, {76, 64}, {22, 54}, {24, 54}, {27, 54}, {29, 54}, {62, 31}, {30, 31}, {5, 31},
  };
  for (const Case& c : cases) {
    int error = c.error;
    ShowErrorMessage(w.st, w.pf, error);
    // Showing the message also clears the caller's error, so later guarded steps can run again.
    EXPECT_EQ(error, 0);
    EXPECT_EQ(w.Row(22), helpfix::MessageLine(c.message, 1)) << c.error;
    EXPECT_EQ(w.Row(24).substr(0, 14), helpfix::MessageLine(c.message, 3).substr(0, 14));
    char num[8];
    std::snprintf(num, sizeof num, "%3d", c.error);
    // The number is right-aligned in three columns from offset 76 and followed by a space, so
    // error 5 reads as two spaces, "5" and a space.
    EXPECT_EQ(RowText(w.pf.screen, 24).substr(76, 4), std::string(num) + " ") << c.error;
    EXPECT_EQ(GetByte(w.st.sb, pos::kHelpState), 's');
  }
}

TEST(ShowErrorMessage, BeepsWhenWarningSoundsAreOn) {
  for (char sounds : {'y', 'n'}) {
    kstest::World w;
    helpfix::UseHelpStore(w);
    SetByte(w.st.sb, pos::kWarningSounds, static_cast<uint8_t>(sounds));
    int error = 71;
    ShowErrorMessage(w.st, w.pf, error);
    EXPECT_EQ(w.pf.sounds, sounds == 'y' ? 1 : 0);
  }
}

// The error display names the file the failure concerned and the system's
// text in the help's last line, for that failure only.
TEST(ShowErrorMessage, NamesTheFailedFileWithTheSystemsText) {
  kstest::World w;
  helpfix::UseHelpStore(w);
  const std::string missing = w.Path("no/such/dir/report.txt");
  int error = 0;
  GuardedOpenOutput(w.st, w.pf, missing + "   ", 4, error);
  ASSERT_EQ(error, 76);
  ShowErrorMessage(w.st, w.pf, error);
  EXPECT_EQ(w.Row(22), helpfix::MessageLine(64, 1));
  // The failure line replaces the message's third line in the first 75 columns, leaving the number
  // at offset 76 untouched. The name appears without the trailing spaces passed to the open.
  EXPECT_EQ(RowText(w.pf.screen, 24).substr(0, 75),
            FailureLine(missing, "No such file or directory", 75));
  EXPECT_EQ(RowText(w.pf.screen, 24).substr(76, 4), " 76 ");
  // Shown once: a later error of another source shows the message alone.
  error = 70;
  ShowErrorMessage(w.st, w.pf, error);
  EXPECT_EQ(w.Row(24).substr(0, 14), helpfix::MessageLine(35, 3).substr(0, 14));
  // A failure on an open file (an input/output error on a write) names the
  // file it was opened as.
  error = 0;
  GuardedOpenOutput(w.st, w.pf, w.Path("out.txt"), 5, error);
  ASSERT_EQ(error, 0);
  // The print call is given only file number 5, so the name shown below has to be remembered from
  // the open. EIO is reported as error 57.
  w.pf.files.injectErrno = EIO;
  GuardedPrintLine(w.st, w.pf, 5, "line", error);
  ASSERT_EQ(error, 57);
  ShowErrorMessage(w.st, w.pf, error);
  EXPECT_EQ(RowText(w.pf.screen, 24).substr(0, 75),
            FailureLine(w.Path("out.txt"), std::strerror(EIO), 75));
  GuardedClose(w.st, w.pf, 5);
}

// The result is exactly width characters, padded with spaces when short. In the long-name case ":
// No space" takes 10 of 24, leaving 14 for the name: three dots and its last 11 characters,
// "g/dir/a.Rpt". When the text alone is too long, as at width 6, the name shrinks to the dots and
// the text is cut to the one character that still fits.
TEST(FailureLine, KeepsTheFileNameAndTheTextWithinTheWidth) {
  struct Case {
    const char* what;
    std::string name, text;
    size_t width;
    std::string want;
  } cases[] = {
      {"fits", "/tmp/a.Rpt", "Permission denied", 30, "/tmp/a.Rpt: Permission denied "},
      {"no system text", "Lpt1", "", 8, "Lpt1    "},
      {"long name loses its start", "/very/long/dir/a.Rpt", "No space", 24,
       "...g/dir/a.Rpt: No space"},
      {"text longer than the line", "a", "abcdefghij", 6, "...: a"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureLine(c.name, c.text, c.width), c.want) << c.what;
}
