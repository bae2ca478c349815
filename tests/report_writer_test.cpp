// The report writer: whole reports on a small ring compared with golden
// files, and the rules that decide single lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ui/ui.h"
#include "ui/viewer.h"
#include "platform/keys.h"
#include "report_fixture_test.h"

using namespace ks;
using reportfix::FillRing;
using reportfix::ReportLines;

namespace {

struct GoldenCase {
  const char* name;
  std::function<void(State&)> set;
};

void Order(State& st, int total, int sub, int type) {
  SetByte(st.sb, pos::kReportTotal, static_cast<uint8_t>(total));
  SetByte(st.sb, pos::kReportSubtotal, static_cast<uint8_t>(sub));
  SetByte(st.sb, pos::kReportType, static_cast<uint8_t>(type));
}

const GoldenCase kGolden[] = {
    // Project, then Task: subtotal and total lines, the group of one.
    {"detail_summary", [](State& st) { Order(st, 1, 2, 0); }},
    {"same_key", [](State& st) { Order(st, 1, 1, 0); }},
    {"summary_only", [](State& st) { Order(st, 1, 2, 1); }},
    // Nothing selected: the empty total group still prints its zero line.
    {"summary_only_nothing_selected",
     [](State& st) {
       Order(st, 1, 2, 1);
       SetPair(st.sb, SPos{3, 55}, kstest::kToday);
     }},
    {"detail_only", [](State& st) { Order(st, 1, 2, 2); }},
    // Chronological subtotals print their labels as short dates; the name
    // and the currency settings show in heading and group lines.
    {"billing_constant",
     [](State& st) {
       Order(st, 2, 0, 0);
       SetByte(st.sb, pos::kBillingRate, 'c');
       SetSingle(st.sb, pos::kBillingConstant, 60.0f);
       SetBytes(st.sb, pos::kIndividualName, "Jo Smith            ");
       SetByte(st.sb, pos::kReportShortDate, '2');
     }},
    // The rate read from the Code field; 12-hour clock; units of 6 minutes
    // with the report's "Total time" alone set to "Units".
    {"billing_key_units",
     [](State& st) {
       Order(st, 1, 3, 0);
       SetByte(st.sb, pos::kBillingRate, 'k');
       SetSingle(st.sb, pos::kBillingConstant, 3.0f);
       SetByte(st.sb, pos::kClockType, 12);
       SetByte(st.sb, pos::kReportTotalTime, 'u');
       SetByte(st.sb, pos::kTimeUnit, 6);
       SetByte(st.sb, pos::kLongDateFormat, '1');
     }},
    // A trailing symbol on chronological subtotals: the amount and the date
    // label both stay whole, on subtotal and total lines alike.
    {"currency_trailing_dates",
     [](State& st) {
       Order(st, 0, 1, 0);
       SetBytes(st.sb, pos::kCurrencySymbol, "EUR");
       SetByte(st.sb, pos::kCurrencyLoc, 't');
     }},
    {"currency_trailing_default_symbol",
     [](State& st) {
       Order(st, 1, 0, 0);
       SetByte(st.sb, pos::kCurrencyLoc, 't');
     }},
    // Accented letters (code page 437) of the name and of the ranges print
    // as stored in the heading; the detail lines blank them.
    {"accented_name",
     [](State& st) {
       Order(st, 1, 2, 2);
       SetBytes(st.sb, pos::kIndividualName, "Jos\x82 M\x81ller         ");
       SetBytes(st.sb, SPos{4, 11}, "D\x82sign   ");
       SetField(st, st.slotCount, kFUser, "Caf\x82 au lait" + std::string(12, ' '));
     }},
    // Only Beta on 19 December: the ranges select, the heading says so.
    {"selected_range",
     [](State& st) {
       Order(st, 0, 2, 0);
       SetBytes(st.sb, SPos{3, 1}, "Beta      ");
       SetBytes(st.sb, SPos{4, 1}, "Beta      ");
       SetPair(st.sb, SPos{3, 55}, reportfix::kDec19);
     }},
};

}  // namespace

TEST(ReportWriter, WholeReportsMatchTheirGoldenFiles) {
  for (const GoldenCase& c : kGolden) {
    kstest::World w;
    FillRing(w);
    c.set(w.st);
    int error = -1;
    std::vector<std::string> lines = ReportLines(w, &error);
    EXPECT_EQ(error, 0) << c.name;
    reportfix::ExpectGolden(c.name, lines);
  }
}

