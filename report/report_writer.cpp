// The report writer: one pass over the sorted ring that selects the records
// inside the ranges and writes heading, detail lines, group lines and the
// grand total to a line sink.
#include <algorithm>
#include <cmath>
#include <vector>

#include "store/formats.h"
#include "store/option_lists.h"
#include "store/rules.h"
#include "platform/platform.h"
#include "report/report_run.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr int kSelectFields[] = {kFKey1, kFKey2, kFKey3, kFDate};
constexpr int kLastField = kFTotal;  // the column string holds fields 1 to 9

// The ranges of the selection: each field's place and its two bounds, read
// once for the run.
struct Range {
  size_t at, len;
  std::string low, high;
};

std::vector<Range> ReadRanges(const State& st) {
  std::vector<Range> out;
  for (int f : kSelectFields) {
    int p = FieldAttr(st, f, kFtRecPos), n = FieldAttr(st, f, kFtRecLen);
    if (n <= 0) continue;
    out.push_back({static_cast<size_t>(p - 1), static_cast<size_t>(n),
                   GetBytes(st.sb, SPos{pos::kLowBoundsString, p}, n),
                   GetBytes(st.sb, SPos{pos::kHighBoundsString, p}, n)});
  }
  return out;
}

// The record lies inside every key and date range (raw bytes compared).
bool Selected(const State& st, const std::vector<Range>& ranges, int rec) {
  const std::string& R = st.slot[static_cast<size_t>(rec)];
  for (const Range& g : ranges) {
    if (R.compare(g.at, g.len, g.low) < 0) return false;
    if (R.compare(g.at, g.len, g.high) > 0) return false;
  }
  return true;
}

}  // namespace

int RecordsOutsideReportRanges(const State& st) {
  const std::vector<Range> ranges = ReadRanges(st);
  int n = 0;
  for (int i = 1; i <= st.slotCount; ++i)
    if (DateSet(st, i) && !Selected(st, ranges, i)) ++n;
  return n;
}

