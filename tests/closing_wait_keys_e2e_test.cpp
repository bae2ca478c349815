// Keys typed on the real binary while it shows a closing message and waits
// (here "Time does not go backwards": the newest record lies after today)
// are discarded at its end: the shell that gets the terminal back reads
// none of them.
#include <gtest/gtest.h>

#include "support/program_dir.h"
#include "support/pty_screen.h"
#include "support/tool_run.h"

namespace {

using kstest::PtyOptions;
using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class ClosingWaitKeysE2E : public kstest::ToolRunTest {};

TEST_F(ClosingWaitKeysE2E, KeysTypedDuringTheTimedEndNeverReachTheShell) {
  // A record on 21 December; the program then starts on the 20th.
  ASSERT_EQ(Run({"a", "/X", "/K"}, {{"KSK1", "Acme"}}, kstest::Out::kFile, "2026-12-21 09:00:00").status, 0);
  PtyScreen t;
  PtyOptions o;
  // After the program the shell reads its terminal for half a second, raw:
  // whatever is left there lands in left.bin.
  o.args = {"-c", "'" + binary + "' a; stty -icanon -echo min 0 time 5; cat > left.bin; echo done > done.txt"};
  o.fakeTime = "2026-12-20 09:00:00";
  o.frozenTime = false;
  o.cwd = dir.string();
  o.env["HOME"] = dir.string();
  o.env["XDG_RUNTIME_DIR"] = Path("run");
  ASSERT_TRUE(t.Start("/bin/sh", o));
  ASSERT_TRUE(t.WaitUntil([&] {
    if (t.Text().find("Welcome to Kestrune!") != std::string::npos) t.Send("n");
    return t.Row(22).find("Time") != std::string::npos || t.Text().find("backwards") != std::string::npos;
  })) << t.Text();
  t.Send("abc");
  t.Send(xkey::F(5));
  t.Send(xkey::Del);
  ASSERT_TRUE(t.WaitUntil([&] { return kstest::FileBytes(Path("done.txt")) == "done\n"; }, 15000)) << t.Text();
  EXPECT_EQ(kstest::FileBytes(Path("left.bin")), "");
}

}  // namespace
