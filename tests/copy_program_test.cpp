// Copying the program to drive A: the whole file record by record with its
// percentage, a working program as the result (length, run bits), the
// error numbers and their messages, and no copy over the program itself.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ui/ui.h"
#include "help/help.h"
#include "options/copy_program.h"
#include "platform/file_copy.h"
#include "support/fixture.h"
#include "support/pty_screen.h"

namespace {

namespace fs = std::filesystem;

// Sends nothing anywhere; keeps what row 21 showed at every flush.
struct ProgressDisplay : ks::Display {
  std::vector<std::string> shown;
  void Flush(const ks::Screen& s) override { shown.push_back(ks::RowText(s, 21).substr(29, 4)); }
  void Bell() override {}
  void RunShell() override {}
  void Restore() override {}
};

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

mode_t ModeOf(const std::string& path) {
  struct stat sb;
  return stat(path.c_str(), &sb) == 0 ? sb.st_mode & 07777 : 0;
}

class CopyProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    w.Defaults();
    block = kstest::FileBytes(kstest::HelpStorePath());
    ASSERT_FALSE(block.empty()) << "the build did not make help/helpstore.bin";
    fs::create_directory(stick);
    w.env["KESTRUNE_A"] = stick;
  }

  // A program file of image records (more than the help base, so its help
  // records are numbered from inside the file) followed by the HelpStore,
  // open as file 1 as start-up leaves it.
  void MakeProgram(int imageRecords = 2000) {
    program.clear();
    for (int r = 0; r < imageRecords; ++r)
      for (int k = 0; k < 80; ++k) program += static_cast<char>((r * 7 + k * 13) & 0xFF);
    program += block;
    std::ofstream(source, std::ios::binary) << program;
    fs::permissions(source, fs::perms(0755));
    ASSERT_EQ(ks::FileOpenRandom(w.pf.files, 1, source, true, 80), 0);
    ASSERT_TRUE(ks::LocateHelpStore(w.st, w.pf, 1));
    skip = ks::FileSkippedBytes(w.pf.files, 1);
    if (imageRecords > ks::kDefaultHelpBase) {
      ASSERT_GT(skip, 0);
    }
  }

  // First line of help message n, as the HelpStore holds it.
  std::string MessageLine(int n) const { return Trim(block.substr(static_cast<size_t>(3 * n - 2) * 80, 80)); }

  void ExpectError(int number, int message, const std::string& why) {
    EXPECT_EQ(w.Row(22), MessageLine(message)) << why;
    EXPECT_EQ(ks::RowText(w.pf.screen, 24).substr(76, 3), (number < 100 ? " " : "") + std::to_string(number))
        << why;
    EXPECT_FALSE(ks::FileIsOpen(w.pf.files, 99)) << why;
    // The help records read as before: the copy put their numbering back.
    EXPECT_EQ(ks::FileSkippedBytes(w.pf.files, 1), skip) << why;
  }

  kstest::World w;
  std::string block, program;
  std::string source = w.Path("prog");
  std::string stick = w.Path("stick");
  std::string target = stick + "/kestrune";
  long long skip = 0;
};

TEST_F(CopyProgram, ReplacesALongerFileWithAWorkingCopyAndShowsTheProgress) {
  MakeProgram();
  // An older, longer file of that name: its extra records must not survive.
  std::ofstream(target, std::ios::binary) << std::string(program.size() + 8000, 'x');
  fs::permissions(target, fs::perms(0644));
  ProgressDisplay display;
  w.pf.display = &display;
  ks::CopyProgram(w.st, w.pf);
  w.pf.display = nullptr;

  EXPECT_TRUE(kstest::FileBytes(target) == program) << "the copy differs from the program";
  EXPECT_EQ(ModeOf(target), 0755u);
  EXPECT_EQ(ks::RowText(w.pf.screen, 21).substr(29, 4), "    ");
  ASSERT_FALSE(display.shown.empty());
  EXPECT_EQ(display.shown.front(), "  0%");
  EXPECT_EQ(display.shown.back(), "100%");
  EXPECT_LE(display.shown.size(), 101u) << "the terminal gets each percentage once";
  EXPECT_EQ(w.Row(22), "");
  EXPECT_FALSE(ks::FileIsOpen(w.pf.files, 99));
  EXPECT_EQ(ks::FileSkippedBytes(w.pf.files, 1), skip);
}

