// The real program end to end: in a pseudo-terminal (keys, screen, a second
// copy, a closed window) and without a terminal (quiet runs, refusals).
#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <fstream>

#include "app_fixture_test.h"
#include "support/program_dir.h"
#include "support/pty_screen.h"

namespace {

using apptest::Slots;
using apptest::StopOf;
using kstest::PtyOptions;
using kstest::PtyScreen;
namespace xkey = kstest::xkey;

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Each test gets a directory with its own copy of the program, so the
// first-run files land there and the default data file is its own.
class AppE2E : public kstest::ProgramDirTest {
 protected:
  void StartInTerminal(PtyScreen& t, std::vector<std::string> args, bool frozen = false,
                       std::map<std::string, std::string> env = {}) {
    StartDataScreen(t, std::move(args), frozen, std::move(env));
  }

  // Runs the program with no terminal: standard input from /dev/null,
  // standard error into err.txt. Returns the exit status.
  // With asUser, a test run as root runs the program as the user nobody,
  // so that file permissions count.
  int RunWithoutTerminal(const std::vector<std::string>& args, bool asUser = false) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(120);
      int in = open("/dev/null", O_RDONLY);
      int err = open(Path("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int out = open(Path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(binary.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      if (asUser && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(125);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::vector<std::string> WithKey(const std::string& key) {
    std::vector<std::string> out;
    for (const std::string& s : Slots(kstest::FileBytes(Path("work.dat"))))
      if (Trimmed(s.substr(0, 10)) == key) out.push_back(s);
    return out;
  }
};

TEST_F(AppE2E, StartTypeStopAndQuitStoresTheClosedRecord) {
  PtyScreen t;
  StartInTerminal(t, {"work"});
  t.Send(xkey::F(5));
  t.Pump(200);
  t.Type("Zork");
  t.Pump(200);
  t.Send(xkey::F(6));
  t.Pump(200);
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  std::vector<std::string> zork = WithKey("Zork");
  ASSERT_EQ(zork.size(), 1u);
  EXPECT_GT(StopOf(zork[0]), 0);
  EXPECT_FALSE(t.AltScreen());  // the terminal was given back
  EXPECT_NE(t.Text().find(ks::kFarewellText), std::string::npos) << t.Text();
}

TEST_F(AppE2E, DataScreenShowsTheKeyBarAndTheClockLine) {
  PtyScreen t;
  StartInTerminal(t, {"work"});
  // The record opened at start runs, so the bar holds "[F6]=Stop" and its
  // first line ends with the F7 caption.
  EXPECT_EQ(t.Row(25).substr(0, 11), "[Esc]=Quit ") << t.Row(25);
  EXPECT_NE(t.Row(25).find("[F5]=Start"), std::string::npos) << t.Row(25);
  EXPECT_NE(t.Row(25).find("[F6]=Stop"), std::string::npos) << t.Row(25);
  EXPECT_NE(t.Row(22).find("Help messages will appear"), std::string::npos) << t.Text();
  std::string row1 = t.RowRaw(1);
  EXPECT_EQ(row1.substr(72, 5), " 9:00") << row1;
  EXPECT_EQ(row1.substr(0, 7), "20Dec26") << row1;
  // Moving to the next field clears the help and the bar's second line shows.
  t.Send(xkey::Enter);
  ASSERT_TRUE(t.WaitForRow(24, "[F9]=Print")) << t.Text();
  EXPECT_EQ(t.Row(24).find("[F8]=NewLine"), std::string::npos) << t.Row(24);  // not after help
  EXPECT_NE(t.Row(24).find("[Home]"), std::string::npos) << t.Row(24);
  // The clock moves on by itself.
  EXPECT_TRUE(t.WaitUntil([&] { return t.RowRaw(1).substr(72, 5) == " 9:01"; }, 20000))
      << t.Row(1);
  t.SendEsc();
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_F(AppE2E, SecondCopyOnTheSameFileIsRefused) {
  PtyScreen first;
  StartInTerminal(first, {"work"});
  std::string before = kstest::FileBytes(Path("work.dat"));
  PtyScreen second;
  PtyOptions o;
  o.args = {"work"};
  o.cwd = dir.string();
  ASSERT_TRUE(second.Start(binary, o));
  EXPECT_EQ(second.WaitExit(), 1);
  second.Pump(100);
  EXPECT_NE(second.Text().find("in use by another run"), std::string::npos) << second.Text();
  EXPECT_EQ(kstest::FileBytes(Path("work.dat")), before);
  EXPECT_EQ(RunWithoutTerminal({"work", "/X", "/O"}), 1);
  EXPECT_NE(kstest::FileBytes(Path("err.txt")).find("work.dat"), std::string::npos);
  EXPECT_EQ(kstest::FileBytes(Path("work.dat")), before);
  // Other names of the same file meet the same lock.
  std::filesystem::create_symlink(Path("work.dat"), Path("link.dat"));
  std::filesystem::create_hard_link(Path("work.dat"), Path("hard.dat"));
  std::filesystem::create_directory(Path("sub"));
  for (const std::string name : {"link", "hard", " sub/../work"}) {
    EXPECT_EQ(RunWithoutTerminal({name, "/X", "/O"}), 1) << name;
    EXPECT_NE(kstest::FileBytes(Path("err.txt")).find("in use by another run"), std::string::npos) << name;
    EXPECT_EQ(kstest::FileBytes(Path("work.dat")), before) << name;
  }
  first.SendEsc();
  EXPECT_EQ(first.WaitExit(), 0);
  // The copy that ran stored its file by replacing it; a copy started now
  // on the link finds it free.
  EXPECT_NE(kstest::FileBytes(Path("work.dat")), before);
  EXPECT_EQ(RunWithoutTerminal({"link", "/X"}), 0) << kstest::FileBytes(Path("err.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.dat")));
}

TEST_F(AppE2E, DataFileThatCannotBeUsedIsNamedWithItsReasonAndLeftAlone) {
  ASSERT_EQ(mkfifo(Path("fifo.dat").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", Path("zero.dat"));
  std::filesystem::create_directory(Path("ro"));
  std::filesystem::create_directory(Path("ro/old"));
  std::ofstream(Path("ro/old/work.dat")) << std::string(80, 'x');
  std::filesystem::permissions(Path("ro/old/work.dat"), std::filesystem::perms(0666));
  std::filesystem::permissions(Path("ro"), std::filesystem::perms(0555));
  std::filesystem::permissions(Path("ro/old"), std::filesystem::perms(0555));
  struct Case {
    std::string base;
    bool asUser;
    std::string reason;
  } cases[] = {
      {"fifo", false, "<<fifo.dat>> reason #75"},
      {"zero", false, "<<zero.dat>> reason #75"},
      {"nodir/work", false, "<<nodir/work.dat>> reason #76"},
      {"ro/work", true, "<<ro/work.dat>> reason #70"},
      {"ro/old/work", true, "<<ro/old/work.dat>> reason #70"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunWithoutTerminal({c.base, "/X", "/O"}, c.asUser), 1) << c.base;
    std::string err = kstest::FileBytes(Path("err.txt"));
    EXPECT_NE(err.find("Could not open file: " + c.reason), std::string::npos) << c.base << ": " << err;
    EXPECT_EQ(err.find("lock"), std::string::npos) << err;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(Path("fifo.dat")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/zero"));
  EXPECT_FALSE(std::filesystem::exists(Path("ro/work.dat")));
  EXPECT_EQ(kstest::FileBytes(Path("ro/old/work.dat")), std::string(80, 'x'));
  std::filesystem::permissions(Path("ro"), std::filesystem::perms(0755));
  std::filesystem::permissions(Path("ro/old"), std::filesystem::perms(0755));
}

TEST_F(AppE2E, ClosedWindowStoresThePendingEdit) {
  PtyScreen t;
  StartInTerminal(t, {"work"});
  t.Send(xkey::F(5));
  t.Type("Zork");
  ASSERT_TRUE(t.WaitForText("Zork")) << t.Text();
  t.Hangup();
  EXPECT_EQ(t.WaitExit(), 0);
  std::vector<std::string> zork = WithKey("Zork");
  EXPECT_EQ(zork.size(), 1u);
}

TEST_F(AppE2E, QuietOpenNeedsNoTerminal) {
  ASSERT_EQ(RunWithoutTerminal({"work", "/X", "/O"}), 0) << kstest::FileBytes(Path("err.txt"));
  int open = 0;
  for (const std::string& s : Slots(kstest::FileBytes(Path("work.dat"))))
    if (apptest::DateOf(s) > 0 && apptest::StartOf(s) > 0 && StopOf(s) == 0) ++open;
  EXPECT_EQ(open, 1);
  EXPECT_EQ(kstest::FileBytes(Path("err.txt")), "");
  EXPECT_TRUE(std::filesystem::exists(Path("kestrune.doc")));
  EXPECT_EQ(access(Path("ks").c_str(), X_OK), 0);
}

TEST_F(AppE2E, InteractiveRunWithoutATerminalEndsWithOneLine) {
  EXPECT_EQ(RunWithoutTerminal({"work"}), 1);
  std::string err = kstest::FileBytes(Path("err.txt"));
  EXPECT_NE(err.find("/X"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(std::filesystem::exists(Path("work.dat")));
}

TEST_F(AppE2E, UsageVersionAndBadSwitches) {
  EXPECT_EQ(RunWithoutTerminal({"--help"}), 0);
  EXPECT_NE(kstest::FileBytes(Path("out.txt")).find("/X"), std::string::npos);
  EXPECT_EQ(RunWithoutTerminal({"--version"}), 0);
  EXPECT_EQ(kstest::FileBytes(Path("out.txt")), "kestrune 1.0.0\n");
  EXPECT_EQ(RunWithoutTerminal({"-q"}), 1);
  EXPECT_NE(kstest::FileBytes(Path("err.txt")).find("-q"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Path("kestrune.dat")));
}

TEST_F(AppE2E, DamagedHelpStoreEndsWithAMessage) {
  // Cut the program short: its HelpStore block is gone.
  std::filesystem::resize_file(binary, std::filesystem::file_size(binary) - 8000);
  EXPECT_EQ(RunWithoutTerminal({"work", "/X"}), 1);
  EXPECT_NE(kstest::FileBytes(Path("err.txt")).find("help texts"), std::string::npos)
      << kstest::FileBytes(Path("err.txt"));

  // In a terminal the message is shown, and stays readable on the terminal
  // once the program has given it back.
  PtyScreen t;
  PtyOptions o;
  o.args = {"work"};
  o.cwd = dir.string();
  ASSERT_TRUE(t.Start(binary, o));
  EXPECT_EQ(t.WaitExit(), 1);
  t.Pump(200);
  EXPECT_FALSE(t.AltScreen());
  EXPECT_NE(t.Text().find("help texts"), std::string::npos) << t.Text();
}

}  // namespace

namespace {

// A window closed while the welcome screen still waits: the records already
// in the file are left as they are.
TEST_F(AppE2E, ClosedWindowDuringTheWelcomeKeepsTheFile) {
  ASSERT_EQ(RunWithoutTerminal({"work", "/X", "/O"}), 0);
  std::string before = kstest::FileBytes(Path("work.dat"));
  PtyScreen t;
  PtyOptions o;
  o.args = {"work"};
  o.cwd = dir.string();
  ASSERT_TRUE(t.Start(binary, o));
  ASSERT_TRUE(t.WaitForText("Welcome to Kestrune!")) << t.Text();
  t.Hangup();
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(kstest::FileBytes(Path("work.dat")), before);
}

}  // namespace

namespace {

// A key typed before F1 F1 opens the manual is what the file keeps, both
// after Esc from the manual and when SIGTERM ends the program inside it:
// the edit is never read back from the manual's page.
TEST_F(AppE2E, EditTypedBeforeTheManualIsStored) {
  for (bool terminate : {false, true}) {
    std::filesystem::remove(Path("work.dat"));
    PtyScreen t;
    StartInTerminal(t, {"work"}, false);
    t.Type("Zork");
    ASSERT_TRUE(t.WaitForText("Zork")) << t.Text();
    t.Send(xkey::F(1));
    ASSERT_TRUE(t.WaitForRow(22, "primary key")) << t.Text();
    t.Send(xkey::F(1));
    ASSERT_TRUE(t.WaitForRow(25, "[f]=find")) << t.Text();
    if (terminate) {
      t.Signal(SIGTERM);
    } else {
      t.SendEsc();
      ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
      t.SendEsc();
    }
    ASSERT_EQ(t.WaitExit(), 0) << terminate;
    EXPECT_EQ(WithKey("Zork").size(), 1u) << terminate;
  }
}

// Sends sig (in turn with the others of the list) to the program until it
// ends, as the kernel and the shell do when a window closes; its status.
int SignalUntilEnd(PtyScreen& t, const std::vector<int>& sigs) {
  for (int i = 0; i < 50000; ++i) {
    if (i % 20 == 0 && t.WaitExit(0) >= 0) break;
    t.Signal(sigs[static_cast<size_t>(i) % sigs.size()]);
    usleep(100);
  }
  return t.WaitExit();
}

// The data file's directory holds the data file and its lock, nothing the
// store left half done.
std::vector<std::string> Leftovers(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.rfind("work", 0) != 0 || name == "work.dat") continue;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".lck") continue;
    out.push_back(name);
  }
  return out;
}

// End requests that keep coming while the program stores: the session is
// stored whole, the program ends normally and gives the terminal back.
TEST_F(AppE2E, RepeatedEndRequestsDoNotCutTheStoreShort) {
  PtyScreen t;
  StartInTerminal(t, {"work"});
  t.Send(xkey::F(5));
  t.Type("Zork");
  ASSERT_TRUE(t.WaitForText("Zork")) << t.Text();
  EXPECT_EQ(SignalUntilEnd(t, {SIGHUP, SIGTERM, SIGHUP, SIGINT, SIGQUIT}), 0);
  EXPECT_EQ(WithKey("Zork").size(), 1u);
  EXPECT_TRUE(Leftovers(dir).empty()) << Leftovers(dir)[0];
  EXPECT_FALSE(t.AltScreen());  // the terminal was given back
}

// The window closes while the manual is open, and hang-ups keep coming.
TEST_F(AppE2E, ClosedWindowWithTheManualOpenStoresTheSession) {
  PtyScreen t;
  StartInTerminal(t, {"work"});
  t.Send(xkey::F(5));
  t.Type("Zork");
  ASSERT_TRUE(t.WaitForText("Zork")) << t.Text();
  t.Send(xkey::Enter);
  t.Send(xkey::F(1));
  t.Send(xkey::F(1));
  ASSERT_TRUE(t.WaitForText("K E S T R U N E")) << t.Text();
  t.Hangup();
  EXPECT_EQ(SignalUntilEnd(t, {SIGHUP}), 0);
  EXPECT_EQ(WithKey("Zork").size(), 1u);
  EXPECT_TRUE(Leftovers(dir).empty()) << Leftovers(dir)[0];
}

// After a hang-up nobody reads a message: a store that fails (the directory
// is gone) ends the program at once with status 1, even though the time of
// day stands still and cannot count the pause.
TEST_F(AppE2E, FailedStoreAfterAHangupEndsAtOnce) {
  PtyScreen t;
  StartInTerminal(t, {"work"}, true);
  t.Send(xkey::F(5));
  t.Type("Zork");
  ASSERT_TRUE(t.WaitForText("Zork")) << t.Text();
  std::filesystem::remove_all(dir);
  t.Hangup();
  EXPECT_EQ(t.WaitExit(5000), 1);
}

// A printer command that is not there: the print fails with the printer
// message, and nothing the shell said reaches the screen.
TEST_F(AppE2E, PrinterCommandThatIsMissingFailsWithoutScramblingTheScreen) {
  PtyScreen t;
  std::filesystem::create_directories(dir / "bin");
  StartInTerminal(t, {"work"}, false, {{"KESTRUNE_LPT1", "|lp"}, {"PATH", (dir / "bin").string()}});
  t.Send(xkey::F(1));
  t.Send(xkey::F(1));
  ASSERT_TRUE(t.WaitForText("K E S T R U N E")) << t.Text();
  t.Send(xkey::F(9));
  ASSERT_TRUE(t.WaitForRow(24, " 24")) << t.Text();
  EXPECT_NE(t.Text().find("printer"), std::string::npos) << t.Text();
  EXPECT_EQ(t.Text().find("not found"), std::string::npos) << t.Text();
  EXPECT_EQ(t.Output().find("not found"), std::string::npos);
  t.SendEsc();
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  t.SendEsc();
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace

namespace {

// Under a file-size limit smaller than the data file the store fails as on
// a full disk (61, the old file whole, no new file left) instead of the
// program being killed by SIGXFSZ.
TEST_F(AppE2E, FileSizeLimitFailsTheStoreAsADiskFull) {
  {
    PtyScreen first;
    StartInTerminal(first, {"work"});
    first.SendEsc();
    ASSERT_EQ(first.WaitExit(), 0) << first.Text();
  }
  const std::string before = kstest::FileBytes(Path("work.dat"));
  ASSERT_GT(before.size(), 4000u);
  fileSizeLimit = 4000;
  PtyScreen t;
  StartInTerminal(t, {"work"});
  t.Send(xkey::F(5));
  t.Type("Zork");
  ASSERT_TRUE(t.WaitForText("Zork")) << t.Text();
  t.SendEsc();
  ASSERT_TRUE(t.WaitForRow(24, " 61")) << t.Text();
  EXPECT_EQ(t.WaitExit(), 1) << t.Text();  // after the message's pause
  EXPECT_EQ(kstest::FileBytes(Path("work.dat")), before);
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("work.dat."), std::string::npos) << e.path();
}

}  // namespace
