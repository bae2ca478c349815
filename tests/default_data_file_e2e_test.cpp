// Where the real binary keeps its records without a name and without
// KESTRUNE: in the per-user data directory ($XDG_DATA_HOME/kestrune, else
// ~/.local/share/kestrune), unless a data file already lies beside the
// program, which is then kept and used; a long home is no refusal.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_dir.h"
#include "support/tool_run.h"

namespace {

class DefaultDataFileE2E : public kstest::ToolRunTest {};

TEST_F(DefaultDataFileE2E, NewRecordsGoToTheUserDataDirectoryUnlessAFileLiesBesideTheProgram) {
  namespace fs = std::filesystem;
  const std::string longHome = Path(std::string(90, 'h'));
  fs::create_directories(longHome);
  struct Case {
    std::map<std::string, std::string> env;
    bool fileBeside;     // a kestrune.dat beside the program before the run
    std::string where;   // the data file the run uses
  } cases[] = {
      {{}, false, Path(".local/share/kestrune/kestrune.dat")},
      {{{"XDG_DATA_HOME", Path("xdg")}}, false, Path("xdg/kestrune/kestrune.dat")},
      {{{"HOME", longHome}}, false, longHome + "/.local/share/kestrune/kestrune.dat"},
      {{{"XDG_DATA_HOME", Path("xdg")}}, true, Path("kestrune.dat")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    fs::remove_all(Path(".local"));
    fs::remove_all(Path("xdg"));
    fs::remove_all(longHome + "/.local");
    fs::remove(Path("kestrune.dat"));
    if (c.fileBeside) {
      ASSERT_EQ(Run({Path("kestrune"), "/X", "/N"}).status, 0);  // named: made beside
    }
    std::map<std::string, std::string> env = c.env;
    env["KSK1"] = "Acme";
    kstest::Ran r = Run({"/X", "/K"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(c.where));
    EXPECT_EQ(fs::exists(Path("kestrune.dat")), c.fileBeside);
    const std::string bytes = kstest::FileBytes(c.where);
    EXPECT_NE(bytes.find("Acme"), std::string::npos);
  }
}

}  // namespace
