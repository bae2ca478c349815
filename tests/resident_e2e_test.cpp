// Resident operation end to end: the real program in a pseudo-terminal goes
// resident (F4), gives the shell back, pops up on the hot key, pops down
// with the shell's screen exactly as it was, and unloads.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app_fixture_test.h"
#include "platform/data_lock.h"
#include "store/store.h"
#include "support/processes.h"
#include "support/program_dir.h"
#include "support/pty_screen.h"

namespace {

using kstest::PtyOptions;
using kstest::PtyScreen;
namespace xkey = kstest::xkey;

// "Lshift/Ctrl" with "None", the initial hot key: the first key with Ctrl
// and Shift, here Ctrl-Shift-F1.
const std::string kHotKey = "\x1b[1;6P";
const std::string kDemo = std::string(KS_BUILD_DIR) + "/tests/alt_screen_demo";

using kstest::ChildrenOf;
using kstest::CommOf;

bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

// The state letter of /proc/pid/stat ('Z' for a zombie), 0 when gone.
char StateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all;
  std::getline(in, all);
  size_t close = all.rfind(')');
  return close == std::string::npos || close + 2 >= all.size() ? 0 : all[close + 2];
}

class ResidentE2E : public kstest::ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    std::filesystem::create_directories(dir / "run");
    chmod((dir / "run").c_str(), 0700);
    // Short names: the screen-save name must stay within 65 characters.
    data = "/tmp/ksr" + std::to_string(getpid()) + std::to_string(++count_);
  }
  void TearDown() override {
    ProgramDirTest::TearDown();
    for (const char* ext : {".dat", ".000", ".001", ".099"}) unlink((data + ext).c_str());
  }

  PtyOptions Options(std::vector<std::string> args = {}) {
    PtyOptions o;
    o.args = {data};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.cwd = dir.string();
    o.env["HOME"] = dir.string();
    o.env["XDG_RUNTIME_DIR"] = (dir / "run").string();
    o.env["SHELL"] = "/bin/sh";
    o.env["PS1"] = "$ ";
    o.env["ENV"] = "";
    for (int i = 1; i <= 4; ++i) o.env["KESTRUNE_COM" + std::to_string(i)] = "/dev/null";
    return o;
  }

  void Start(PtyScreen& t, const PtyOptions& o) {
    ASSERT_TRUE(t.Start(binary, o));
    ASSERT_TRUE(t.WaitForText("Welcome to Kestrune!")) << t.Text();
    t.Send("n");
    ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  }

  // The same shell in a pane of its own, without the program: what a
  // terminal that got the same output shows.
  void StartPlainShell(PtyScreen& plain) {
    PtyOptions o = Options();
    o.args.clear();
    ASSERT_TRUE(plain.Start("/bin/sh", o));
    ASSERT_TRUE(plain.WaitUntil([&] { return plain.Row(1) == "$"; })) << plain.Text();
  }

  // F4 and the shell's first prompt.
  void GoResident(PtyScreen& t) {
    t.Send(xkey::F(4));
    ASSERT_TRUE(t.WaitUntil([&] { return t.Row(1).rfind("$", 0) == 0 && !t.AltScreen(); })) << t.Text();
  }

  // The hot key is ignored for a few ticks after a pop-down.
  void PopUp(PtyScreen& t) {
    t.Pump(300);
    t.Send(kHotKey);
    ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  }

  // The UI process while popped up (the kernel's child that is not the shell).
  pid_t UiPid(pid_t kernel) {
    for (pid_t c : ChildrenOf(kernel))
      if (CommOf(c) == "kestrune") return c;
    return -1;
  }

  std::string Socket() const { return (dir / "run" / "kestrune" / "1013.sock").string(); }

  std::string data;
  static int count_;
};

int ResidentE2E::count_ = 0;

TEST_F(ResidentE2E, HotKeyPopsUpAndF4GivesTheShellScreenBackCellForCell) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  t.Send("echo marker-$((6*7))\r");
  ASSERT_TRUE(t.WaitForText("marker-42")) << t.Text();
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(3) == "$"; })) << t.Text();
  std::string before = t.Snapshot();
  PopUp(t);
  t.Send(xkey::F(5));
  t.Pump(200);
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Snapshot() == before; }, 5000)) << t.Snapshot() << "\n---\n" << before;

  // A full-screen program: alternate screen, cursor-key and keypad modes.
  t.Send(kDemo + "\r");
  ASSERT_TRUE(t.WaitForText("ready")) << t.Text();
  ASSERT_TRUE(t.AltScreen());
  std::string fullScreen = t.Snapshot();
  EXPECT_NE(fullScreen.find("ckm kpam"), std::string::npos);
  PopUp(t);
  EXPECT_FALSE(t.CursorKeysMode());  // the program gets plain modes
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Snapshot() == fullScreen; }, 5000))
      << t.Snapshot() << "\n---\n" << fullScreen;
  t.Send("q");
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen() && t.Text().find("marker-42") != std::string::npos; }))
      << t.Text();
}