namespace {

// A report field code: 1..3 a KeyField, anything else the start date.
int ReportField(uint8_t code) { return code >= 1 && code <= 3 ? static_cast<int>(code) : static_cast<int>(kFDate); }

// The subtotal label: the last n characters of the group key.
std::string LastChars(const std::string& s, int n) {
  size_t k = static_cast<size_t>(n < 0 ? 0 : n);
  return s.size() > k ? s.substr(s.size() - k) : s;
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Rates are per hour; the units are ticks.
constexpr float kTicksPerHour = kTicksPerDay / 24.0f;

}  // namespace

bool BillingSet(const State& st) {
  const uint8_t kind = GetByte(st.sb, pos::kBillingRate);
  return kind == entry::kBillingConstant || kind == entry::kBillingKey;
}

float BillingAmount(const State& st, int rec, float units) {
  uint8_t kind = GetByte(st.sb, pos::kBillingRate);
  float rate = Finite(GetSingle(st.sb, pos::kBillingConstant));
  if (kind == entry::kBillingConstant) return rate * units / kTicksPerHour;
  if (kind == entry::kBillingKey) {
    int k = static_cast<int>(RoundHalfEven(rate));
    if (k < kFKey1 || k > kFUser) return 0;
    float keyRate = ParseNumber(GetField(st, rec, k), GetByte(st.sb, pos::kDecimalChar));
    return Finite(keyRate) * units / kTicksPerHour;
  }
  return 0;
}

namespace {

void AddTo(ReportGroup& g, float expense, float units, float billing) {
  g.sums.expense += expense;
  g.sums.units += units;
  g.sums.billing += billing;
  ++g.records;
}

// Prints the group line of a subtotal or total group that has ended, and
// empties the group for the next value.
void CloseGroup(ReportRun& r, ReportGroup& g, char underline, const std::string& label, int col) {
  GroupLine(r, g.sums, GroupLineParts(g, r.type), underline, label, col);
  g = ReportGroup{};
}

// The grand total's caption and its column.
constexpr const char* kGrandTotalLabel = "Total for Report:";
constexpr int kGrandTotalLabelCol = 20;

}  // namespace

std::string ColumnString(const State& st) {
  std::string s;
  for (int f = 1; f <= kLastField; ++f) s += static_cast<char>(FieldAttr(st, f, kFtStart));
  return s;
}

double ReportUnit(const State& st) {
  bool units = GetByte(st.sb, pos::kReportTotalTime) == entry::kUnits ||
               GetByte(st.sb, pos::kTotalTimeFormat) == entry::kUnits;
  return units ? UnitTicks(st) : 0.0;
}

ReportSetup ReportSetupNow(const State& st, Platform& pf) {
  ReportSetup u;
  u.columns = ColumnString(st);
  u.today = ParseDate(pf.clock->DateText(), 0);
  u.time = pf.clock->TimeText().substr(0, 5);
  return u;
}

int GenerateReport(const State& st, Platform& pf, const std::string& columns, ReportSink& sink,
                   bool* stopped) {
  ReportSetup u = ReportSetupNow(st, pf);
  u.columns = columns;
  return GenerateReport(st, u, sink, stopped);
}

int GenerateReport(const State& st, const ReportSetup& setup, ReportSink& sink, bool* stopped) {
  ReportRun r(st, setup, sink);
  r.columns = setup.columns;
  r.columns.resize(kLastField, '\0');
  r.printer = GetByte(st.sb, pos::kPrinter);
  r.type = GetByte(st.sb, pos::kReportType);
  if (r.type != kSummaryOnly && r.type != kDetailOnly) r.type = kDetailAndSummary;
  r.totalField = ReportField(GetByte(st.sb, pos::kReportTotal));
  r.subtotalField = ReportField(GetByte(st.sb, pos::kReportSubtotal));
  r.unit = ReportUnit(st);
  // Subtotal groups have lines of their own only when they split a total
  // and the report shows detail.
  const bool subtotalLines = r.subtotalField != r.totalField && r.type != kSummaryOnly;

  PageHeading(r);
  const std::string blanks(kFileRecLen, ' ');  // "no previous record"
  std::string prev = blanks;
  std::string totalKey;     // the current group's Total field value
  std::string groupKey;     // the current group's Total + Subtotal field values
  bool haveKey = false;
  ReportGroup sub, tot, grand;
  bool keyStop = false;
  const int subtotalLen = FieldAttr(st, r.subtotalField, kFtRecLen);
  const std::vector<Range> ranges = ReadRanges(st);

  for (int i = 1; i <= st.slotCount && r.error == 0; ++i) {
    sink.Progress(i, st.slotCount);
    if (Selected(st, ranges, i) && SlotTimesPossible(st, i)) {
      std::string totalValue = GetField(st, i, r.totalField);
      std::string subtotalValue = GetField(st, i, r.subtotalField);
      if (!haveKey) {
        totalKey = totalValue;
        groupKey = totalKey;
        haveKey = true;
      }
      if (totalValue + subtotalValue != groupKey) {
        if (subtotalLines) {
          CloseGroup(r, sub, '-', LastChars(groupKey, subtotalLen), ColumnOf(r, r.subtotalField));
          prev = blanks;
        }
        groupKey = totalValue + subtotalValue;
      }
      if (totalValue != totalKey) {
        CloseGroup(r, tot, '=', totalKey, ColumnOf(r, r.totalField));
        prev = blanks;
        totalKey = totalValue;
      }
      if (IsPagedDevice(r.printer) && r.pageLines > kPageLines) {
        PutLine(r, std::string(1, kFormFeed), false);
        PageHeading(r);
        prev = blanks;
      }
      if (r.type != kSummaryOnly) DetailLine(r, i, prev);
      prev = st.slot[static_cast<size_t>(i)];
      float expense = Finite(RecExpense(st, i));
      float units = static_cast<float>(RecTotal(st, i));
      float billing = BillingAmount(st, i, units);
      AddTo(sub, expense, units, billing);
      AddTo(tot, expense, units, billing);
      AddTo(grand, expense, units, billing);
    }
    if (sink.Stop()) {
      keyStop = true;
      break;
    }
  }

  if (!keyStop && r.error == 0) {
    if (subtotalLines)
      CloseGroup(r, sub, '-', LastChars(groupKey, subtotalLen), ColumnOf(r, r.subtotalField));
    CloseGroup(r, tot, '=', totalKey, ColumnOf(r, r.totalField));
    std::string line = blanks;
    PutAt(line, ColumnOf(r, kFExpense), "======");
    PutAt(line, ColumnOf(r, kFTotal), "=====");
    PutLine(r, line, true);
    GroupLine(r, grand.sums, kEveryPart, '=', kGrandTotalLabel, kGrandTotalLabelCol);
  }
  PutLine(r, std::string(1, kFormFeed), false);
  sink.Flush(r.error);
  if (stopped) *stopped = keyStop;
  return r.error;
}

}  // namespace ks
