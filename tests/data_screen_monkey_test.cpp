// Random keys over random layouts of the data screen: nothing crashes, and
// every slot keeps its length and the screen its cursor.
#include <gtest/gtest.h>

#include <random>

#include "support/key_monkey.h"
#include "support/reused_state.h"

namespace {

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

}  // namespace

TEST(DataScreenMonkey, RandomKeysOnRandomLayoutsNeverBreakTheScreen) {
  std::mt19937 rng(20261220);
  kstest::ReusedState state;
  for (int run = 0; run < 60; ++run) {
    std::vector<uint8_t> bytes = RandomBytes(rng, 330);
    // Half the runs keep the default layout, so the keys reach real editing.
    EXPECT_TRUE(kstest::RunKeyMonkey(state.Fresh(), bytes.data(), bytes.size(), run % 2 == 0)) << run;
  }
}

// The fuzz target runs every input on one State: what an input leaves
// behind must not reach the next, or a crash found could not be replayed.
TEST(DataScreenMonkey, AReusedStateRunsAnInputAsANewStateDoes) {
  std::mt19937 rng(1221);
  kstest::ReusedState state;
  for (int run = 0; run < 6; ++run) {
    std::vector<uint8_t> bytes = RandomBytes(rng, 200);
    ks::State fresh;
    ks::State& reused = state.Fresh();
    EXPECT_EQ(kstest::RunKeyMonkey(fresh, bytes.data(), bytes.size(), run % 2 == 0),
              kstest::RunKeyMonkey(reused, bytes.data(), bytes.size(), run % 2 == 0));
    EXPECT_EQ(reused.sb.h, fresh.sb.h) << run;
    EXPECT_EQ(reused.slotCount, fresh.slotCount) << run;
    EXPECT_EQ(reused.slot, fresh.slot) << run;
  }
}
