// The temporary directories of the test world and the benchmark world: each
// makes its own or fails, and removes only it; the data-file fuzz target
// needs none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bench/bench_world.h"
#include "fuzz/fuzz_datafile.cpp"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

// Sets TMPDIR for the life of the object.
struct TmpDirAs {
  std::string old;
  bool had;
  explicit TmpDirAs(const std::string& dir) : had(std::getenv("TMPDIR") != nullptr) {
    if (had) old = std::getenv("TMPDIR");
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpDirAs() {
    if (had) setenv("TMPDIR", old.c_str(), 1);
    else unsetenv("TMPDIR");
  }
};

// A directory whose own path fits the system's limit while no name made
// inside it does: mkdtemp fails there.
std::string DirTooDeepForANewName(const kstest::World& w) {
  std::string path = w.dir.string();
  const size_t want = 4085;
  while (path.size() + 1 < want) {
    size_t n = std::min<size_t>(200, want - path.size() - 1);
    path += "/" + std::string(n, 'd');
  }
  fs::create_directories(path);
  return path;
}

TEST(TempDirs, WorldsThatCannotMakeTheirDirectoryFailAndRemoveNothing) {
  kstest::World w;
  std::string shared = DirTooDeepForANewName(w);
  std::ofstream(shared + "/mine") << "keep";
  {
    TmpDirAs tmp(shared);
    EXPECT_THROW(kstest::World(), std::runtime_error);
    EXPECT_THROW(ksbench::BenchWorld(), std::runtime_error);
  }
  EXPECT_EQ(kstest::FileBytes(shared + "/mine"), "keep");
}

// The data-file fuzz target keeps its files in memory: its stores reach
// the memory file system and leave nothing in the temporary directory.
TEST(TempDirs, DataFileFuzzTargetKeepsItsFilesInMemory) {
  kstest::World w;
  const std::string tmp = w.Path("tmp");
  fs::create_directory(tmp);
  TmpDirAs inTmp(tmp);
  const uint8_t inputs[][3] = {{'y', 1, 7}, {0xff, 0xfe, 2}, {0, 0, 0}};
  for (const auto& in : inputs) LLVMFuzzerTestOneInput(in, sizeof in);
  const std::string* stored = Files().FileBytes(std::string(kDataDir) + "/kestrune.dat");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->size(), static_cast<size_t>(ks::kHeaderRecords + ks::kMinSlots) * ks::kFileRecLen);
  EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
