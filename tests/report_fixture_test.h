// The report tests' small ring: two projects over two days, an
// interruption, an expense on a narrative line, and an open record; and the
// golden files the whole reports are compared with.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/report.h"
#include "store/store.h"
#include "ui/editors.h"
#include "support/fixture.h"

namespace reportfix {

constexpr int kDec18 = kstest::kToday - 2;
constexpr int kDec19 = kstest::kToday - 1;

struct Rec {
  const char* key1;
  const char* key2;
  const char* key3;
  const char* remarks;
  float expense;
  int date, start, stop, total;
};

// In ring order: the 9:00 record is interrupted by the 10:00 call (its
// total is 2:30 of the 3 hours); the line after the 13:00 record is a
// narrative line carrying an expense; the last record is still open.
inline const Rec kRing[] = {
    {"Alpha", "Design", "40", "Sketches", 0.0f, kDec18, kstest::T(9, 0), kstest::T(12, 0), kstest::T(2, 30)},
    {"Beta", "Call", "55", "Phone client", 0.0f, kDec18, kstest::T(10, 0), kstest::T(10, 30), kstest::T(0, 30)},
    {"Alpha", "Build", "40", "Prototype", 12.5f, kDec18, kstest::T(13, 0), kstest::T(15, 15), kstest::T(2, 15)},
    {"Alpha", "Build", "40", "bought parts", 40.0f, kDec18, kstest::T(13, 0) + 1, kstest::T(13, 0) + 1, 0},
    {"Beta", "Design", "55", "Review", 0.0f, kDec19, kstest::T(8, 30), kstest::T(9, 45), kstest::T(1, 15)},
    {"Alpha", "Design", "40", "Open item", 0.0f, kDec19, kstest::T(10, 0), 0, 0},
};

inline void PutRec(ks::State& st, int slot, const Rec& r) {
  kstest::PutRecord(st, slot, {.key1 = r.key1, .key2 = r.key2, .key3 = r.key3, .remarks = r.remarks,
                               .date = r.date, .start = r.start, .stop = r.stop, .expense = r.expense,
                               .total = r.total});
}

// A fresh file's settings with the ring in the newest slots and the
// all-inclusive ranges set.
inline void PutRing(kstest::World& w) {
  const int n = static_cast<int>(std::size(kRing));
  for (int i = 0; i < n; ++i) PutRec(w.st, w.st.slotCount - n + 1 + i, kRing[i]);
  ks::AllInclusiveRanges(w.st, w.pf, ks::kAllReportRanges);
}

inline void FillRing(kstest::World& w) {
  w.Defaults();
  PutRing(w);
}

// The report's lines after sorting by its fields, as the Print screen runs it.
inline std::vector<std::string> ReportLines(kstest::World& w, int* error = nullptr) {
  ks::SetByte(w.st.sb, ks::pos::kSortField1, ks::GetByte(w.st.sb, ks::pos::kReportTotal));
  ks::SetByte(w.st.sb, ks::pos::kSortField2, ks::GetByte(w.st.sb, ks::pos::kReportSubtotal));
  ks::SortRing(w.st, w.pf);
  ks::MemorySink sink;
  int e = ks::GenerateReport(w.st, w.pf, ks::ColumnString(w.st), sink);
  if (error) *error = e;
  return sink.lines;
}

// Lines as a golden file holds them: trailing blanks removed, a form feed
// written as "<FF>".
inline std::string GoldenText(const std::vector<std::string>& lines) {
  std::string out;
  for (std::string l : lines) {
    if (l == "\f") l = "<FF>";
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out += l + "\n";
  }
  return out;
}

inline std::string GoldenPath(const std::string& name) {
  return std::string(KS_SOURCE_DIR) + "/tests/report_golden/" + name + ".txt";
}

// Compares with the golden file; KS_UPDATE_GOLDEN=1 rewrites it instead.
inline void ExpectGolden(const std::string& name, const std::vector<std::string>& lines) {
  std::string got = GoldenText(lines);
  if (const char* u = std::getenv("KS_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    std::ofstream(GoldenPath(name), std::ios::binary) << got;
    return;
  }
  EXPECT_EQ(got, kstest::FileBytes(GoldenPath(name))) << "golden file " << name;
}

}  // namespace reportfix
