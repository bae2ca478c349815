// The real program reached without function keys: Esc followed by a digit
// (and Alt + the digit, which sends the same) is F1..F10, in a terminal
// that keeps its function keys for itself.
#include <gtest/gtest.h>

#include <string>

#include "support/program_dir.h"
#include "support/pty_screen.h"

namespace {

using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class EscDigitE2E : public kstest::ProgramDirTest {
 protected:
  // Esc, then the digit a moment later, as a user types them.
  static void EscThen(PtyScreen& t, char digit) {
    t.Send(xkey::Esc);
    t.Pump(120);
    t.Send(std::string(1, digit));
    t.Pump(120);
  }
  static void AltDigit(PtyScreen& t, char digit) {
    t.Send(xkey::Alt(digit));
    t.Pump(120);
  }
};

TEST_F(EscDigitE2E, HelpManualOptionsAndPrintOpenWithEscAndAltDigits) {
  PtyScreen t;
  StartDataScreen(t, {"work"});
  // F1 shows the field's help, F1 again opens the manual.
  for (int i = 0; i < 3 && t.Text().find("K E S T R U N E") == std::string::npos; ++i) {
    if (i % 2 == 0) EscThen(t, '1');
    else AltDigit(t, '1');
    t.WaitForText("K E S T R U N E", 1000);
  }
  ASSERT_TRUE(t.WaitForText("User Manual")) << t.Text();
  t.SendEsc();
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();

  AltDigit(t, '0');  // F10
  ASSERT_TRUE(t.WaitForRow(1, "Options")) << t.Text();
  t.SendEsc();
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();

  EscThen(t, '0');  // F10
  ASSERT_TRUE(t.WaitForRow(1, "Options")) << t.Text();
  t.SendEsc();
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();

  EscThen(t, '9');  // F9
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  t.SendEsc();
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();

  AltDigit(t, '9');
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  t.SendEsc();
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();

  // A lone Esc still ends the program, once no digit followed it.
  t.Send(xkey::Esc);
  EXPECT_EQ(t.WaitExit(), 0) << t.Text();
}

// A digit typed after the Esc's wait is an ordinary digit: the Esc has
// already left the options menu, and the digit goes into the field.
TEST_F(EscDigitE2E, DigitAfterTheWaitIsADigit) {
  PtyScreen t;
  StartDataScreen(t, {"work"});
  Key(t, xkey::F(5));
  Key(t, xkey::F(10));
  ASSERT_TRUE(t.WaitForRow(1, "Options")) << t.Text();
  t.Send(xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  t.Send("7");
  EXPECT_TRUE(t.WaitUntil([&] { return t.Text().find("7\xB1") != std::string::npos; }, 3000))
      << t.Text();
  EXPECT_EQ(t.Row(1).find("Options"), std::string::npos) << t.Text();
}

}  // namespace
