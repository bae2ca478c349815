// Random keys over random layouts of the data screen: nothing crashes, and
// every slot keeps its length and the screen its cursor.
#include <gtest/gtest.h>

#include <random>

#include "support/key_monkey.h"

TEST(DataScreenMonkey, RandomKeysOnRandomLayoutsNeverBreakTheScreen) {
  std::mt19937 rng(20261220);
  for (int run = 0; run < 60; ++run) {
    std::vector<uint8_t> bytes(330);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    // Half the runs keep the default layout, so the keys reach real editing.
    EXPECT_TRUE(kstest::RunKeyMonkey(bytes.data(), bytes.size(), run % 2 == 0)) << run;
  }
}