TEST_F(CopyProgram, CopiesTheExactLengthAndKeepsTheReadersRunBitsOnly) {
  // A source whose length is no whole number of records.
  std::string odd(80 * 3 + 37, 'p');
  std::ofstream(source, std::ios::binary) << odd;
  fs::permissions(source, fs::perms(0711));
  ASSERT_EQ(ks::FileOpenRandom(w.pf.files, 1, source, true, 80), 0);
  mode_t old = umask(027);
  ks::CopyProgram(w.st, w.pf);
  umask(old);
  EXPECT_EQ(kstest::FileBytes(target), odd);
  // Created 0640 under the mask: the owner and group may run it, others
  // may not even read it.
  EXPECT_EQ(ModeOf(target), 0750u);
}

TEST_F(CopyProgram, EveryFailureShowsTheTargetAndItsMessage) {
  struct Case {
    const char* why;
    std::string drive;  // KESTRUNE_A ("" unset)
    int injected;       // errno of the file layer's fault hook, 0 none
    int skipped;        // opens and writes that succeed before it
    int number, message;
  };
  const Case cases[] = {
      {"no drive A", "", 0, 0, 71, 33},
      {"drive A not mounted", w.Path("unmounted"), 0, 0, 71, 33},
      {"disk full at the first write", stick, ENOSPC, 1, 61, 34},
      {"over quota", stick, EDQUOT, 1, 61, 34},
      {"permission denied", stick, EACCES, 0, 70, 35},
      {"read-only disk", stick, EROFS, 0, 70, 35},
      {"target busy", stick, ETXTBSY, 0, 75, 36},
      {"too many files", stick, EMFILE, 0, 67, 37},
      {"disk input/output error", stick, EIO, 5, 57, 38},
      {"any other error", stick, EOVERFLOW, 0, 75, 36},
  };
  MakeProgram();
  for (const Case& c : cases) {
    w.pf.screen = ks::Screen();
    fs::remove(target);
    w.env["KESTRUNE_A"] = c.drive;
    w.pf.files.injectErrno = c.injected;
    w.pf.files.injectSkip = c.skipped;
    ks::CopyProgram(w.st, w.pf);
    w.pf.files.injectErrno = 0;
    std::string shown = (c.drive.empty() ? std::string("$KESTRUNE_A") : c.drive) + "/kestrune";
    if (shown.size() > 51) shown = "..." + shown.substr(shown.size() - 48);
    EXPECT_EQ(ks::RowText(w.pf.screen, 21).substr(29, shown.size()), shown) << c.why;
    ExpectError(c.number, c.message, c.why);
  }
}

// A copy that fails half way (a full disk, the file-size limit) leaves the
// previous copy whole, and nothing of its own behind.
TEST_F(CopyProgram, FailureHalfWayKeepsThePreviousCopyWhole) {
  MakeProgram();
  const std::string previous(program.size() - 8000, 'x');
  for (int fault : {ENOSPC, EFBIG}) {
    std::ofstream(target, std::ios::binary) << previous;
    fs::permissions(target, fs::perms(0755));
    w.pf.screen = ks::Screen();
    w.pf.files.injectErrno = fault;
    w.pf.files.injectSkip = 1 + 100;  // the open and a hundred records
    ks::CopyProgram(w.st, w.pf);
    ExpectError(61, 34, "disk full");
    EXPECT_TRUE(kstest::FileBytes(target) == previous);
    EXPECT_EQ(ModeOf(target), 0755u);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(stick)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kestrune"});
  }
}

// A link planted at the copy's name is replaced by the copy, never written
// through: the file it pointed to keeps its bytes and its mode.
TEST_F(CopyProgram, APlantedLinkIsReplacedNotFollowed) {
  MakeProgram(10);
  std::string victim = w.Path("victim");
  std::ofstream(victim, std::ios::binary) << "mine";
  fs::permissions(victim, fs::perms(0600));
  fs::create_symlink(victim, target);
  ks::CopyProgram(w.st, w.pf);
  EXPECT_EQ(kstest::FileBytes(victim), "mine");
  EXPECT_EQ(ModeOf(victim), 0600u);
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_TRUE(kstest::FileBytes(target) == program);
}