TEST(ReportWriter, FirstRecordOpeningASubtotalGroupPrintsTheEmptyGroupsLine) {
  kstest::World w;
  FillRing(w);
  Order(w.st, 1, 2, 0);
  std::vector<std::string> lines = ReportLines(w);
  // After the column line and its empty line comes the empty line of the
  // empty group before the first detail line.
  auto col = std::find_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("Expense") != std::string::npos; });
  ASSERT_LT(col + 3, lines.end());
  EXPECT_EQ(col[1], "");
  EXPECT_EQ(col[2], "");
  EXPECT_EQ(col[3].substr(0, 5), "Alpha");
}

TEST(ReportWriter, EmptyRingPrintsHeadingSeparatorAndGrandTotal) {
  kstest::World w;
  w.Defaults();
  AllInclusiveRanges(w.st, w.pf, kAllReportRanges);
  reportfix::ExpectGolden("empty_ring", ReportLines(w));
}

TEST(ReportWriter, ControlCharactersInRecordsPrintAsBlanks) {
  kstest::World w;
  FillRing(w);
  Order(w.st, 1, 2, 2);
  // A remark holding an escape sequence and a code-page character.
  SetField(w.st, w.st.slotCount, kFUser, std::string("\x1b[2J\xb1ok") + std::string(20, ' '));
  for (const std::string& l : ReportLines(w))
    for (char c : l) EXPECT_FALSE(static_cast<unsigned char>(c) < 32 && c != '\f') << l;
}

TEST(ReportWriter, PrinterGetsANewHeadingAfterFiftyFiveLines) {
  kstest::World w;
  w.Defaults();
  for (int i = 1; i <= w.st.slotCount; ++i) {
    reportfix::Rec r{"Alpha", "Design", "40", "work", 0.0f, reportfix::kDec18 - (w.st.slotCount - i) / 10,
                     kstest::T(8, 0) + i, kstest::T(9, 0) + i, kstest::T(1, 0)};
    reportfix::PutRec(w.st, i, r);
  }
  AllInclusiveRanges(w.st, w.pf, kAllReportRanges);
  Order(w.st, 1, 0, 0);
  for (uint8_t code : {uint8_t{51}, kPrinterReportFile}) {
    SetByte(w.st.sb, pos::kPrinter, code);
    std::vector<std::string> lines = ReportLines(w);
    int headings = 0, feeds = 0;
    for (const std::string& l : lines) {
      headings += l.find(kReportTitle) != std::string::npos;
      feeds += l == "\f";
    }
    if (code == 51) {
      EXPECT_EQ(headings, 2);
      EXPECT_EQ(feeds, 2);  // the page break and the closing form feed
      auto ff = std::find(lines.begin(), lines.end(), "\f");
      ASSERT_NE(ff, lines.end());
      EXPECT_NE((ff + 1)->find(kReportTitle), std::string::npos);
    } else {
      EXPECT_EQ(headings, 1);
      EXPECT_EQ(feeds, 1);
      EXPECT_EQ(lines[0], "");
      EXPECT_EQ(lines[1], "");
    }
  }
}

// The writer asks its sink after every slot whether to stop (the Print
// screen's sink: a key was pressed).
struct StopSink : MemorySink {
  int asks = 0;
  int stopAt = 1;
  bool Stop() override { return ++asks >= stopAt; }
};

TEST(ReportWriter, StopFromTheSinkEndsAfterTheCurrentRecordWithoutTotals) {
  kstest::World w;
  FillRing(w);
  Order(w.st, 1, 2, 2);
  SetByte(w.st.sb, pos::kSortField1, 1);
  SetByte(w.st.sb, pos::kSortField2, 2);
  SortRing(w.st, w.pf);
  StopSink sink;
  bool stopped = false;
  const State& st = w.st;
  EXPECT_EQ(GenerateReport(st, ReportSetup{ColumnString(st), kstest::kToday, "09:00"}, sink, &stopped), 0);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(sink.asks, 1);
  // The first slot is empty and the run stops there: the heading, ending in
  // the empty line after the column line, and the form feed.
  ASSERT_GE(sink.lines.size(), 3u);
  EXPECT_EQ(sink.lines.back(), "\f");
  EXPECT_NE(sink.lines[sink.lines.size() - 3].find("Expense"), std::string::npos);
  EXPECT_EQ(sink.lines[sink.lines.size() - 2], "");
}

