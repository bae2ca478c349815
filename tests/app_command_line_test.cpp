// The command line parser, the base name rules and the usage text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/kestrune.h"
#include "store/store.h"

namespace {

using ks::ParseCommandLine;
using ks::Switches;

// One row of the parser table. The args go to ParseCommandLine as they stand; base is compared
// with baseArg, and flags with the string FlagsOf builds from the result.
struct ParseCase {
  std::vector<std::string> args;
  std::string base;
  std::string flags;  // letters of the switches expected on, "V" for --version
};

// The letters come out in the fixed order of these tests, not in the order typed, so a row must
// spell its flags that way: "/K/N/S/E/D/M/P" is expected as "PMKNSED". A field without a letter
// here, such as exportRecords, goes unnoticed by the table.
std::string FlagsOf(const Switches& s) {
  std::string f;
  if (s.usage) f += '?';
  if (s.quiet) f += 'X';
  if (s.popDown) f += 'P';
  if (s.manual) f += 'M';
  if (s.open) f += 'O';
  if (s.keys) f += 'K';
  if (s.noOpen) f += 'N';
  if (s.stopMatching) f += 'S';
  if (s.close) f += 'C';
  if (s.diskSwap) f += 'E';
  if (s.debug) f += 'D';
  if (s.version) f += 'V';
  return f;
}

// Parsing itself reports no error. An empty word is passed over, the first name wins over a
// second, and a group with one unknown letter becomes a name as a whole.
TEST(AppCommandLine, ParsesSwitchGroupsAndTheBaseName) {
  const ParseCase cases[] = {
      {{}, "", ""},
      {{"/X"}, "", "X"},
      {{"/x", "/o"}, "", "XO"},
      {{"/X/O"}, "", "XO"},
      {{"-X", "-c"}, "", "XC"},
      {{"/?"}, "", "?"},
      {{"--help"}, "", "?"},
      {{"-h"}, "", "?"},
      {{"--version"}, "", "V"},
      {{"work", "/X", "/O"}, "work", "XO"},
      {{"/X", "work.abc"}, "work.abc", "X"},
      {{"/home/me/time/work", "/K/N/S/E/D/M/P"}, "/home/me/time/work", "PMKNSED"},
      {{"  spaced  ", "/X"}, "spaced", "X"},
      {{"/XO"}, "/XO", ""},         // not made only of switches: a name
      {{"/Xq"}, "/Xq", ""},
      {{"first", "second"}, "first", ""},
      {{"", "work"}, "work", ""},
  };
  for (const ParseCase& c : cases) {
    Switches s = ParseCommandLine(c.args);
    std::string joined;
    // The brackets keep empty and blank-padded words visible in a failure message: {"", "work"}
    // prints as [][work].
    for (const std::string& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(s.baseArg, c.base) << joined;
    EXPECT_EQ(FlagsOf(s), c.flags) << joined;
  }
}

// An empty result means the command line is accepted. The refusals check only that some text came
// back, so its wording may change. This check is stricter than the parser, which takes "/XO" as a
// name and drops a second name silently.
TEST(AppCommandLine, ReportsUnknownSwitchesAndSecondNames) {
  EXPECT_EQ(ks::CommandLineProblem({"work", "/X", "-O"}), "");
  EXPECT_NE(ks::CommandLineProblem({"-q"}), "");
  EXPECT_NE(ks::CommandLineProblem({"--quiet"}), "");
  EXPECT_NE(ks::CommandLineProblem({"one", "two"}), "");
  EXPECT_EQ(ks::CommandLineProblem({"/abs/path/work", "/X"}), "");
  // Short words after "/" are switches or unknown switches; a long part or
  // a dot makes a path.
  for (const char* word : {"/Q", "/XQ", "/X/Q", "/XO", "/abc", "/", "/a/b"})
    EXPECT_NE(ks::CommandLineProblem({word}), "") << word;
  for (const char* word : {"/X/O", "/x", "/srv/work", "/t.d", "/home/u/w", "/ab/work"})
    EXPECT_EQ(ks::CommandLineProblem({word}), "") << word;
  // Short parts under a directory that exists name a data file.
  const std::string shortDir = "/tmp/k" + std::to_string(getpid() % 100);
  // The directory must exist before the words are checked. The pid is cut to two digits so that no
  // part of the path exceeds three characters; a longer part would pass as a path by itself and
  // prove nothing about the directory.
  mkdir(shortDir.c_str(), 0700);
  for (const std::string& word : {std::string("/tmp/w"), shortDir + "/w1", shortDir + "/ab"})
    EXPECT_EQ(ks::CommandLineProblem({word, "--status"}), "") << word;
  EXPECT_NE(ks::CommandLineProblem({shortDir + "/no/w"}), "");  // its directory is not there
  rmdir(shortDir.c_str());
}

// The argument wins over the environment value, and that over the default. The cut falls at the
// first dot of the last component, so "time.x.y" gives "time", while a component starting with a
// dot stays whole.
TEST(AppCommandLine, BaseNameCutsOnlyTheLastComponent) {
  struct Case {
    const char *def, *env, *arg, *want;
  } cases[] = {
      {"/opt/ks/kestrune", "", "", "/opt/ks/kestrune"},
      {"/opt/ks/kestrune", "/data/mine.dat", "", "/data/mine"},
      {"/opt/ks/kestrune", "/data/mine", "work.abc", "work"},
      {"/home/u/.local/share/kestrune/kestrune", "", "", "/home/u/.local/share/kestrune/kestrune"},
      {"", "", "/home/u/.config/time.x.y", "/home/u/.config/time"},
      {"", "", "./work.abc", "./work"},
      {"", "", ".hidden", ".hidden"},
      {"", "", "dir.d/.hidden.dat", "dir.d/.hidden.dat"},
  };
  for (const Case& c : cases) EXPECT_EQ(ks::ChooseBaseName(c.def, c.env, c.arg), c.want) << c.arg;
}

TEST(AppCommandLine, UsageTextFitsTheScreenAndNamesEverySwitch) {
  std::vector<std::string> lines = ks::UsageText();
  std::string all;
  EXPECT_LE(lines.size(), 24u);  // one screen
  for (const std::string& l : lines) {
    EXPECT_LE(l.size(), 80u);
    // The empty test comes first because back() must not be called on an empty string.
    EXPECT_TRUE(l.empty() || l.back() != ' ');
    all += l + "\n";
  }
  for (const char* sw : {"/?", "/X", "/P", "/M", "/O", "/K", "/N", "/S", "/C", "/E", "/D", "KSK1",
                         "KESTRUNE"})
    EXPECT_NE(all.find(sw), std::string::npos) << sw;
}

}  // namespace

namespace {

// The long options keep their values after "="; a value never names the
// data file, the word that starts with neither "-" nor "/" does, wherever.
TEST(AppCommandLine, LongOptionsTakeTheirValuesAndLeaveTheNameToTheWord) {
  Switches s = ParseCommandLine({"--export=json", "--from=2026-01-02", "work", "--to=2026-02-03", "--archive"});
  EXPECT_TRUE(s.exportRecords);
  EXPECT_EQ(s.exportFormat, "json");
  EXPECT_EQ(s.from, "2026-01-02");
  EXPECT_EQ(s.to, "2026-02-03");
  EXPECT_TRUE(s.archive);
  EXPECT_EQ(s.baseArg, "work");
  // The result replaces the whole of s, so the empty baseArg below shows that a path given as a
  // value is not taken for the name.
  s = ParseCommandLine({"--import=/data/tw.json", "--report=out.txt"});
  EXPECT_EQ(s.importFile, "/data/tw.json");
  EXPECT_EQ(s.reportFile, "out.txt");
  EXPECT_EQ(s.baseArg, "");
  EXPECT_EQ(ks::CommandLineProblem({"--export=json", "work", "--purge"}), "");
  EXPECT_NE(ks::CommandLineProblem({"--archive=yes"}), "");
  EXPECT_NE(ks::CommandLineProblem({"--export", "--to=2026-13-01"}), "");
  int day = 0;
  EXPECT_TRUE(ks::ParseIsoDate("2024-02-29", day));
  EXPECT_EQ(day, ks::DayNumber(2024, 2, 29));
  EXPECT_FALSE(ks::ParseIsoDate("2023-02-29", day));
  // A real calendar date can still be refused for its year.
  EXPECT_FALSE(ks::ParseIsoDate("2051-01-01", day));
}

}  // namespace