TEST_F(ResidentE2E, LinesThatScrollOffWhilePoppedUpReachTheHistory) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  PopUp(t);
  // The shell goes on writing while the program is up.
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(1) == "$"; })) << t.Text();
  // The shell writes its lines once the program is up.
  t.Send("while [ ! -e go ]; do sleep 0.05; done; seq 1 60\r");
  PopUp(t);
  std::ofstream((dir / "go").string()).put('\n');
  t.Pump(1000);
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(24) == "60"; })) << t.Text();
  bool found = false;
  for (const std::string& l : t.Scrollback()) found = found || l == "30";
  EXPECT_TRUE(found);
  EXPECT_EQ(t.Row(24), "60");
}

TEST_F(ResidentE2E, SecondCopyInsideTheShellHearsAlreadyInstalled) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  t.Send(binary + " /tmp/other\r");
  ASSERT_TRUE(t.WaitForText("Already installed; use Lshift/Ctrl")) << t.Text();
  EXPECT_TRUE(t.WaitForText("(in the terminal /dev/")) << t.Text();
  t.Pump(3500);  // it ends after 3 seconds
  t.Send("echo status-$?\r");
  ASSERT_TRUE(t.WaitForText("status-1", 8000)) << t.Text();
  struct stat s;
  EXPECT_NE(stat("/tmp/other.dat", &s), 0);  // it never touched a data file
  // A quiet run is no second copy: it works beside the resident one.
  const std::string other = data + "q";
  t.Send(binary + " " + other + " /X /N 2>quiet.txt; echo quiet-$?\r");
  ASSERT_TRUE(t.WaitForText("quiet-0", 8000)) << t.Text() << kstest::FileBytes((dir / "quiet.txt").string());
  EXPECT_EQ(stat((other + ".dat").c_str(), &s), 0);
  unlink((other + ".dat").c_str());
}

TEST_F(ResidentE2E, EscWithAJobIsRefusedAndWithoutOneUnloadsKeepingTheRecord) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  t.Send("sleep 60 &\r");
  t.Pump(300);
  PopUp(t);
  t.SendEsc();
  ASSERT_TRUE(t.WaitForText("You may not terminate Kestrune as a TSR")) << t.Text();
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); })) << t.Text();
  t.Send("kill %1; wait; echo done\r");
  ASSERT_TRUE(t.WaitForText("done")) << t.Text();
  PopUp(t);
  t.Send(xkey::F(5));
  t.Send("Resident");
  t.Pump(300);
  t.SendEsc();
  EXPECT_EQ(t.WaitExit(), 0) << t.Text();
  EXPECT_TRUE(t.WaitForText("Goodbye from Kestrune!")) << t.Text();
  struct stat s;
  EXPECT_NE(lstat(Socket().c_str(), &s), 0);
  std::string file = kstest::FileBytes(data + ".dat");
  bool found = false;
  for (const std::string& slot : apptest::Slots(file)) found = found || slot.rfind("Resident", 0) == 0;
  EXPECT_TRUE(found);
}

TEST_F(ResidentE2E, KilledUiLeavesTheShellUsableAndTheNextHotKeyPopsUp) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  PopUp(t);
  pid_t ui = UiPid(t.Pid());
  ASSERT_GT(ui, 0);
  kill(ui, SIGKILL);
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen() && t.Row(1) == "$"; })) << t.Text();
  t.Send("echo still-$((1+1))\r");
  ASSERT_TRUE(t.WaitForText("still-2")) << t.Text();
  PopUp(t);
  EXPECT_TRUE(t.Running());
}

