// A store killed at any moment leaves the data file holding either the
// previous or the new contents, never a mixture or a torn file.
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "store/store.h"
#include "support/fixture.h"

namespace {

using kstest::World;

const std::string kLoopTool = std::string(KS_BUILD_DIR) + "/tests/store_loop";

// Which of the loop's two contents the ring holds: 'A', 'B' or '?' (mixed).
char ContentOf(const ks::State& st) {
  char seen = 0;
  for (int i = 1; i <= st.slotCount; ++i) {
    std::string key = ks::GetField(st, i, ks::kFKey1);
    char letter = key.empty() ? '?' : key[0];
    int day = ks::RecDate(st, i);
    bool whole = key.substr(1, std::to_string(i).size()) == std::to_string(i) &&
                 ks::GetField(st, i, ks::kFUser).substr(0, 20) == std::string(20, letter) &&
                 day == (letter == 'A' ? 16000 : 17000) + i && ks::RecStart(st, i) == 100 + i;
    if (!whole || (seen && seen != letter)) return '?';
    seen = letter;
  }
  if (ks::GetByte(st.sb, ks::SPos{6, 1}) != static_cast<uint8_t>(seen)) return '?';
  return seen;
}

char LoadAndClassify(const std::string& base) {
  World w;
  w.st.sw.quiet = true;
  w.st.baseName = base;
  ks::OpenForChanging(w.st, w.pf);
  if (w.st.slotCount != ks::kMaxSlots || w.st.newFile) return '?';
  return ContentOf(w.st);
}

TEST(StoreCrash, KilledStoreLeavesOldOrNewContents) {
  ASSERT_EQ(access(kLoopTool.c_str(), X_OK), 0) << kLoopTool;
  World w;
  const std::string base = w.Path("kestrune");
  std::mt19937 rng(2024);
  int seen[2] = {0, 0};
  for (int round = 0; round < 200; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(ready[1], 1);
      close(ready[0]);
      execl(kLoopTool.c_str(), kLoopTool.c_str(), base.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    // Wait for one or two finished stores, then kill at a random moment of
    // the stores that follow, however fast they run.
    int stores = 1 + static_cast<int>(rng() % 2);
    for (int k = 0; k < stores; ++k) {
      char byte = 0;
      ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the loop did not run";
    }
    usleep(static_cast<useconds_t>(rng() % 3000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the loop ended by itself";
    char c = LoadAndClassify(base);
    ASSERT_TRUE(c == 'A' || c == 'B') << "round " << round << ": torn data file";
    ++seen[c - 'A'];
  }
  // Kills landed between stores of both contents.
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

}  // namespace
