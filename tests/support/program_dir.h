// An end-to-end test's own directory with its own copy of the real program
// (so the first-run files and the default data file are the test's), and
// the start of the program on its data screen in a pseudo-terminal.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/pty_screen.h"

namespace kstest {

class ProgramDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Kept short: the resident program's socket lies below it.
    dir = std::filesystem::temp_directory_path() /
          ("ks_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    binary = (dir / "kestrune").string();
    std::filesystem::copy_file(KS_BINARY, binary);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // Starts the program with args in t at when (9:00:45 on 20 December 2026
  // unless given; standing still when frozen) and waits for the data
  // screen, answering the welcome screen when it shows.
  void StartDataScreen(PtyScreen& t, std::vector<std::string> args, bool frozen = false,
                       std::map<std::string, std::string> env = {}, const std::string& when = "2026-12-20 09:00:45") {
    PtyOptions o;
    o.args = std::move(args);
    o.fakeTime = when;
    o.frozenTime = frozen;
    o.cwd = dir.string();
    o.env = std::move(env);
    o.env["HOME"] = dir.string();
    // A copy the user keeps resident is not this test's.
    o.env.emplace("XDG_RUNTIME_DIR", (dir / "run").string());
    o.rows = rows;
    o.fileSizeLimit = fileSizeLimit;
    ASSERT_TRUE(t.Start(binary, o));
    ASSERT_TRUE(t.WaitUntil([&] {
      return t.Text().find("Welcome to Kestrune!") != std::string::npos ||
             t.Row(rows).find("[Esc]=Quit") != std::string::npos;
    })) << t.Text();
    if (t.Text().find("Welcome to Kestrune!") != std::string::npos) t.Send("n");
    ASSERT_TRUE(t.WaitForRow(rows, "[Esc]=Quit")) << t.Text();
  }

  // A new data file as the user's first run in a terminal makes it: the
  // sample records (a quiet run's new file has none) and what args ask for,
  // at 9:00:45 on 20 December 2026 standing still, in UTC; the welcome
  // screen answered, then Esc. Returns the exit status.
  int FirstRunInTerminal(std::vector<std::string> args) {
    PtyScreen t;
    StartDataScreen(t, std::move(args), true, {{"TZ", "UTC0"}});
    if (::testing::Test::HasFatalFailure()) return -1;
    t.SendEsc();
    return t.WaitExit();
  }

  // One key, then time for the program to act on it (keys that arrive
  // together would be taken as one).
  static void Key(PtyScreen& t, const std::string& k) {
    if (k == xkey::Esc) t.SendEsc();
    else t.Send(k);
    t.Pump(120);
  }

  std::filesystem::path dir;
  std::string binary;
  int rows = 25;  // of the terminal StartDataScreen starts the program in
  long long fileSizeLimit = 0;  // ulimit -f of the programs started (bytes; 0 none)
};

}  // namespace kstest
