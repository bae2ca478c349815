// The pseudo-terminal harness on a program of its own (tools/pty_demo):
// display, colours, glyphs, cursor, key decoding, resize, shell and the
// terminal restored on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/pty_screen.h"

namespace kstest {
namespace {

// KS_BUILD_DIR has to be a string the compiler knows, and the demo has to be built under it before
// these tests run.
const std::string kDemo = std::string(KS_BUILD_DIR) + "/tests/pty_demo";

// Each test gets its own fixture object, so it has a fresh directory and a fresh terminal. Tests
// call Launch first, then drive the demo through t and read back the screen, the raw output or the
// exit status. The demo's statuses tell the ways out apart: 3 after Esc, 4 after a termination
// request or a closed terminal, 2 when the terminal can't be used.
class PtyDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run in parallel processes out of each
    // other's directories.
    dir = std::filesystem::temp_directory_path() /
          ("ks_pty_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Launch(std::vector<std::string> args = {}, std::map<std::string, std::string> env = {}) {
    PtyOptions o;
    o.args = std::move(args);
    o.env = std::move(env);
    // The demo runs inside dir, so a file it creates by relative name, such as hangup, can be
    // found there and goes away in TearDown.
    o.cwd = dir.string();
    ASSERT_TRUE(t.Start(kDemo, o));
    ASSERT_TRUE(t.WaitForText("pty demo")) << t.Text();
    // The first screen may come in several reads: wait for its last cell.
    ASSERT_TRUE(t.WaitUntil([&] { return t.Cell(25, 80).ch == 0xBC && t.CursorRow() == 12; })) << t.Text();
  }
  // Sends a key and waits for the demo's echo of its PC code.
  void Expect(const std::string& bytes, const std::string& code) {
    // The space after the code makes the match exact: waiting for "8" is not satisfied by a row
    // showing "83".
    t.Send(bytes);
    EXPECT_TRUE(t.WaitForRow(10, "Last key: " + code + " ", 3000))
        << "sent " << testing::PrintToString(bytes) << " row: " << t.Row(10);
  }
  std::filesystem::path dir;
  PtyScreen t;
};

TEST_F(PtyDemo, DrawsGlyphsColoursAndCursor) {
  Launch({"arg-\xE9"});
  EXPECT_EQ(t.Row(1), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(t.Row(25), "\xC8" + std::string(78, '\xCD') + "\xBC");
  // Codes below 0x20 are glyphs here, not control characters. The 21 cells are the frame, " arrows
  // " (8), five arrows, " home " (6) and the last glyph.
  EXPECT_EQ(t.Row(4).substr(0, 21), "\xBA arrows \x18\x19\x1A\x1B\x12 home \x7F");
  EXPECT_EQ(t.Row(4).size(), 80u);
  EXPECT_EQ(t.Row(8).substr(0, 8), "\xBA colour");
  PtyCell title = t.Cell(2, 3);
  EXPECT_EQ(title.ch, 'p');
  EXPECT_EQ(title.PcFg(), 14);
  EXPECT_EQ(title.PcBg(), 1);
  EXPECT_FALSE(title.blink);
  PtyCell frame = t.Cell(1, 1);
  EXPECT_EQ(frame.PcFg(), 7);
  EXPECT_EQ(frame.PcBg(), 1);
  PtyCell white = t.Cell(4, 3);
  EXPECT_EQ(white.PcFg(), 15);
  EXPECT_EQ(white.PcBg(), 4);
  PtyCell blink = t.Cell(5, 3);
  EXPECT_TRUE(blink.blink);
  EXPECT_EQ(blink.PcFg(), 12);
  EXPECT_EQ(blink.PcBg(), 0);
  EXPECT_TRUE(t.AltScreen());
  EXPECT_EQ(t.CursorRow(), 12);
  EXPECT_EQ(t.CursorCol(), 14);
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_EQ(t.CursorShape(), 2);  // the normal cursor: underline

  // Each step waits for a state that differs from the one before it, so it can't pass on old
  // output: the shape goes 2, 1, 2, then the cursor is hidden and shown again.
  t.Send("i");
  EXPECT_TRUE(t.WaitUntil([&] { return t.CursorShape() == 1; }));
  t.Send("o");
  EXPECT_TRUE(t.WaitUntil([&] { return t.CursorShape() == 2; }));
  t.Send("h");
  EXPECT_TRUE(t.WaitUntil([&] { return !t.CursorVisible(); }));
  t.Send("x");
  EXPECT_TRUE(t.WaitUntil([&] { return t.CursorVisible(); }));
  t.Send("b");
  EXPECT_TRUE(t.WaitUntil([&] { return t.Bells() == 1; }));
}

TEST_F(PtyDemo, KeysArriveAsPcCodes) {
  Launch();
  // Function keys echo as 0 and a second number: F1 gives 58 + 1, "0 59", and F10 gives "0 68".
  // Plain characters echo as a single number.
  for (int n = 1; n <= 10; ++n) Expect(xkey::F(n), "0 " + std::to_string(58 + n));
  Expect(xkey::ShiftF(7), "0 90");
  Expect(xkey::ShiftF(1), "0 84");
  Expect(xkey::CtrlF(2), "0 95");
  Expect(xkey::AltF(4), "0 107");
  // Both backspace bytes must give 8, and the two UTF-8 bytes C3 A9 must arrive as the single code
  // 130.
  const std::pair<std::string, std::string> keys[] = {
      {xkey::Up, "0 72"},   {xkey::Down, "0 80"},     {xkey::Left, "0 75"},  {xkey::Right, "0 77"},
      {xkey::Home, "0 71"}, {xkey::End, "0 79"},      {xkey::PgUp, "0 73"},  {xkey::PgDn, "0 81"},
      {xkey::Ins, "0 82"},  {xkey::Del, "0 83"},      {xkey::ShiftTab, "0 15"}, {xkey::Tab, "9"},
      {xkey::Enter, "13"},  {xkey::Backspace, "8"},   {"\x08", "8"},         {xkey::Alt('x'), "0 45"},
      {"A", "65"},          {"\xC3\xA9", "130"},      {"\x03", "3"},
  };
  for (const auto& [bytes, code] : keys) Expect(bytes, code);
  // A key that changes one line sends that line's cells, not the screen.
  size_t before = t.Output().size();
  Expect(xkey::F(3), "0 61");
  // A full screen is 80 x 25 = 2000 cells, so a limit of 120 bytes rules out a complete redraw.
  EXPECT_LT(t.Output().size() - before, 120u);
  t.Pump(100);  // idle flushes send nothing
  size_t idle = t.Output().size();
  t.Pump(100);
  EXPECT_EQ(t.Output().size(), idle);
  // Several keys in one write all arrive, in order.
  t.Send(xkey::F(1) + "z" + xkey::Down);
  // The count covers the whole test: 10 function keys, 4 with modifiers, 19 from the table, F3,
  // and the 3 just sent make 37. It also proves that keys with the same echo, like the two
  // backspaces, each arrived. Adding or removing a key above changes this number and the one in
  // the closing message.
  EXPECT_TRUE(t.WaitForRow(11, "Keys: 37"));
  EXPECT_TRUE(t.WaitForRow(10, "Last key: 0 80 "));
  t.SendEsc();
  EXPECT_EQ(t.WaitExit(), 3);
  // The Esc that ends the demo is not in the count, so the message still says 37.
  EXPECT_NE(t.Output().find("pty demo ended after 37 keys"), std::string::npos);
  EXPECT_FALSE(t.AltScreen());
}

TEST_F(PtyDemo, SmallTerminalShowsNoticeAndKeepsState) {
  Launch();
  Expect("q", "113");
  // Resize takes rows before columns, while the notice prints columns first, hence "60 x 20"
  // below.
  t.Resize(20, 60);
  EXPECT_TRUE(t.WaitForText("The program needs 80 x 24.")) << t.Text();
  EXPECT_TRUE(t.WaitForText("60 x 20"));
  t.Resize(30, 100);
  EXPECT_TRUE(t.WaitForText("pty demo")) << t.Text();
  // The q was sent before the terminal shrank, so its code 113 on the redrawn screen shows that
  // the state survived.
  EXPECT_EQ(t.Row(10).substr(0, 15), "\xBA Last key: 113");
  EXPECT_EQ(t.Row(1).size(), 80u);  // top-left corner, nothing beyond
  EXPECT_EQ(t.Row(26), "");
  Expect(xkey::F(5), "0 63");
}

TEST_F(PtyDemo, ShellRunsAndScreenComesBack) {
  Launch();
  t.Send("s");
  ASSERT_TRUE(t.WaitForText("Type exit to return")) << t.Text();
  // The terminal echoes the typed command, so the expected text must not occur in it: only a shell
  // that worked out 6*7 can print shell-42.
  t.Send("echo shell-$((6*7))\r");
  EXPECT_TRUE(t.WaitForText("shell-42")) << t.Text();
  t.Send("exit\r");
  EXPECT_TRUE(t.WaitForText("pty demo")) << t.Text();
  EXPECT_EQ(t.Row(1), "\xC9" + std::string(78, '\xCD') + "\xBB");
  Expect(xkey::F(2), "0 60");
}

TEST_F(PtyDemo, TerminationDuringShellEndsShellAndProgram) {
  Launch();
  t.Send("s");
  ASSERT_TRUE(t.WaitForText("Type exit to return")) << t.Text();
  t.Pump(100);
  t.Signal(SIGTERM);
  EXPECT_EQ(t.WaitExit(), 4);
  // The directory was new for this test, so the file can only come from this run.
  EXPECT_TRUE(std::filesystem::exists(dir / "hangup"));
}

TEST_F(PtyDemo, TerminationRequestGoesThroughHangupHook) {
  Launch();
  t.Signal(SIGTERM);
  EXPECT_EQ(t.WaitExit(), 4);
  EXPECT_TRUE(std::filesystem::exists(dir / "hangup"));
  EXPECT_FALSE(t.AltScreen());
}

TEST_F(PtyDemo, ClosedTerminalGoesThroughHangupHook) {
  Launch();
  t.Hangup();
  EXPECT_EQ(t.WaitExit(), 4);
  EXPECT_TRUE(std::filesystem::exists(dir / "hangup"));
}

TEST_F(PtyDemo, EightColourTerminalShowsBrightAsBold) {
  Launch({}, {{"TERM", "xterm"}});
  PtyCell title = t.Cell(2, 3);
  // Bright colours are the basic ones plus 8: the title's 14 becomes 6 with the bold attribute,
  // and the background stays 1.
  EXPECT_EQ(title.PcFg(), 6);  // yellow is brown + bold
  EXPECT_TRUE(title.bold);
  EXPECT_EQ(title.PcBg(), 1);
  EXPECT_EQ(t.Row(8).substr(0, 8), "\xBA colour");
}

TEST_F(PtyDemo, TerminalWithoutColoursIsMonochrome) {
  Launch({}, {{"TERM", "vt100"}});
  EXPECT_EQ(t.Row(8).substr(0, 6), "\xBA mono");
  Expect(xkey::F(1), "0 59");
  Expect(xkey::Up, "0 72");
}

TEST_F(PtyDemo, FatalSignalRestoresTerminal) {
  Launch();
  t.Send("!");
  // An abort is reported as 128 plus the signal number, not as one of the demo's own statuses.
  EXPECT_EQ(t.WaitExit(), 128 + SIGABRT);
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
}

TEST_F(PtyDemo, FaultRestoresTerminal) {
  Launch();
  t.Send("#");
  int status = t.WaitExit();
  EXPECT_NE(status, 0);   // SIGSEGV, or a sanitizer's report in checked builds
  EXPECT_NE(status, -1);
  EXPECT_FALSE(t.AltScreen());
}

TEST_F(PtyDemo, UnusableTerminalIsReported) {
  // Launch is no use here, since it waits for a first screen that never comes. This run has no
  // terminal on input or output, and std::system returns a wait status that WEXITSTATUS must
  // unpack.
  std::string cmd = kDemo + " </dev/null >/dev/null 2>" + (dir / "err").string();
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
  for (const char* term : {"dumb", "no-such-terminal"}) {
    PtyScreen p;
    PtyOptions o;
    o.env["TERM"] = term;
    // libtinfo keeps a block it allocated when newterm fails; not ours to free.
    o.env["ASAN_OPTIONS"] = "detect_leaks=0";
    ASSERT_TRUE(p.Start(kDemo, o));
    EXPECT_EQ(p.WaitExit(), 2) << term;
    EXPECT_NE(p.Output().find("pty_demo: "), std::string::npos) << term;
  }
}

}  // namespace
}  // namespace kstest
