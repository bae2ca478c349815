// The working state of one report run, shared by the writer's files.
#pragma once

#include <cstdint>
#include <string>

#include "report/report.h"

namespace ks {

// Report types ("Report type").
inline constexpr int kDetailAndSummary = 0;
inline constexpr int kSummaryOnly = 1;
inline constexpr int kDetailOnly = 2;

struct ReportSums {
  float expense = 0;
  float units = 0;
  float billing = 0;
};

struct ReportRun {
  const State& st;
  const ReportSetup& setup;
  ReportSink& sink;
  std::string columns;    // screen start columns of fields 1..9 as codes
  int error = 0;
  uint8_t code = 0;       // device code
  int type = kDetailAndSummary;
  int T = 6, S = 6;       // Total and Subtotal fields (1..3, or 6 the date)
  double unit = 0;        // U, for durations
  int lines = 0;          // counted lines of the current page
  std::string low, high;  // the bound copies of the heading
  ReportRun(const State& s, const ReportSetup& u, ReportSink& k) : st(s), setup(u), sink(k) {}
};

// One line to the sink; every counted line adds 1 to the page's lines.
void PutLine(ReportRun& r, const std::string& line, bool counted);
// Screen column of field f from the column string.
int ColumnOf(const ReportRun& r, int field);
// Writes text into line (80 wide) from column col on, cut at column 80.
void PutAt(std::string& line, int col, const std::string& text);
// Money as group lines show it (with the currency symbol).
std::string MoneyText(ReportRun& r, double x);

void PageHeading(ReportRun& r);
// Prints a group line (record count c, the sums, the underline character,
// the report type, the label and its column) and clears the sums and count.
void GroupLine(ReportRun& r, int& c, ReportSums& sums, char underline, int type,
               const std::string& label, int col);
// The detail line of record slot rec against the previous record prev.
void DetailLine(ReportRun& r, int rec, const std::string& prev);

}  // namespace ks