// A very long KESTRUNE_A is shown by its end on row 21 only: the menu's
// rows stay as they were.
TEST_F(CopyProgram, ALongDriveAPathIsShownByItsEndOnItsRow) {
  MakeProgram(10);
  for (int r = 1; r <= 20; ++r) {
    ks::Locate(w.pf.screen, r, 1);
    ks::Print(w.pf.screen, "menu row " + std::to_string(r));
  }
  std::string root = "/" + std::string(40000, 'd');
  w.env["KESTRUNE_A"] = root;
  ks::CopyProgram(w.st, w.pf);
  for (int r = 1; r <= 20; ++r) EXPECT_EQ(w.Row(r), "menu row " + std::to_string(r));
  EXPECT_EQ(ks::RowText(w.pf.screen, 21).substr(29), "..." + std::string(39, 'd') + "/kestrune");
  ExpectError(71, 33, "no such drive");
}

TEST_F(CopyProgram, NeverWritesOverTheProgramItself) {
  MakeProgram();
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string selfBefore = kstest::FileBytes(self);
  struct Case {
    const char* why;
    std::string linkTo;
  };
  const Case cases[] = {
      {"drive A holds the program file it copies", source},
      {"drive A holds the running executable", self},
  };
  for (const Case& c : cases) {
    w.pf.screen = ks::Screen();
    fs::remove(target);
    fs::create_symlink(c.linkTo, target);
    ks::CopyProgram(w.st, w.pf);
    ExpectError(75, 36, c.why);
  }
  EXPECT_TRUE(kstest::FileBytes(source) == program);
  EXPECT_EQ(ModeOf(source), 0755u);
  EXPECT_TRUE(kstest::FileBytes(self) == selfBefore);
}

TEST_F(CopyProgram, ADeviceAsTargetIsNeitherCutNorGivenRunBits) {
  MakeProgram(10);
  mode_t before = ModeOf("/dev/null");
  fs::create_symlink("/dev/null", target);
  ks::CopyProgram(w.st, w.pf);
  // Only a regular file is opened as a copy target.
  ExpectError(75, 36, "a device as target");
  EXPECT_EQ(ModeOf("/dev/null"), before);
}

TEST_F(CopyProgram, AnUnopenedProgramFileIsNotFound) {
  ks::CopyProgram(w.st, w.pf);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(ks::FileIsOpen(w.pf.files, 99));
  EXPECT_EQ(ks::RowText(w.pf.screen, 24).substr(76, 3), " 53");
}

// Runs a program without a terminal in dir; its exit status.
int RunQuietly(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    std::string out = dir + "/out.txt";
    FILE* f = std::freopen(out.c_str(), "w", stdout);
    if (!f || !std::freopen((dir + "/err.txt").c_str(), "w", stderr)) _exit(121);
    if (!std::freopen("/dev/null", "r", stdin)) _exit(122);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("HOME", dir.c_str(), 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(CopyProgram, TheCopyOfTheBuiltProgramRuns) {
  fs::copy_file(KS_BINARY, source);
  ASSERT_EQ(ks::FileOpenRandom(w.pf.files, 1, source, true, 80), 0);
  ASSERT_TRUE(ks::LocateHelpStore(w.st, w.pf, 1));
  ks::CopyProgram(w.st, w.pf);
  ASSERT_EQ(w.Row(22), "") << "the copy failed";
  ASSERT_EQ(access(target.c_str(), X_OK), 0);

  std::string run = w.Path("run");
  fs::create_directory(run);
  EXPECT_EQ(RunQuietly(target, {"/?"}, run), 0);
  EXPECT_NE(kstest::FileBytes(run + "/out.txt").find("Usage: kestrune"), std::string::npos);
  // A first run in a terminal finds the copy's help store: its welcome
  // text, and a new data file filled with the sample records kept there.
  {
    kstest::PtyScreen t;
    kstest::PtyOptions o;
    o.args = {run + "/work", "/N"};
    o.cwd = run;
    o.env["HOME"] = run;
    o.env["XDG_RUNTIME_DIR"] = run + "/rt";
    ASSERT_TRUE(t.Start(target, o));
    ASSERT_TRUE(t.WaitForText("Welcome to Kestrune!")) << t.Text();
    t.Send("n");
    ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
    t.SendEsc();
    EXPECT_EQ(t.WaitExit(), 0) << t.Text();
  }
  std::string data = kstest::FileBytes(run + "/work.dat");
  ASSERT_GT(data.size(), 8u * 80);
  size_t samples = 0;
  for (size_t at = 8 * 80; at + 80 <= data.size(); at += 80)
    if (data[at] != '\0') ++samples;
  EXPECT_EQ(samples, 16u);
}

}  // namespace
