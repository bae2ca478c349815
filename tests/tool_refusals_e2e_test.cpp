// What the command line refuses before it touches anything, on the real
// binary: a purge whose output could not be kept, a mistyped switch word,
// an option given twice.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/tool_run.h"

namespace {

using kstest::Out;
using kstest::Ran;

class ToolRefusalsE2E : public kstest::ToolRunTest {};

// --purge empties slots only after their lines are in a file that was
// synced: a pipe, a terminal or a device holds nothing that could be.
TEST_F(ToolRefusalsE2E, PurgeIntoAPipeOrADeviceIsRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(FirstRunInTerminal({"work"}), 0);  // sample records
  const std::string before = kstest::FileBytes(Path("work.dat"));
  for (Out out : {Out::kPipe, Out::kNullDevice}) {
    Ran r = Run({"work", "--export=comma", "--purge"}, {}, out);
    EXPECT_EQ(r.status, 1) << int(out);
    EXPECT_EQ(r.out, "") << int(out);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("--purge"), std::string::npos) << r.err;
    EXPECT_TRUE(kstest::FileBytes(Path("work.dat")) == before) << int(out);
  }
  // Into a regular file every purged record is in the output.
  Ran r = Run({"work", "--export=comma", "--purge"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), 17);
  EXPECT_EQ(Run({"work", "--export=comma"}).out, "");
  // Without --purge a pipe is fine.
  Write("x.json", "[{\"key1\":\"P\",\"start\":\"2026-12-19T08:00:00\",\"end\":\"2026-12-19T09:00:00\"}]");
  ASSERT_EQ(Run({"work", "--import=x.json"}).status, 0);
  r = Run({"work", "--export=comma"}, {}, Out::kPipe);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"P\""), std::string::npos) << r.out;
}

// A word of one to three letters after "/" (or several joined by "/") is
// a switch word: all switches, or an unknown switch; longer parts make it
// a path.
TEST_F(ToolRefusalsE2E, MistypedSwitchWords) {
  const std::vector<std::vector<std::string>> refused = {
      {"/X", "/XQ"}, {"work", "/X", "/XQY"}, {"/XQ"}, {"/X/Q"}, {"/XO"}, {"/"}, {"-Q"},
  };
  for (const auto& args : refused) {
    Ran r = Run(args);
    std::string joined;
    for (const std::string& a : args) joined += a + " ";
    EXPECT_EQ(r.status, 1) << joined;
    EXPECT_EQ(Lines(r.err), 1) << joined << r.err;
    EXPECT_NE(r.err.find("unknown switch"), std::string::npos) << joined << r.err;
    for (const char* made : {"/XQ.dat", "/XQY.dat", "/.dat"}) {
      EXPECT_FALSE(std::filesystem::exists(made)) << joined << made;
      std::filesystem::remove(made);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Path("work.dat")));
  EXPECT_FALSE(std::filesystem::exists(Path("kestrune.dat")));
  // Combined switches stay switches; a data file's absolute path stays a name.
  std::filesystem::create_directories(dir / "time");
  Ran r = Run({Path("time/work"), "/X/N"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(Path("time/work.dat")));
  r = Run({"/x/o", Path("time/work")});
  ASSERT_EQ(r.status, 0) << r.err;
}

// One line and status 1 for an option given twice, before any file is
// read or written: the second --import is not silently the only one.
TEST_F(ToolRefusalsE2E, ARepeatedOptionIsRefusedWithOneLine) {
  ASSERT_EQ(FirstRunInTerminal({"work"}), 0);
  const std::string before = kstest::FileBytes(Path("work.dat"));
  Write("a.json", "[{\"key1\":\"A\",\"start\":\"2026-12-19T08:00:00\",\"end\":\"2026-12-19T09:00:00\"}]");
  Write("b.json", "[{\"key1\":\"B\",\"start\":\"2026-12-19T10:00:00\",\"end\":\"2026-12-19T11:00:00\"}]");
  const std::vector<std::vector<std::string>> cases = {
      {"work", "--import=a.json", "--import=b.json"},
      {"work", "--import=a.json", "--import=a.json"},
      {"work", "--export=comma", "--export=json"},
      {"work", "--export", "--export"},
      {"work", "--report", "--report=r.txt"},
      {"work", "--export", "--from=2026-01-01", "--from=2026-02-01"},
      {"work", "--export", "--to=2026-01-01", "--to=2026-02-01"},
      {"work", "--export", "--purge", "--purge"},
      {"work", "--report", "--archive", "--archive"},
  };
  for (const auto& args : cases) {
    Ran r = Run(args);
    EXPECT_EQ(r.status, 1) << args[1] << " " << args[2];
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("more than once"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(kstest::FileBytes(Path("work.dat")) == before);
  EXPECT_FALSE(std::filesystem::exists(Path("r.txt")));
}

}  // namespace