TEST_F(ResidentE2E, ClosedTerminalWhilePoppedDownLeavesNothingBehind) {
  PtyScreen t;
  Start(t, Options({"/E"}));
  GoResident(t);
  t.Send("echo shell-$$\r");
  ASSERT_TRUE(t.WaitForText("shell-")) << t.Text();
  std::string text = t.Text();
  size_t at = text.rfind("shell-");
  pid_t shell = std::atoi(text.c_str() + at + 6);
  ASSERT_GT(shell, 0);
  struct stat s;
  ASSERT_EQ(stat((data + ".000").c_str(), &s), 0);
  ASSERT_EQ(lstat(Socket().c_str(), &s), 0);
  t.Hangup();
  EXPECT_GE(t.WaitExit(), 0);
  for (int i = 0; i < 100 && Alive(shell); ++i) usleep(20'000);
  EXPECT_FALSE(Alive(shell));
  EXPECT_NE(lstat(Socket().c_str(), &s), 0);
  EXPECT_NE(stat((data + ".000").c_str(), &s), 0);
  EXPECT_NE(stat((data + ".001").c_str(), &s), 0);
}

// The wall clock's stand-in, started before midnight, runs on in the
// kernel and the pop-up: they are processes of their own, and a record
// F5 opens after midnight carries the next day's date.
TEST_F(ResidentE2E, AStartedClockRunsOnInThePopUpPastMidnight) {
  PtyScreen t;
  PtyOptions o = Options();
  o.fakeTime = "2026-12-20 23:59:57";
  const auto started = std::chrono::steady_clock::now();
  Start(t, o);
  GoResident(t);
  while (std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) t.Pump(100);
  PopUp(t);
  t.Send(xkey::F(5));
  t.Pump(300);
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  int onTheNextDay = 0;
  for (const std::string& slot : apptest::Slots(kstest::FileBytes(data + ".dat")))
    onTheNextDay += apptest::DateOf(slot) == ks::DayNumber(2026, 12, 21);
  EXPECT_EQ(onTheNextDay, 1) << t.Text();
}

TEST_F(ResidentE2E, IdleTimeOutUnderAFastClockPopsUpWithABackdatedRecord) {
  {
    // A first run makes the data file; its settings are then changed.
    PtyScreen t;
    Start(t, Options());
    t.SendEsc();
    ASSERT_EQ(t.WaitExit(), 0);
  }
  std::string header8 = apptest::Record(kstest::FileBytes(data + ".dat"), 8);
  header8[9] = 'n';    // no record opened at start-up
  header8[17] = 'y';   // "Pop up open rec"
  header8[18] = 1;     // "Time out pop up": 1 minute
  apptest::WriteRecord(data + ".dat", 8, header8);
  std::vector<std::string> earlier = apptest::Slots(kstest::FileBytes(data + ".dat"));

  PtyScreen t;
  PtyOptions o = Options();
  o.env["KESTRUNE_CLOCK_RATE"] = "120";  // a minute in half a second
  Start(t, o);
  GoResident(t);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit", 10000)) << t.Text();
  t.Pump(300);
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  std::string file = kstest::FileBytes(data + ".dat");
  time_t now = time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  int today = ks::DayNumber(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
  int newest = -1;
  std::string starts;
  for (const std::string& slot : apptest::Slots(file))
    if (apptest::DateOf(slot) == today && std::find(earlier.begin(), earlier.end(), slot) == earlier.end()) {
      newest = std::max(newest, apptest::StartOf(slot));
      starts += " " + std::to_string(apptest::StartOf(slot));
    }
  SCOPED_TRACE("today's starts:" + starts);
  int nowTicks = (lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) / 20;
  // Opened a minute (3 time units) before the pop-up.
  EXPECT_LE(newest, nowTicks - 2);
  EXPECT_GE(newest, nowTicks - 5);
}

}  // namespace

namespace {

TEST_F(ResidentE2E, ClosedTerminalWhilePoppedUpStoresWhatTheProgramHolds) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  PopUp(t);
  t.Send(xkey::F(5));
  t.Send("Hangup");
  t.Pump(300);
  t.Hangup();
  EXPECT_GE(t.WaitExit(), 0);
  struct stat s;
  for (int i = 0; i < 100 && lstat(Socket().c_str(), &s) == 0; ++i) usleep(20'000);
  EXPECT_NE(lstat(Socket().c_str(), &s), 0);
  bool found = false;
  for (const std::string& slot : apptest::Slots(kstest::FileBytes(data + ".dat")))
    found = found || slot.rfind("Hangup", 0) == 0;
  EXPECT_TRUE(found);
}

TEST_F(ResidentE2E, ShellEndingOnItsOwnUnloads) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  t.Send("exit\r");
  EXPECT_EQ(t.WaitExit(), 0) << t.Text();
  struct stat s;
  EXPECT_NE(lstat(Socket().c_str(), &s), 0);
}

TEST_F(ResidentE2E, HotKeyDuringAHalfWrittenSequencePopsUpAtItsEnd) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  // The shell's output stops inside a colour sequence for a while.
  t.Send("sleep 0.5; printf 'A\\033[3'; sleep 0.3; printf '1mR''ED\\033[0m\\n'\r");
  t.Pump(700);
  t.Send(kHotKey);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit", 5000)) << t.Text();
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitForText("ARED", 5000)) << t.Text();
  std::string text = t.Text();
  size_t at = text.find("ARED");
  ASSERT_NE(at, std::string::npos);
  // The sequence reached the shell's screen whole: "RED" is in red.
  int row = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
  int col = static_cast<int>(t.Row(row).find("RED")) + 1;
  EXPECT_EQ(t.Cell(row, col).PcFg(), 4);
}

}  // namespace

namespace {

TEST_F(ResidentE2E, BootPopDownGoesResidentRightAfterStartUp) {
  {
    PtyScreen t;
    Start(t, Options());
    t.SendEsc();
    ASSERT_EQ(t.WaitExit(), 0);
  }
  std::string header8 = apptest::Record(kstest::FileBytes(data + ".dat"), 8);
  header8[16] = 'y';  // "Boot pop down"
  apptest::WriteRecord(data + ".dat", 8, header8);
  PtyScreen t;
  ASSERT_TRUE(t.Start(binary, Options()));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(1).rfind("$", 0) == 0 && !t.AltScreen(); })) << t.Text();
  struct stat s;
  EXPECT_EQ(lstat(Socket().c_str(), &s), 0);
  PopUp(t);
}

}  // namespace

