// The temporary directories of the test world, the benchmark world and the
// data-file fuzz target: each makes its own or fails, and removes only it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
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

std::set<std::string> FuzzDirs() {
  std::set<std::string> found;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
    if (e.path().filename().string().rfind("ks-fuzz-datafile-", 0) == 0) found.insert(e.path());
  return found;
}

TEST(TempDirs, DataFileFuzzTargetCleansUpAfterItsRun) {
  std::set<std::string> before = FuzzDirs();
  // A fuzzing run is a process of its own that ends with exit().
  int status = kstest::InChild([]() -> int {
    const uint8_t inputs[][3] = {{0, 0, 0}, {'y', 1, 7}, {0xff, 0xfe, 2}};
    for (const auto& in : inputs) LLVMFuzzerTestOneInput(in, sizeof in);
    std::exit(FuzzDirs().size() == 0 ? 3 : 0);
  });
  EXPECT_EQ(status, 0) << "the run had a directory of its own";
  EXPECT_EQ(FuzzDirs(), before);
}

}  // namespace
