// Typing an expense on the real binary: a digit more than the integer part
// has places is refused (never moved into the decimals), and an amount
// typed with its decimal character shows as typed at once.
#include <gtest/gtest.h>

#include <cstring>

#include "support/program_dir.h"
#include "support/pty_screen.h"
#include "support/tool_run.h"

namespace {

using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class ExpenseTypingE2E : public kstest::ToolRunTest {
 protected:
  // The expense cells of the cursor's row (columns 51 to 56 of the default
  // layout: three integer places, the point, two decimals).
  static std::string Expense(PtyScreen& t) { return t.Row(20).substr(50, 6); }
};

TEST_F(ExpenseTypingE2E, ADigitBeyondTheIntegerPlacesIsRefusedAndDecimalsShowAsTyped) {
  struct Case {
    std::string keys;
    std::string shown;    // after the keys, before the field is left
    bool refused;         // the refused-key answer was given
    std::string stored;   // the JSON "expense" after Esc
    // Typed in insert mode from the last integer place (calculator style).
    bool calculator = false;
  } cases[] = {
      {"1234", "123   ", true, "123", true},
      {"1234", "123   ", true, "123"},
      {"12.90", " 12.90", false, "12.9"},
      {"5.5", "  5.5 ", false, "5.5"},
      {"999.99", "999.99", false, "999.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove(Path("work.dat"));
    Write("in.json",
          "[{\"key1\": \"Acme\", \"key2\": \"Build\", \"key3\": \"B\", \"remarks\": \"\", \"expense\": 0, "
          "\"start\": \"2026-12-20T08:00:00\", \"end\": \"2026-12-20T09:00:00\"}]");
    ASSERT_EQ(Run({"work", "--import=in.json"}).status, 0);
    PtyScreen t;
    StartDataScreen(t, {"work", "/N"}, true);
    ASSERT_TRUE(t.WaitForText("Acme")) << t.Text();
    for (int i = 0; i < 4; ++i) Key(t, xkey::Enter);  // Task, Code, Remarks, Expense
    if (c.calculator) {
      Key(t, xkey::Ins);
      Key(t, xkey::Right);
      Key(t, xkey::Right);
    }
    for (char k : c.keys) Key(t, std::string(1, k));
    ASSERT_TRUE(t.WaitUntil([&] { return Expense(t) == c.shown; })) << "[" << Expense(t) << "]\n" << t.Text();
    EXPECT_EQ(t.Text().find("That key has no meaning here.") != std::string::npos, c.refused) << t.Text();
    t.SendEsc();
    ASSERT_EQ(t.WaitExit(), 0) << t.Text();
    kstest::Ran r = Run({"work", "--export=json"});
    EXPECT_NE(r.out.find("\"expense\": " + c.stored + ","), std::string::npos) << r.out;
  }
}

}  // namespace