namespace {

TEST_F(ResidentE2E, AfterACrashTheNextPopUpTakesADataFileStoredAfterTheImage) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  PopUp(t);
  // The program stores the data file while up (as before the screen
  // saver), then dies.
  std::string file = kstest::FileBytes(data + ".dat");
  long slots = static_cast<long>(apptest::Slots(file).size());
  time_t now = time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  int today = ks::DayNumber(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
  apptest::WriteRecord(data + ".dat", 8 + slots, apptest::MakeRecord("Newer", "Stored", "", today, 100, 110));
  pid_t ui = UiPid(t.Pid());
  ASSERT_GT(ui, 0);
  kill(ui, SIGKILL);
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); })) << t.Text();
  PopUp(t);
  EXPECT_TRUE(t.WaitForText("Newer")) << t.Text();
}

}  // namespace

namespace {

TEST_F(ResidentE2E, TerminalResizeReachesTheShellAndTheRepaint) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  t.Resize(30, 100);
  t.Pump(200);
  t.Send("stty size\r");
  ASSERT_TRUE(t.WaitForText("30 100")) << t.Text();
  ASSERT_TRUE(t.WaitUntil([&] { return t.CursorRow() == 3 && t.CursorCol() == 3; })) << t.Text();
  std::string before = t.Snapshot();
  PopUp(t);
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Snapshot() == before; }, 5000)) << t.Snapshot() << "\n---\n" << before;
}

// A terminal smaller than 80 x 24 keeps the program down: the hot key
// shows the notice over the shell's screen, the next key paints that screen
// back, and once the window has 24 rows the hot key pops the program up.
TEST_F(ResidentE2E, TooSmallTerminalKeepsTheProgramDownWithTheNotice) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  t.Resize(20, 70);
  t.Send("echo marker-$((6*7))\r");
  ASSERT_TRUE(t.WaitForText("marker-42")) << t.Text();
  t.Pump(300);
  t.Send(kHotKey);
  ASSERT_TRUE(t.WaitForRow(1, "The program needs 80 x 24.")) << t.Text();
  EXPECT_TRUE(t.WaitForRow(2, "This terminal: 70 x 20.")) << t.Text();
  t.Pump(300);
  EXPECT_EQ(UiPid(t.Pid()), -1);  // nothing came up
  t.Send("e");
  ASSERT_TRUE(t.WaitUntil([&] {
    return t.Text().find("The program needs") == std::string::npos &&
           t.Text().find("marker-42") != std::string::npos;
  })) << t.Text();
  t.Send("\b");
  t.Resize(24, 80);
  t.Pump(200);
  t.Send(kHotKey);
  ASSERT_TRUE(t.WaitForRow(24, "[Esc]=Quit")) << t.Text();
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Text().find("marker-42") != std::string::npos && !t.AltScreen(); }))
      << t.Text();
}

}  // namespace

namespace {

bool LockedByAnother(const std::string& path) {
  ks::DataLock lock;
  bool inUse = false;
  return ks::AcquireDataLock(path, lock, &inUse) == 0 && inUse;
}

// The program holds its data file while it is up, also after a store
// replaced the file, and gives it up while it is down.
TEST_F(ResidentE2E, TheDataFileIsLockedOnlyWhileTheProgramIsUp) {
  PtyScreen t;
  Start(t, Options());
  EXPECT_TRUE(LockedByAnother(data + ".dat"));
  GoResident(t);
  t.Pump(200);
  EXPECT_FALSE(LockedByAnother(data + ".dat"));
  PopUp(t);
  EXPECT_TRUE(LockedByAnother(data + ".dat"));
  t.Send(xkey::F(5));
  t.Pump(200);
  t.Send(xkey::F(4));  // stores the file: a new file takes the name
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); })) << t.Text();
  t.Pump(200);
  EXPECT_FALSE(LockedByAnother(data + ".dat"));
  PopUp(t);
  EXPECT_TRUE(LockedByAnother(data + ".dat"));
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  EXPECT_FALSE(LockedByAnother(data + ".dat"));
}

}  // namespace

namespace {

TEST_F(ResidentE2E, PresenceDirectoryOpenToOthersIsRefusedAndTheProgramStaysUp) {
  std::filesystem::create_directories(dir / "run" / "kestrune");
  chmod((dir / "run" / "kestrune").c_str(), 0755);
  PtyScreen t;
  Start(t, Options());
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(23).size() >= 71 && t.Row(23).substr(69, 2) == " 3"; })) << t.Text();
  EXPECT_TRUE(t.AltScreen());  // still the program's own screen
  // Not help 66's lack of memory or disk: the directory and why.
  EXPECT_NE(t.Row(22).find("presence directory is refused"), std::string::npos) << t.Text();
  EXPECT_NE(t.Row(23).find("/run/kestrune"), std::string::npos) << t.Text();
  EXPECT_NE(t.Row(24).find("(other users may use it (mode 0755))"), std::string::npos) << t.Text();
  EXPECT_EQ(t.Text().find("not able to pop down"), std::string::npos) << t.Text();
  t.SendEsc();
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace

