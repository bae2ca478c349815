// The export date range: the chooser's Right, Left, Home and End over the
// dates in the ring, and the all-records range.
#include <gtest/gtest.h>

#include "export/export.h"
#include "platform/keys.h"
#include "support/fixture.h"

namespace {

using kstest::World;

struct RangeWorld : World {
  RangeWorld() {
    Defaults();
    st.sw.quiet = true;
  }
  void Dated(int slot, int day) {
    kstest::PutRecord(st, slot, {.key1 = "K", .date = day, .start = 100, .pad = '\0'});
  }
  void Bounds(const std::string& low, const std::string& high) {
    ks::SetBytes(st.sb, ks::pos::kExportBeginDate, low);
    ks::SetBytes(st.sb, ks::pos::kExportEndDate, high);
  }
  std::string Step(bool high, const std::string& key) { return ks::NextExportDate(st, high, key); }
};

const std::string kFF(2, '\xff');
const std::string kNul(2, '\0');

TEST(ExportRange, EmptyRingMovesEachBoundOnlyToTheOther) {
  RangeWorld w;
  const std::string low = ks::PackInt255(5000), high = ks::PackInt255(6000);
  w.Bounds(low, high);
  EXPECT_EQ(w.Step(false, ks::kKeyRight), high);
  EXPECT_EQ(w.Step(true, ks::kKeyRight), high);
  EXPECT_EQ(w.Step(true, ks::kKeyLeft), low);
  EXPECT_EQ(w.Step(false, ks::kKeyLeft), low);
  for (bool side : {false, true}) {
    EXPECT_EQ(w.Step(side, ks::kKeyHome), kFF);
    EXPECT_EQ(w.Step(side, ks::kKeyEnd), kNul);
  }
}

TEST(ExportRange, StepsOverTheDatesThatOccur) {
  RangeWorld w;
  const int a = 16000, b = 16010, c = 16020;
  w.Dated(48, a);
  w.Dated(49, b);
  w.Dated(50, c);
  const std::string A = ks::PackInt255(a), B = ks::PackInt255(b), C = ks::PackInt255(c);
  w.Bounds(A, C);
  EXPECT_EQ(w.Step(false, ks::kKeyRight), B);
  EXPECT_EQ(w.Step(true, ks::kKeyLeft), B);
  EXPECT_EQ(w.Step(true, ks::kKeyRight), C);   // nothing above the latest
  EXPECT_EQ(w.Step(false, ks::kKeyLeft), A);   // nothing below the earliest
  EXPECT_EQ(w.Step(false, ks::kKeyHome), A);
  EXPECT_EQ(w.Step(false, ks::kKeyEnd), C);    // up to the high bound
  EXPECT_EQ(w.Step(true, ks::kKeyHome), A);    // down to the low bound itself
  // A low bound on the largest date below the high bound meets it.
  w.Bounds(B, ks::PackInt255(c - 1));
  EXPECT_EQ(w.Step(false, ks::kKeyRight), ks::PackInt255(c - 1));
  // A high bound's Home is the smallest date not below the low bound.
  EXPECT_EQ(w.Step(true, ks::kKeyHome), B);
}

TEST(ExportRange, AllRecordsTakesTheEarliestAndLatestDates) {
  RangeWorld w;
  w.Dated(40, 16050);
  w.Dated(45, 16001);
  w.Dated(50, 16100);
  ks::AllRecordsExportRange(w.st, w.pf);
  EXPECT_EQ(ks::GetPair(w.st.sb, ks::pos::kExportBeginDate), 16001);
  EXPECT_EQ(ks::GetPair(w.st.sb, ks::pos::kExportEndDate), 16100);
  EXPECT_FALSE(ks::ExportSelected(w.st, 1));  // empty slots stay out
  EXPECT_TRUE(ks::ExportSelected(w.st, 45));
}

TEST(ExportRange, AllRecordsOnARingWithoutDatesSelectsNothing) {
  RangeWorld w;
  kstest::PutRecord(w.st, 50, {.key1 = "undated", .pad = '\0'});
  ks::AllRecordsExportRange(w.st, w.pf);
  EXPECT_EQ(ks::GetBytes(w.st.sb, ks::pos::kExportBeginDate, 2), "zz");
  EXPECT_EQ(ks::GetBytes(w.st.sb, ks::pos::kExportEndDate, 2), std::string(2, '\x0e'));
  for (int i = 1; i <= w.st.slotCount; ++i) EXPECT_FALSE(ks::ExportSelected(w.st, i)) << i;
  // The report's ranges around it are left alone.
  EXPECT_EQ(ks::GetByte(w.st.sb, {3, 59}), 3);
  EXPECT_EQ(ks::GetByte(w.st.sb, {4, 62}), 'z');
}

}  // namespace
