// The working state of one report run, shared by the writer's files.
#pragma once

#include <cstdint>
#include <string>

#include "store/option_lists.h"
#include "report/report.h"
#include "store/store.h"

namespace ks {

// Report types ("Report type").
inline constexpr int kDetailAndSummary = entry::kDetailAndSummary;
inline constexpr int kSummaryOnly = entry::kSummaryOnly;
inline constexpr int kDetailOnly = entry::kDetailOnly;

// "Printer" codes from here on are the report file and "Screen": files that
// get two blank lines before each heading and are never cut into pages.
// Lower codes are printers and serial lines.
inline constexpr uint8_t kFirstFileDevice = 'F';
inline bool IsPagedDevice(uint8_t printer) { return printer < kFirstFileDevice; }

// A page starts with its heading counted as this many lines.
inline constexpr int kHeadingLines = 7;

struct ReportSums {
  float expense = 0;
  float units = 0;
  float billing = 0;
};

// A group of records (one subtotal or total value) while the writer walks
// the ring: the sums of its records and how many there are.
struct ReportGroup {
  ReportSums sums;
  int records = 0;
};

// Which parts of a group line are printed.
struct GroupParts {
  bool any = false;    // nothing at all for a detail-only report
  bool rule = false;   // the underline below the group's detail lines
  bool sums = false;   // the line with the label, the expense and the time
};

struct ReportRun {
  const State& st;
  const ReportSetup& setup;
  ReportSink& sink;
  std::string columns;    // screen start columns of fields 1..9 as codes
  int error = 0;
  uint8_t printer = 0;    // the "Printer" code
  int type = kDetailAndSummary;
  int totalField = kFDate;     // the "Total" field: a KeyField 1..3, or the date
  int subtotalField = kFDate;  // the "Subtotal" field, the same way
  double unit = 0;        // U, for durations
  int pageLines = 0;      // counted lines of the current page
  std::string lowBounds, highBounds;  // the bound copies of the heading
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
// The parts of the group line of a subtotal or total group that has ended:
// with a detail-and-summary report the underline once the group holds a
// record; the sums when it holds more than one (one record's sums are its
// detail line), always in a summary-only report, and whenever there is
// billing.
GroupParts GroupLineParts(const ReportGroup& g, int type);
// The grand total prints every part.
inline constexpr GroupParts kEveryPart{true, true, true};
// Prints a group line: the chosen parts, the underline character, the label
// and its column; the billing lines when the sums carry billing; and a
// blank line.
void GroupLine(ReportRun& r, const ReportSums& sums, GroupParts parts, char underline,
               const std::string& label, int col);
// The detail line of record slot rec against the previous record prev.
void DetailLine(ReportRun& r, int rec, const std::string& prev);

}  // namespace ks
