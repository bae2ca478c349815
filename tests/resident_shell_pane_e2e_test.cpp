// Resident operation as a user meets it: the program started from an
// interactive shell that already has output in its pane, then resident over
// a shell of its own. Each pane is compared cell for cell (attributes, the
// cursor, the history) with a plain pane whose shell ran the same commands.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app_fixture_test.h"
#include "support/processes.h"
#include "support/program_dir.h"
#include "support/pty_screen.h"

namespace {

using kstest::PtyOptions;
using kstest::PtyScreen;
namespace xkey = kstest::xkey;

// The initial hot key, Ctrl-Shift with the first key: here Ctrl-Shift-F1.
const std::string kHotKey = "\x1b[1;6P";
// What the panes hold before the program is started.
const std::string kEarlier = "echo earlier output; printf 'line %s\\n' 1 2 3";

using kstest::ChildrenOf;
using kstest::CommOf;

class ShellPaneE2E : public kstest::ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    std::filesystem::create_directories(dir / "run");
    chmod((dir / "run").c_str(), 0700);
    data = "/tmp/ksp" + std::to_string(getpid()) + std::to_string(++count_);
    // The plain pane's "$KS": a shell of its own where the program would
    // start one; "$KS_CLEAR" clears the screen first, as the program does
    // on a terminal without an alternate screen.
    std::ofstream(Path("plain_shell")) << "#!/bin/sh\nexec /bin/sh\n";
    std::ofstream(Path("clear_shell")) << "#!/bin/sh\nprintf '\\033[H\\033[2J'\nexec /bin/sh\n";
    chmod(Path("plain_shell").c_str(), 0755);
    chmod(Path("clear_shell").c_str(), 0755);
  }
  void TearDown() override {
    WaitKernelGone();
    ProgramDirTest::TearDown();
    for (const char* ext : {".dat", ".000", ".001", ".099"}) unlink((data + ext).c_str());
  }

  PtyOptions Options(bool resident, const std::map<std::string, std::string>& env, int rows, int cols) {
    PtyOptions o;
    o.cwd = dir.string();
    o.rows = rows;
    o.cols = cols;
    o.env["HOME"] = dir.string();
    o.env["XDG_RUNTIME_DIR"] = (dir / "run").string();
    o.env["SHELL"] = "/bin/sh";
    o.env["PS1"] = "$ ";
    o.env["ENV"] = "";
    for (int i = 1; i <= 4; ++i) o.env["KESTRUNE_COM" + std::to_string(i)] = "/dev/null";
    bool clears = env.count("TERM") && env.at("TERM") != "xterm-256color";
    o.env["KS"] = resident ? binary : Path(clears ? "clear_shell" : "plain_shell");
    for (const auto& [name, value] : env) o.env[name] = value;
    return o;
  }

  // A kernel from a pane closed before ends on its own (the pane's shell,
  // not the kernel, was the pane's process): its socket goes last.
  void WaitKernelGone() {
    std::string socket = (dir / "run" / "kestrune" / "1013.sock").string();
    for (int i = 0; i < 500 && access(socket.c_str(), F_OK) == 0; ++i) usleep(10'000);
    usleep(50'000);
  }

  // The pane's interactive shell writes the earlier output, then "$KS" with
  // the data file is run from it: in the resident pane the program, which
  // goes resident at once (F4); in the plain pane a shell of its own. Both
  // end at the inner shell's first prompt.
  void Open(PtyScreen& t, bool resident, const std::map<std::string, std::string>& env = {}, int rows = 25,
            int cols = 80) {
    if (resident) WaitKernelGone();
    ASSERT_TRUE(t.Start("/bin/sh", Options(resident, env, rows, cols)));
    ASSERT_TRUE(t.WaitUntil([&] { return t.Row(1) == "$"; })) << t.Text();
    t.Send(kEarlier + "\r");
    ASSERT_TRUE(t.WaitUntil([&] { return t.Row(6) == "$"; })) << t.Text();
    t.Send("\"$KS\" " + data + "\r");
    if (resident) {
      ASSERT_TRUE(t.WaitForText("Welcome to Kestrune!")) << t.Text();
      t.Send("n");
      ASSERT_TRUE(t.WaitForText("[Esc]=Quit")) << t.Text();
      t.Send(xkey::F(4));
    }
    ASSERT_TRUE(AtPrompt(t, resident)) << t.Text();
  }

  // The inner shell's prompt is where the cursor is, with no program's
  // screen left over.
  bool AtPrompt(PtyScreen& t, bool resident, int timeoutMs = 15000) {
    bool ok = t.WaitUntil(
        [&] {
          return !t.AltScreen() && t.CursorCol() == 3 && t.Row(t.CursorRow()) == "$" &&
                 t.Text().find("[Esc]=Quit") == std::string::npos &&
                 (t.CursorRow() > 6 || t.Text().find("line 3") == std::string::npos);
        },
        timeoutMs);
    if (ok) t.Pump(resident ? 300 : 100);
    return ok;
  }

  // A command line, and the prompt after it: marked by a line of its own.
  void Run(PtyScreen& t, const std::string& line) {
    std::string mark = "done-" + std::to_string(++marks_[&t]);
    t.Send(line + "; echo " + mark + "\r");
    ASSERT_TRUE(t.WaitUntil([&] {
      return t.Text().find("\n" + mark) != std::string::npos && t.Row(t.CursorRow()) == "$" && t.CursorCol() == 3;
    })) << t.Text();
    t.Pump(100);
  }

  void PopUp(PtyScreen& t) {
    t.Pump(300);  // the quiet ticks after a pop-down
    t.Send(kHotKey);
    ASSERT_TRUE(t.WaitForText("[Esc]=Quit")) << t.Text();
    t.Pump(100);
  }

  void PopDown(PtyScreen& t) {
    t.Send(xkey::F(4));
    ASSERT_TRUE(t.WaitUntil([&] { return t.Text().find("[Esc]=Quit") == std::string::npos; })) << t.Text();
    t.Pump(300);
  }

  // The UI process while popped up: the kernel's child that is not the shell.
  pid_t UiPid(pid_t outerShell) {
    for (pid_t kernel : ChildrenOf(outerShell))
      for (pid_t c : ChildrenOf(kernel))
        if (CommOf(c) == "kestrune") return c;
    return -1;
  }

  std::string data;
  std::map<PtyScreen*, int> marks_;
  static int count_;
};

int ShellPaneE2E::count_ = 0;

// The terminal's main screen, with the output from before the program and
// its history, comes back as the terminal had it; what the shell wrote while
// the program was up follows it.
TEST_F(ShellPaneE2E, TheMainScreenAndItsHistoryComeBackAsTheTerminalHadThem) {
  struct Case {
    const char* name;
    std::string before;  // run before the pop-up
    std::string whileUp;  // started right before the pop-up, ends while up
    bool history;         // the history is compared too
  };
  const std::vector<Case> cases = {
      {"a pop-up", "echo in the resident shell", "", true},
      {"output while up", "", "sleep 1; echo while up; printf '\\033[1;31mred\\033[0m\\n'", true},
      {"lines into the history while up", "", "sleep 1; seq 1 40", true},
      // Past the hold the copy, which the flood has filled, paints the screen.
      {"a flood while up", "", "sleep 1; seq 1 400000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyScreen plain, t;
    ASSERT_NO_FATAL_FAILURE(Open(plain, false));
    ASSERT_NO_FATAL_FAILURE(Open(t, true));
    ASSERT_EQ(t.SnapshotWithHistory(), plain.SnapshotWithHistory());
    if (!c.before.empty()) {
      Run(plain, c.before);
      Run(t, c.before);
    }
    if (c.whileUp.empty()) {
      ASSERT_NO_FATAL_FAILURE(PopUp(t));
    } else {
      Run(plain, c.whileUp);
      // Typed at the shell, the command runs on while the program is up.
      t.Send(c.whileUp + "; echo done-" + std::to_string(++marks_[&t]) + "\r");
      ASSERT_NO_FATAL_FAILURE(PopUp(t));
      t.Pump(3000);
    }
    ASSERT_NO_FATAL_FAILURE(PopDown(t));
    ASSERT_TRUE(AtPrompt(t, true, 30000)) << t.Text();
    Run(plain, "echo after");
    Run(t, "echo after");
    if (c.history) {
      EXPECT_EQ(t.SnapshotWithHistory(), plain.SnapshotWithHistory());
    } else {
      EXPECT_EQ(t.Snapshot(), plain.Snapshot());
      // The history keeps the seven lines from before the flood (the
      // earlier output and the commands), then the flood's last lines.
      ASSERT_GE(t.Scrollback().size(), 5007u);
      for (size_t i = 0; i < 7; ++i) EXPECT_EQ(t.Scrollback()[i], plain.Scrollback()[i]) << i;
      for (size_t i = 1; i <= 5000; ++i)
        ASSERT_EQ(t.Scrollback()[t.Scrollback().size() - i], plain.Scrollback()[plain.Scrollback().size() - i]) << i;
    }
  }
}

// A window that changes size while the program is down or up, growing or
// shrinking: the panes stay alike (the terminal keeps its own reflow). The
// screen read back here (libvterm) drops the main screen's top lines when
// the window shrinks while its alternate screen shows, where a terminal
// keeps them: the window shrinks here while the program is down.
TEST_F(ShellPaneE2E, ResizesWhileDownAndWhileUpLeaveThePaneAsAPlainOne) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> before, up, after;  // sizes taken, in order
  };
  const std::vector<Case> cases = {
      {"grows while down", {{30, 100}}, {}, {}},
      {"shrinks while down", {{24, 80}}, {}, {}},
      {"grows while up", {}, {{30, 100}}, {}},
      {"grows twice while up, then shrinks", {}, {{27, 90}, {30, 100}}, {{24, 80}}},
      {"shrinks, then grows while up", {{24, 80}}, {{26, 90}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyScreen plain, t;
    ASSERT_NO_FATAL_FAILURE(Open(plain, false));
    ASSERT_NO_FATAL_FAILURE(Open(t, true));
    const std::string lines = "seq 1 40; printf '%0120d\\n' 0";
    Run(plain, lines);
    Run(t, lines);
    auto resize = [&](const std::vector<std::pair<int, int>>& sizes) {
      for (auto [rows, cols] : sizes) {
        plain.Resize(rows, cols);
        t.Resize(rows, cols);
        t.Pump(300);
      }
    };
    resize(c.before);
    ASSERT_NO_FATAL_FAILURE(PopUp(t));
    resize(c.up);
    ASSERT_NO_FATAL_FAILURE(PopDown(t));
    resize(c.after);
    plain.Pump(300);
    EXPECT_EQ(t.SnapshotWithHistory(), plain.SnapshotWithHistory());
    Run(plain, "stty size");
    Run(t, "stty size");
    EXPECT_EQ(t.SnapshotWithHistory(), plain.SnapshotWithHistory());
    ASSERT_NO_FATAL_FAILURE(PopUp(t));
    ASSERT_NO_FATAL_FAILURE(PopDown(t));
    EXPECT_EQ(t.SnapshotWithHistory(), plain.SnapshotWithHistory());
  }
}

// Attributes on the screen and in the shell's pen: blanks whose attribute
// shows (reverse, underline, strike), italic, curly underline, and the pen
// text typed after the pop-down gets; on the main screen and in a
// full-screen program's alternate one.
TEST_F(ShellPaneE2E, AttributesOnTheScreenAndInThePenOutliveAPopUp) {
  struct Case {
    const char* name;
    std::string command;
    std::string ready;  // on the screen once the command has drawn
    std::string quit;   // for a full-screen program
  };
  std::vector<Case> cases = {
      {"trailing reverse, underlined and struck blanks",
       "printf '\\033[7m rev%76s\\033[0m\\n\\033[4m und%76s\\033[0m\\n\\033[9m str%76s\\033[0m\\n' '' '' ''", "", ""},
      {"dim, curly underline, concealed", "printf '\\033[2mdim \\033[4:3mcurly \\033[8mhidden\\033[0m\\n'", "", ""},
      {"the pen in force", "printf '\\033[3;9;4:3;44m'", "", ""},
  };
  std::ofstream(Path("pages.txt")) << "page one\npage two\n";
  if (access("/usr/bin/vim", X_OK) == 0)
    cases.push_back({"vim with a split and status lines",
                     "vim -u NONE -i NONE -N -n -c 'set laststatus=2' -c split pages.txt", "page two", "\x1b:qa!\r"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyScreen plain, t;
    ASSERT_NO_FATAL_FAILURE(Open(plain, false));
    ASSERT_NO_FATAL_FAILURE(Open(t, true));
    if (c.ready.empty()) {
      Run(plain, c.command);
      Run(t, c.command);
    } else {
      for (PtyScreen* p : {&plain, &t}) {
        p->Send(c.command + "\r");
        ASSERT_TRUE(p->WaitUntil([&] { return p->AltScreen() && p->Text().find(c.ready) != std::string::npos; }))
            << p->Text();
        p->Pump(300);
      }
    }
    ASSERT_NO_FATAL_FAILURE(PopUp(t));
    ASSERT_NO_FATAL_FAILURE(PopDown(t));
    EXPECT_EQ(t.SnapshotWithHistory(), plain.SnapshotWithHistory());
    if (!c.quit.empty()) {
      plain.Send(c.quit);
      t.Send(c.quit);
      ASSERT_TRUE(AtPrompt(plain, false)) << plain.Text();
      ASSERT_TRUE(AtPrompt(t, true)) << t.Text();
    }
    // Text typed now takes the pen the shell left.
    plain.Send("typed");
    t.Send("typed");
    plain.Pump(200);
    t.Pump(200);
    EXPECT_EQ(t.SnapshotWithHistory(), plain.SnapshotWithHistory());
  }
}

// A terminal type without an alternate screen: the program's screen does
// not stay behind at the pop-down and the prompt starts at the top of a
// cleared screen, which every pop-down paints back.
TEST_F(ShellPaneE2E, TerminalWithoutAnAlternateScreenIsClearedAndPainted) {
  for (const char* term : {"linux", "vt100"}) {
    SCOPED_TRACE(term);
    PtyScreen plain, t;
    ASSERT_NO_FATAL_FAILURE(Open(plain, false, {{"TERM", term}}));
    ASSERT_NO_FATAL_FAILURE(Open(t, true, {{"TERM", term}}));
    EXPECT_EQ(t.Row(1), "$");
    EXPECT_EQ(t.Snapshot(), plain.Snapshot());
    const std::string lines = "echo one; printf '\\033[1mbold\\033[0m\\n'";
    Run(plain, lines);
    Run(t, lines);
    ASSERT_NO_FATAL_FAILURE(PopUp(t));
    ASSERT_NO_FATAL_FAILURE(PopDown(t));
    EXPECT_EQ(t.Snapshot(), plain.Snapshot());
    Run(plain, "echo after");
    Run(t, "echo after");
    EXPECT_EQ(t.Snapshot(), plain.Snapshot());
  }
}

// The shell ends while the program is up: Esc and F4 both store and end,
// saying that the resident shell has ended, and the pane's own shell is
// back.
TEST_F(ShellPaneE2E, ShellEndedWhileUpEscAndF4BothStoreAndEnd) {
  for (const std::string& key : {xkey::Esc, xkey::F(4)}) {
    SCOPED_TRACE(key == xkey::Esc ? "Esc" : "F4");
    PtyScreen t;
    ASSERT_NO_FATAL_FAILURE(Open(t, true));
    t.Send("sleep 1; exit\r");
    ASSERT_NO_FATAL_FAILURE(PopUp(t));
    t.Send(xkey::F(5));
    t.Send("Ended");
    ASSERT_TRUE(t.WaitForText("Ended")) << t.Text();
    t.Pump(1500);
    if (key == xkey::Esc) t.SendEsc();
    else t.Send(key);
    ASSERT_TRUE(t.WaitForText("the resident shell has ended")) << t.Text();
    EXPECT_TRUE(t.WaitUntil([&] { return !t.AltScreen() && t.CursorCol() == 3 && t.Row(t.CursorRow()) == "$"; }))
        << t.Text();
    EXPECT_TRUE(t.CookedMode());
    EXPECT_NE(t.Text().find("line 3"), std::string::npos) << t.Text();
    bool found = false;
    for (const std::string& slot : apptest::Slots(kstest::FileBytes(data + ".dat")))
      found = found || slot.rfind("Ended", 0) == 0;
    EXPECT_TRUE(found);
  }
}

// Smaller things the pop-down keeps: the cursor after an emoji joined by a
// zero-width joiner, insert mode, and after a UI killed outright the modes
// the UI had set.
TEST_F(ShellPaneE2E, CursorInsertModeAndAKilledUiComeBackAsInAPlainPane) {
  struct Case {
    const char* name;
    std::string command;
    bool killUi;
    std::string after;  // typed after the pop-down
  };
  const std::vector<Case> cases = {
      {"a joined emoji", "printf 'X\\360\\237\\247\\221\\342\\200\\215\\360\\237\\222\\273Y'", false, "z"},
      {"insert mode", "printf '\\033[4h'", false, "printf 'abcdef\\033[3DX\\033[4l\\n'\r"},
      {"a killed UI", "echo before", true, "echo after\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyScreen plain, t;
    ASSERT_NO_FATAL_FAILURE(Open(plain, false));
    ASSERT_NO_FATAL_FAILURE(Open(t, true));
    for (PtyScreen* p : {&plain, &t}) {
      p->Send(c.command + "\r");
      p->Pump(500);
    }
    ASSERT_NO_FATAL_FAILURE(PopUp(t));
    if (c.killUi) {
      pid_t ui = UiPid(t.Pid());
      ASSERT_GT(ui, 0);
      kill(ui, SIGKILL);
      ASSERT_TRUE(t.WaitUntil([&] { return t.Text().find("[Esc]=Quit") == std::string::npos; })) << t.Text();
      t.Pump(300);
    } else {
      ASSERT_NO_FATAL_FAILURE(PopDown(t));
    }
    EXPECT_EQ(t.SnapshotWithHistory(), plain.SnapshotWithHistory());
    plain.Send(c.after);
    t.Send(c.after);
    plain.Pump(500);
    t.Pump(500);
    EXPECT_EQ(t.SnapshotWithHistory(), plain.SnapshotWithHistory());
  }
}

// A terminal type that cannot place the cursor is named in the refusal.
TEST_F(ShellPaneE2E, DumbTerminalIsNamedInTheRefusal) {
  PtyScreen t;
  ASSERT_TRUE(t.Start("/bin/sh", Options(true, {}, 25, 80)));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(1) == "$"; })) << t.Text();
  t.Send("TERM=dumb \"$KS\" " + data + "\r");
  EXPECT_TRUE(t.WaitForText("the terminal type \"dumb\" cannot place the cursor")) << t.Text();
}

// A window one column wide and a double-width character: the shell and
// the kernel live on, and the program still pops up once the window is
// large again.
TEST_F(ShellPaneE2E, OneColumnWindowWithAWideCharacterKeepsTheShellAlive) {
  for (int cols : {1, 2, 3}) {
    SCOPED_TRACE(cols);
    PtyScreen t;
    ASSERT_NO_FATAL_FAILURE(Open(t, true));
    t.Resize(25, cols);
    t.Send("printf '\\343\\256\\226\\n\\343\\256\\226x\\n'\r");
    t.Pump(500);
    t.Resize(25, 80);
    t.Pump(300);
    Run(t, "echo alive-$((40+2))");
    EXPECT_NE(t.Text().find("alive-42"), std::string::npos) << t.Text();
    ASSERT_NO_FATAL_FAILURE(PopUp(t));
    ASSERT_NO_FATAL_FAILURE(PopDown(t));
  }
}

}  // namespace
