// Typing a time on the real binary: the digits typed over an empty time
// field show with the field's separator at once, as they will be stored.
#include <gtest/gtest.h>

#include "support/program_dir.h"
#include "support/pty_screen.h"
#include "support/tool_run.h"

namespace {

using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class TimeTypingE2E : public kstest::ToolRunTest {};

TEST_F(TimeTypingE2E, ATimeTypedOverAnEmptyFieldShowsItsColonAtOnce) {
  struct Case {
    const char* end;  // the record's end in the import ("null": running)
    int enters;       // from key 1 to the field typed
    int column;       // of the field's first cell (0-based)
    std::string keys, shown, storedEnd;
  } cases[] = {
      {"null", 7, 69, "0830", "08:30", "\"end\": \"2026-12-20T08:30:00\""},                    // empty stop
      {"\"2026-12-20T08:50:00\"", 7, 69, "0840", "08:40", "\"end\": \"2026-12-20T08:40:00\""},  // stop shown
      {"null", 6, 63, "0815", "08:15", "\"start\": \"2026-12-20T08:15:20\""},                  // start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove(Path("work.dat"));
    Write("in.json", std::string("[{\"key1\": \"Acme\", \"key2\": \"Build\", \"key3\": \"B\", \"remarks\": \"\", ") +
                         "\"expense\": 0, \"start\": \"2026-12-20T08:00:00\", \"end\": " + c.end + "}]");
    ASSERT_EQ(Run({"work", "--import=in.json"}).status, 0);
    PtyScreen t;
    StartDataScreen(t, {"work", "/N"}, true);
    ASSERT_TRUE(t.WaitForText("Acme")) << t.Text();
    for (int i = 0; i < c.enters; ++i) Key(t, xkey::Enter);
    for (char k : c.keys) Key(t, std::string(1, k));
    // Before the field is left and before any redraw.
    ASSERT_TRUE(t.WaitUntil([&] { return t.Row(20).substr(c.column, 5) == c.shown; }))
        << "[" << t.Row(20).substr(c.column, 5) << "]\n" << t.Text();
    t.SendEsc();
    ASSERT_EQ(t.WaitExit(), 0) << t.Text();
    kstest::Ran r = Run({"work", "--export=json"});
    EXPECT_NE(r.out.find(c.storedEnd), std::string::npos) << r.out;
  }
}

}  // namespace