namespace {

// The shell's output outruns the screen copy: a flood of cursor positioning
// (which no skip of plain lines can pass over) through a resize, a pop-up
// and a pop-down while it still runs.
TEST_F(ResidentE2E, FloodThroughResizePopUpAndPopDownLeavesTheShellAlive) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  t.Send("yes \"$(printf '\\033[5;1Hflood\\033[31;1mred\\033[m')\" | head -c 200000000\r");
  t.Pump(1500);
  t.Resize(30, 100);
  t.Pump(1000);
  t.Send(kHotKey);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit", 15000)) << t.Text();
  t.Pump(1500);  // the flood goes on into the copy while the program is up
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); }, 15000)) << t.Text();
  t.Send("\x03");
  t.Pump(500);
  t.Send("echo alive-$((3*3))\r");
  EXPECT_TRUE(t.WaitForText("alive-9", 60000)) << t.Text();
  EXPECT_TRUE(t.Running());
}

}  // namespace

namespace {

// The kernel dies while the program is up: whatever ends the program then
// stores the data file, gives the terminal back and says what happened.
// Started from a shell, the program goes on reading keys; started as the
// terminal's own process, its end hangs the terminal up.
TEST_F(ResidentE2E, KernelGoneWhilePoppedUpStoresAndGivesTheTerminalBack) {
  struct Case {
    const char* name;
    bool fromShell;
    std::string key;
  };
  for (const Case& c : {Case{"Esc", true, xkey::Esc}, Case{"F4", true, xkey::F(4)}, Case{"hang-up", false, ""}}) {
    SCOPED_TRACE(c.name);
    PtyScreen t;
    PtyOptions o = Options();
    std::string program = binary;
    if (c.fromShell) {
      o.args.insert(o.args.begin(), {"-c", "\"$0\" \"$@\"; sleep 60", binary});
      program = "/bin/sh";
    }
    ASSERT_TRUE(t.Start(program, o));
    ASSERT_TRUE(t.WaitForText("Welcome to Kestrune!")) << t.Text();
    t.Send("n");
    ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
    GoResident(t);
    pid_t kernel = t.Pid();
    for (pid_t p : ChildrenOf(t.Pid()))
      if (c.fromShell && CommOf(p) == "kestrune") kernel = p;
    PopUp(t);
    pid_t ui = UiPid(kernel);
    ASSERT_GT(ui, 0);
    t.Send(xkey::F(5));
    t.Send("Orphan");
    // The record is on the screen before the kernel goes, however slow the machine.
    ASSERT_TRUE(t.WaitForText("Orphan", 5000)) << t.Text();
    t.Pump(100);
    kill(kernel, SIGKILL);
    // The key comes once the kernel is really gone (its socket closed).
    for (int i = 0; i < 250 && Alive(kernel) && StateOf(kernel) != 'Z'; ++i) usleep(20'000);
    if (c.key == xkey::Esc) t.SendEsc();
    else if (!c.key.empty()) t.Send(c.key);
    for (int i = 0; i < 250 && Alive(ui); ++i) usleep(20'000);
    EXPECT_FALSE(Alive(ui));
    // A hung-up terminal may take no more output: the message and the
    // terminal given back are only certain where the terminal lives on.
    if (c.fromShell) {
      EXPECT_TRUE(t.WaitForText("the resident shell has ended")) << t.Text();
      EXPECT_FALSE(t.AltScreen());
      EXPECT_TRUE(t.CookedMode());
    }
    bool found = false;
    for (const std::string& slot : apptest::Slots(kstest::FileBytes(data + ".dat")))
      found = found || slot.rfind("Orphan", 0) == 0;
    EXPECT_TRUE(found);
  }
}

}  // namespace

namespace {

// Keys that come in the same read as F4 (a paste, a fast typist) go to the
// shell, in order, at the first pop-down and at a later one.
TEST_F(ResidentE2E, KeysTypedRightBehindF4ReachTheShell) {
  PtyScreen t;
  Start(t, Options());
  t.Send(xkey::F(4) + "echo ahead-$((2+3))\r");
  ASSERT_TRUE(t.WaitForText("ahead-5", 5000)) << t.Text();
  PopUp(t);
  t.Send(xkey::F(4) + "echo next-$((3+4))\r");
  ASSERT_TRUE(t.WaitForText("next-7", 5000)) << t.Text();
  EXPECT_FALSE(t.AltScreen());
}

}  // namespace

namespace {

// A full-screen program that quits after a pop-up over it leaves the shell's
// screen as a plain terminal that ran the same commands: the main screen's
// cursor is not the alternate screen's.
TEST_F(ResidentE2E, QuitFullScreenProgramAfterAPopUpLeavesThePromptAsInAPlainTerminal) {
  struct Case {
    const char* name;
    std::string command;
    std::string ready;
    std::string quit;
  };
  std::ofstream((dir / "pages.txt").string()) << "page one\npage two\n";
  std::vector<Case> cases = {{"demo", kDemo, "ready", "q"}};
  if (access("/usr/bin/less", X_OK) == 0) cases.push_back({"less", "less pages.txt", "page two", "q"});
  if (access("/usr/bin/vim", X_OK) == 0)
    cases.push_back({"vim", "vim -u NONE -i NONE -N pages.txt", "page two", "\x1b:q\r"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = [&](PtyScreen& t, bool resident) {
      t.Send("echo one; echo two; echo three\r");
      ASSERT_TRUE(t.WaitForText("three")) << t.Text();
      t.Send(c.command + "\r");
      ASSERT_TRUE(t.WaitUntil([&] { return t.AltScreen() && t.Text().find(c.ready) != std::string::npos; }))
          << t.Text();
      t.Pump(300);
      if (resident) {
        PopUp(t);
        t.Send(xkey::F(4));
        ASSERT_TRUE(t.WaitUntil([&] { return t.Text().find(c.ready) != std::string::npos; }, 5000)) << t.Text();
      }
      t.Send(c.quit);
      // The shell's prompt, once the program has given the terminal back.
      ASSERT_TRUE(t.WaitUntil([&] {
        return !t.AltScreen() && t.CursorCol() == 3 && t.Row(t.CursorRow()).rfind("$", 0) == 0;
      })) << t.Text();
      t.Pump(100);
      t.Send("echo after\r");
      ASSERT_TRUE(t.WaitUntil([&] { return t.CursorCol() == 3 && t.Text().find("\nafter") != std::string::npos; }))
          << t.Text();
      t.Pump(200);
    };
    PtyScreen plain;
    ASSERT_NO_FATAL_FAILURE(StartPlainShell(plain));
    run(plain, false);
    PtyScreen t;
    Start(t, Options());
    GoResident(t);
    run(t, true);
    EXPECT_EQ(t.Snapshot(), plain.Snapshot());
  }
}

}  // namespace

namespace {

// The hot key pressed in the quiet ticks right after a pop-down neither pops
// up nor reaches the shell as text.
TEST_F(ResidentE2E, HotKeyInTheQuietTicksAfterAPopDownIsSwallowed) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  PopUp(t);
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); }, 5000)) << t.Text();
  t.Send(kHotKey);
  t.Send("echo quiet-$((1+2))\r");
  ASSERT_TRUE(t.WaitForText("quiet-3", 5000)) << t.Text();
  EXPECT_EQ(t.Text().find("1;6P"), std::string::npos) << t.Text();
  EXPECT_FALSE(t.AltScreen());
}

}  // namespace