// The Print screen's sink: a waiting key stops the run (and is consumed);
// the keyboard is looked at no more than every 10 ms of monotonic time;
// lines reach the file in pieces, all of them by the end.
TEST(ReportWriter, PrinterSinkLooksForKeysAtMostEveryTenMsAndWritesInPieces) {
  kstest::World w;
  FillRing(w);
  w.st.sw.quiet = true;
  int polls = 0;
  w.keys.onEmptyPoll = [&] { ++polls; };
  PrinterSink sink(w.st, w.pf, kPrinterReportFile);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(sink.Stop());
  EXPECT_EQ(polls, 1);
  w.clock.Advance(0.008);
  EXPECT_FALSE(sink.Stop());
  EXPECT_EQ(polls, 1);
  w.clock.Advance(0.004);
  w.keys.Push("x");
  EXPECT_TRUE(sink.Stop());
  EXPECT_TRUE(w.keys.queue.empty());

  SetByte(w.st.sb, pos::kPrinter, kPrinterReportFile);
  int error = 0;
  OpenPrinter(w.st, w.pf, error);
  ASSERT_EQ(error, 0);
  const std::string path = w.st.baseName + ".Rpt";
  const std::string line(100, 'x');
  size_t puts = 0;
  while (kstest::FileBytes(path).empty() && puts < 1000) {
    sink.Put(line, error);
    ++puts;
  }
  EXPECT_EQ(error, 0);
  EXPECT_EQ(puts, LinePieces::kPieceBytes / 82 + 1);  // nothing written before the first piece is full
  sink.Put("last", error);
  sink.Flush(error);
  GuardedClosePrinter(w.st, w.pf, kPrinterFileNo, error);
  EXPECT_EQ(error, 0);
  const std::string bytes = kstest::FileBytes(path);
  EXPECT_EQ(bytes.size(), puts * 82 + 6);  // each line cut to 80, with CR LF
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "last\r\n");
}

TEST(ReportWriter, WriteFailureStopsTheReportAndKeepsTheError) {
  kstest::World w;
  FillRing(w);
  Order(w.st, 1, 2, 0);
  SetByte(w.st.sb, pos::kSortField1, 1);
  SetByte(w.st.sb, pos::kSortField2, 2);
  SortRing(w.st, w.pf);
  MemorySink sink;
  sink.failAt = 7;
  EXPECT_EQ(GenerateReport(w.st, w.pf, ColumnString(w.st), sink), 61);
  EXPECT_EQ(sink.lines.size(), 6u);
}

TEST(ReportWriter, ReportUnitFollowsEitherUnitsSetting) {
  kstest::World w;
  w.Defaults();
  SetByte(w.st.sb, pos::kTimeUnit, 6);
  EXPECT_EQ(ReportUnit(w.st), 0.0);
  SetByte(w.st.sb, pos::kReportTotalTime, 'u');
  EXPECT_EQ(ReportUnit(w.st), 18.0);
  SetByte(w.st.sb, pos::kReportTotalTime, 'h');
  SetByte(w.st.sb, pos::kTotalTimeFormat, 'u');
  EXPECT_EQ(ReportUnit(w.st), 18.0);
}

// The group sums are singles, and so is the billed total: 123.45 of
// expense and 285.00 billed print as 408.5 with one decimal, as the detail
// line's 123.5 does, not as a double's 408.4499...
TEST(ReportWriter, TotalBilledIsTheSumOfSingles) {
  kstest::World w;
  FillRing(w);
  Order(w.st, 1, 1, 0);
  SetByte(w.st.sb, pos::kBillingRate, 'c');
  SetSingle(w.st.sb, pos::kBillingConstant, 60.0f);
  SetByte(w.st.sb, pos::kExpenseDecimalPos, '7');
  for (int s = 1; s <= w.st.slotCount; ++s) {
    std::string remark = GetField(w.st, s, kFUser);
    if (remark.rfind("Prototype", 0) == 0) SetRecExpense(w.st, s, 123.45f);
    if (remark.rfind("bought parts", 0) == 0) SetRecExpense(w.st, s, 0.0f);
  }
  int billed = 0;
  for (const std::string& l : ReportLines(w)) {
    if (l.find("Total Billed:") == std::string::npos || l.find("408.") == std::string::npos) continue;
    ++billed;
    EXPECT_NE(l.find("408.5"), std::string::npos) << l;
  }
  EXPECT_EQ(billed, 1);
}
