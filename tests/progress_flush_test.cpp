// The progress of long runs reaches the terminal: the rate-limited progress
// flush, and the full repaint after something else wrote to the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "store/store.h"
#include "support/fixture.h"

namespace {

using kstest::World;

// A terminal that remembers what each flush showed on one row.
struct SeenDisplay : ks::Display {
  int row = 11;
  std::vector<std::string> shown;
  int repaints = 0;
  void Flush(const ks::Screen& s) override { shown.push_back(ks::RowText(s, row)); }
  void Bell() override {}
  void RunShell() override {}
  void Restore() override {}
  void RepaintAll() override { ++repaints; }
};

TEST(ProgressFlush, SendsTheScreenAtMostEveryThirtyMilliseconds) {
  World w;
  SeenDisplay d;
  w.pf.display = &d;
  // Updates at these elapsed times (ms): only those 30 ms after the last
  // flush are sent.
  const int at[] = {0, 10, 29, 30, 45, 59, 61, 200};
  double last = 0;
  for (int ms : at) {
    w.clock.Advance((ms - last) / 1000.0);
    last = ms;
    ks::FlushProgress(w.pf);
  }
  EXPECT_EQ(d.shown.size(), 4u);  // at 0, 30, 61 and 200
  w.pf.display = nullptr;
  ks::FlushProgress(w.pf);  // no terminal: nothing to do
}

// A long sort shows its percentage while it runs, not only at the next key.
TEST(ProgressFlush, SortShowsItsPercentageWhileItRuns) {
  World w;
  w.Defaults();
  SeenDisplay d;
  w.pf.display = &d;
  ks::SetBytes(w.st.sb, ks::pos::kSortField1, "\x05\x06");
  for (int i = 1; i <= w.st.slotCount; ++i) {
    // newest first: every pass has work
    kstest::PutRecord(w.st, i, {.key1 = "K", .date = 17000 + w.st.slotCount - i, .start = 100, .pad = '\0'});
  }
  ks::SortRing(w.st, w.pf);
  ASSERT_FALSE(d.shown.empty());
  EXPECT_NE(d.shown.front().find('%'), std::string::npos) << d.shown.front();
}

TEST(ProgressFlush, ScreenIsRepaintedAfterAPrinterCommandRan) {
  World w;
  SeenDisplay d;
  w.pf.display = &d;
  ks::FlushScreen(w.pf);
  EXPECT_EQ(d.repaints, 0);
  w.pf.files.terminalTouched = true;
  ks::FlushScreen(w.pf);
  EXPECT_EQ(d.repaints, 1);
  EXPECT_FALSE(w.pf.files.terminalTouched);
  ks::FlushScreen(w.pf);
  EXPECT_EQ(d.repaints, 1);
}

}  // namespace