namespace {

// A line filled to the last column waits to wrap: after a pop-up the next
// character still goes to the next line instead of over the last one.
TEST_F(ResidentE2E, LineFilledToTheLastColumnStillWrapsAfterAPopUp) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  t.Send("printf '%079d#' 0; read x\r");
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(2).size() == 80 && t.Row(2).back() == '#'; })) << t.Text();
  t.Pump(200);
  PopUp(t);
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen() && t.Row(2).size() == 80; }, 5000)) << t.Text();
  t.Pump(300);
  t.Send("z");
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(3) == "z"; }, 5000)) << t.Text();
  EXPECT_EQ(t.Row(2), std::string(79, '0') + "#");
}

}  // namespace

namespace {

// Cells erased to the end of the line carry what the pen gave them (bold,
// a colour, reverse video, also at the last column): after a pop-up they
// are as on a plain terminal that got the same output.
TEST_F(ResidentE2E, ErasedCellsKeepTheirAttributesThroughAPopUp) {
  const std::string command =
      "printf '\\033[1mbold\\033[K\\033[m\\n\\033[31mred\\033[K\\033[m\\n\\033[7m%076d\\033[K\\033[m\\n"
      "\\033[44;1m%080d\\033[K\\033[m\\n\\033[33;42m%079d\\033[K\\033[m\\n' 0 0 0\r";
  auto run = [&](PtyScreen& t) {
    t.Send(command);
    ASSERT_TRUE(t.WaitUntil([&] { return t.CursorRow() == 8 && t.Row(8) == "$"; })) << t.Text();
    t.Pump(200);
  };
  PtyScreen plain;
  ASSERT_NO_FATAL_FAILURE(StartPlainShell(plain));
  run(plain);
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  run(t);
  ASSERT_EQ(t.Snapshot(), plain.Snapshot());
  PopUp(t);
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen() && t.Row(8) == "$"; }, 5000)) << t.Text();
  t.Pump(200);
  EXPECT_EQ(t.Snapshot(), plain.Snapshot());
}

}  // namespace

