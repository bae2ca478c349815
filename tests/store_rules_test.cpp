// The record rules of the store, without a screen: a total with its units
// and interruptions, the state letter and the stop tick.
#include <gtest/gtest.h>

#include <string>

#include "datascreen/datascreen.h"
#include "store/rules.h"
#include "store/store.h"
#include "support/fixture.h"

using namespace ks;

namespace {

using kstest::kToday;
using kstest::T;

struct Rules : ::testing::Test {
  kstest::World w;
  void SetUp() override { w.Defaults(); }
  void Put(int slot, int date, int start, int stop) {
    kstest::PutRecord(w.st, slot, {.key1 = "A", .date = date, .start = start, .stop = stop});
  }
};

// The 9:00 to 12:00 record loses the half hour of the call inside it; the
// call itself and an open record are whole or untimed.
TEST_F(Rules, TotalsComeFromTheRecordsAloneAndMatchWhatTheScreenStores) {
  const int n = w.st.slotCount;
  Put(n - 2, kToday, T(9, 0), T(12, 0));
  Put(n - 1, kToday, T(10, 0), T(10, 30));
  Put(n, kToday, T(13, 0), 0);
  const RecordTotal first = TotalOf(w.st, n - 2);
  EXPECT_TRUE(first.timed);
  EXPECT_TRUE(first.overlapped);
  EXPECT_TRUE(first.interrupted);
  EXPECT_EQ(first.ticks, T(2, 30));
  const RecordTotal call = TotalOf(w.st, n - 1);
  EXPECT_FALSE(call.overlapped);
  EXPECT_EQ(call.ticks, T(0, 30));
  EXPECT_FALSE(TotalOf(w.st, n).timed);
  EXPECT_EQ(RecordStateLetter(w.st, n - 2), val::kRecordClosed);
  EXPECT_EQ(RecordStateLetter(w.st, n), val::kRecordOpen);
  // A record never drawn gets the same total when every total is brought
  // up to date (what F9 and F2 read).
  ComputeAllTotals(w.st, w.pf);
  for (int rec = n - 2; rec <= n; ++rec) EXPECT_EQ(RecTotal(w.st, rec), TotalOf(w.st, rec).ticks) << rec;
}

TEST_F(Rules, ExpenseDigitsFollowTheDecimalPosition) {
  EXPECT_EQ(ExpenseLayout('9').whole, 6);
  EXPECT_EQ(ExpenseLayout('9').decimals, 0);
  EXPECT_EQ(ExpenseLayout('7').decimals, 1);
  EXPECT_EQ(ExpenseLayout('6').decimals, 2);
  EXPECT_EQ(ExpenseLayout(0).whole, 3);
}

}  // namespace