namespace {

// The data file belongs to whoever has it open now: every run of the user
// works on it while the program is popped down, waits while it is up, and
// nothing is lost in any order of events.
class SharedDataFile : public ResidentE2E {
 protected:
  // A run of the program from another terminal (none at all: standard input
  // from /dev/null), started at once; standard output to outFd (-1: a file
  // of its own), standard error to name + ".err".
  pid_t Spawn(const std::string& name, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {}, int outFd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(120);
      int in = open("/dev/null", O_RDONLY);
      int out = outFd >= 0 ? outFd : open(Path(name + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(Path(name + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      setenv("HOME", dir.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
      for (const char* k : {"KSK1", "KSK2", "KSK3"}) unsetenv(k);
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(binary.c_str()), const_cast<char*>(data.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    return pid;
  }
  // Its exit status (128 + the signal), -1 when it has not ended in time.
  static int Wait(pid_t pid, int timeoutMs = 8000) {
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  std::string Err(const std::string& name) { return kstest::FileBytes(Path(name + ".err")); }
  std::string Out(const std::string& name) { return kstest::FileBytes(Path(name + ".out")); }

  // Yesterday (the sample records' day) as YYYY-MM-DD.
  static std::string Yesterday() {
    std::time_t t = std::time(nullptr) - 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
  }
  // A JSON file of one record of yesterday noon with key1.
  void ImportFile(const std::string& name, const std::string& key1) {
    std::ofstream(Path(name)) << "[{\"key1\":\"" << key1 << "\",\"start\":\"" << Yesterday()
                              << "T12:00:00\",\"end\":\"" << Yesterday() << "T12:30:00\"}]";
  }
  static int Count(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  }
  std::string Dat() const { return data + ".dat"; }
};

TEST_F(SharedDataFile, PoppedDownEveryRunWorksAndThePopUpShowsExactlyTheirEffect) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  ImportFile("rec.json", "Imported");
  const std::string y = Yesterday();
  // The sample records of yesterday go out and are purged; a record comes
  // in; one starts with the keys of the environment.
  ASSERT_EQ(Wait(Spawn("purge", {"--export=csv", "--purge", "--from=" + y, "--to=" + y})), 0) << Err("purge");
  EXPECT_NE(Out("purge").find("Harbor"), std::string::npos);
  ASSERT_EQ(Wait(Spawn("import", {"--import=" + Path("rec.json")})), 0) << Err("import");
  ASSERT_EQ(Wait(Spawn("open", {"/X", "/K"}, {{"KSK1", "Zeta"}, {"KSK2", "Sharing"}, {"KSK3", "C9"}})), 0)
      << Err("open");
  PopUp(t);
  const std::string shown = t.Text();
  EXPECT_NE(shown.find("Zeta      Sharing  C9"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Imported"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Harbor"), std::string::npos) << shown;
  // The newest record is the current one: F6 stops the record the script opened.
  t.Send(xkey::F(6));
  t.Pump(200);
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); })) << t.Text();
  t.Pump(200);
  ASSERT_EQ(Wait(Spawn("json", {"--export=json"})), 0) << Err("json");
  const std::string json = Out("json");
  // The record the start opened, the one imported and the one the script
  // opened, now stopped: nothing else, nothing twice.
  EXPECT_EQ(Count(json, "\"key1\""), 3) << json;
  EXPECT_EQ(Count(json, "\"Imported\""), 1) << json;
  EXPECT_EQ(Count(json, "\"Zeta\""), 1) << json;
  EXPECT_EQ(Count(json, "\"end\": null"), 1) << json;  // only the start's record runs
  EXPECT_EQ(json.find("Harbor"), std::string::npos);
}

TEST_F(SharedDataFile, PoppedUpRunsWaitAndEndWith75NamingTheTerminalOrGoOnOnceItIsDown) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  PopUp(t);
  ImportFile("rec.json", "Imported");
  const std::string before = kstest::FileBytes(Dat());
  const auto began = std::chrono::steady_clock::now();
  pid_t runs[3] = {Spawn("open", {"/X", "/K"}, {{"KSK1", "Late"}}), Spawn("import", {"--import=" + Path("rec.json")}),
                   Spawn("purge", {"--export", "--purge"})};
  for (int i = 0; i < 3; ++i) {
    const char* name = i == 0 ? "open" : i == 1 ? "import" : "purge";
    EXPECT_EQ(Wait(runs[i], 12000), 75) << name << ": " << Err(name);
    EXPECT_NE(Err(name).find("in use by Kestrune, popped up in the terminal /dev/"), std::string::npos)
        << name << ": " << Err(name);
    EXPECT_EQ(Count(Err(name), "\n"), 1) << Err(name);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(4500));
  EXPECT_TRUE(kstest::FileBytes(Dat()) == before);
  // A run that is still waiting goes on as soon as the program pops down.
  pid_t late = Spawn("late", {"/X", "/K"}, {{"KSK1", "Late"}});
  t.Pump(800);
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); })) << t.Text();
  EXPECT_EQ(Wait(late), 0) << Err("late");
  PopUp(t);
  EXPECT_NE(t.Text().find("Late"), std::string::npos) << t.Text();
}

TEST_F(SharedDataFile, QuietRunKilledHoldingTheLockLeavesAWholeFileAndTheNextPopUpWorks) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  const std::string before = kstest::FileBytes(Dat());
  // Quiet runs killed in the moment they are seen holding the lock (in the
  // middle of loading or storing): each leaves the file as it was or as it
  // stored it, never anything between.
  int caught = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int attempt = 0; attempt < 40 && caught < 2 && std::chrono::steady_clock::now() < until; ++attempt) {
    const std::string was = kstest::FileBytes(Dat());
    pid_t run = Spawn("killed", {"/X", "/K"}, {{"KSK1", "Killed" + std::to_string(attempt)}});
    const std::string holder = "process " + std::to_string(run) + " ";
    bool held = false, ended = false;
    while (!held && !ended) {
      held = ks::DataLockHolder(Dat()).rfind(holder, 0) == 0;
      ended = !held && waitpid(run, nullptr, WNOHANG) == run;
    }
    if (held) {
      kill(run, SIGKILL);
      ++caught;
    }
    if (!ended) Wait(run);
    const std::string is = kstest::FileBytes(Dat());
    EXPECT_EQ(is.size() % 80, 0u);
    if (is != was) {
      EXPECT_NE(is.find("Killed" + std::to_string(attempt)), std::string::npos) << "a store is whole or absent";
    }
  }
  EXPECT_GT(caught, 0) << "no run was caught holding the lock";
  // What a store killed halfway leaves beside the file.
  const std::string leftover = Dat() + ".tmp-AbCdEf";
  std::ofstream(leftover) << "half a store";
  EXPECT_FALSE(LockedByAnother(Dat()));
  (void)before;
  PopUp(t);
  EXPECT_NE(t.Text().find("Harbor"), std::string::npos) << t.Text();
  struct stat s;
  EXPECT_NE(stat(leftover.c_str(), &s), 0) << "the next holder of the lock removes it";
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); })) << t.Text();
}

TEST_F(SharedDataFile, KernelKilledWhileDownLeavesAWholeFileAndTheNextStartWorks) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  t.Pump(200);
  const std::string before = kstest::FileBytes(Dat());
  ASSERT_EQ(before.size() % 80, 0u);
  t.Signal(SIGKILL);
  t.WaitExit();
  EXPECT_TRUE(kstest::FileBytes(Dat()) == before);
  EXPECT_FALSE(LockedByAnother(Dat()));
  PtyScreen again;
  ASSERT_TRUE(again.Start(binary, Options()));
  ASSERT_TRUE(again.WaitForText("Welcome to Kestrune!")) << again.Text();
  again.Send("n");
  ASSERT_TRUE(again.WaitForRow(25, "[Esc]=Quit")) << again.Text();
  EXPECT_EQ(again.Text().find("Already installed"), std::string::npos);
  // It goes resident where the killed one was (its socket left behind).
  GoResident(again);
  PopUp(again);
  again.SendEsc();
  EXPECT_EQ(again.WaitExit(), 0) << again.Text();
}

TEST_F(SharedDataFile, QuietRunsAtOnceAndAPopUpAmongThemLoseNothing) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  t.Pump(300);
  std::vector<pid_t> runs;
  for (int i = 1; i <= 4; ++i) runs.push_back(Spawn("run" + std::to_string(i), {"/X", "/K"}, {{"KSK1", "Run" + std::to_string(i)}}));
  t.Send(kHotKey);  // races them
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); })) << t.Text();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Wait(runs[static_cast<size_t>(i)]), 0) << Err("run" + std::to_string(i + 1));
  PopUp(t);
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); })) << t.Text();
  t.Pump(200);
  ASSERT_EQ(Wait(Spawn("json", {"--export=json"})), 0) << Err("json");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(Count(Out("json"), "\"Run" + std::to_string(i) + "\""), 1) << Out("json");
}

TEST_F(SharedDataFile, PopUpWaitsForTheHolderThenStaysDownNamingIt) {
  PtyScreen t;
  Start(t, Options());
  GoResident(t);
  t.Pump(300);
  {
    ks::DataLock held;
    bool inUse = false;
    ASSERT_EQ(ks::AcquireDataLock(Dat(), held, &inUse), 0);
    ASSERT_TRUE(held.Held());
    t.Send(kHotKey);
    t.Pump(1000);
    EXPECT_FALSE(t.AltScreen());
    EXPECT_EQ(t.Row(25).find("[Esc]=Quit"), std::string::npos);
  }  // given back: the pop-up goes on
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit", 3000)) << t.Text();
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); })) << t.Text();
  t.Pump(300);
  ks::DataLock held;
  bool inUse = false;
  ASSERT_EQ(ks::AcquireDataLock(Dat(), held, &inUse), 0);
  t.Send(kHotKey);
  const std::string notice = "Kestrune stays down: process " + std::to_string(getpid()) + " (";
  ASSERT_TRUE(t.WaitForRow(1, notice, 8000)) << t.Text();
  held.Release();
  t.Send("\r");  // the next key paints the shell's screen back
  ASSERT_TRUE(t.WaitUntil([&] { return t.Text().find("stays down") == std::string::npos; })) << t.Text();
  PopUp(t);
}

}  // namespace
