// The lines of a report: the page heading, the group lines (subtotal, total
// and grand total, with billing) and the detail line of one record.
#include <cmath>

#include "platform/cp437.h"
#include "store/formats.h"
#include "store/option_lists.h"
#include "report/report_run.h"
#include "store/rules.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr int kWidth = 80;
constexpr int kMoneyCol = 42;
constexpr int kDurationCol = 73;
constexpr int kDurationWidth = 8;
constexpr int kBillingCaptionCol = 25;
constexpr int kTitleTimeCol = 73;
constexpr int kCurrencyLen = 3;     // the stored symbol's characters
constexpr int kMoneyExtraDigits = 9;  // a group's money has this many digits more than an expense

std::string Blanks() { return std::string(kWidth, ' '); }

// What a group line's label is, by the column it starts at: left of the
// text area's last column it is text (a KeyField's value, the grand total's
// caption); right of it, in the date field's columns, it is the packed date
// shown as a short date. A label starting at that last column is left out.
enum class LabelForm { kText, kDate, kNone };
LabelForm LabelFormAt(int col) {
  if (col < kLastTextPos) return LabelForm::kText;
  if (col > kLastTextPos) return LabelForm::kDate;
  return LabelForm::kNone;
}

// Detail lines: the record's text and letters as typed; characters a
// printer or the viewer would take as control codes, the fill of key
// positions not yet typed and the other bytes that are not text become
// blanks.
std::string Printable(std::string s) {
  for (char& c : s)
    if (!IsTextByte(static_cast<unsigned char>(c))) c = ' ';
  return s;
}

// Heading texts and group labels keep their letters (an accented name
// prints as typed); only control codes and the fill of key positions not
// yet typed become blanks.
std::string Shown(std::string s) {
  for (char& c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || u == kPlaceholder) c = ' ';
  }
  return s;
}

// A text centred on an 80-column line, as CenterPrint places it.
std::string Centred(const std::string& text) {
  std::string t = Trim(text);
  if (t.size() >= kWidth) return t.substr(0, kWidth);
  int col = static_cast<int>(RoundHalfEven((static_cast<double>(kWidth) - static_cast<double>(t.size())) / 2));
  if (col < 1) col = 1;
  return std::string(static_cast<size_t>(col - 1), ' ') + t;
}

// Field f's bytes of a bound copy (header 3 or 4 as the heading sees it).
std::string BoundPiece(const ReportRun& r, const std::string& copy, int f) {
  return ConstRecordView(r.st.ft, copy).Field(f);
}

std::string ReportDate(const ReportRun& r, const std::string& pair, bool longForm) {
  SPos at = longForm ? pos::kLongDateFormat : pos::kReportShortDate;
  return FormatDate(UnpackInt255(pair), GetByte(r.st.sb, at), longForm);
}

// The "s" list's name of a report field code.
std::string OrderName(const State& st, uint8_t code) {
  std::vector<ListEntry> list = OptionList(st, listid::kGrouping);
  return list.empty() ? std::string() : list[static_cast<size_t>(FindEntry(list, code))].label;
}

std::string DurationText(ReportRun& r, double units, int width) {
  return FormatTicks(r.st.sb, units, GetByte(r.st.sb, pos::kReportTotalTime), r.unit, width, false);
}

void SelectionLines(ReportRun& r) {
  const State& st = r.st;
  uint8_t total = GetByte(st.sb, pos::kReportTotal), sub = GetByte(st.sb, pos::kReportSubtotal);
  std::string line = "By " + OrderName(st, total);
  if (r.totalField != r.subtotalField) line += ", then " + OrderName(st, sub);
  std::vector<std::string> pieces;
  for (int k = kFKey1; k <= kFKey3; ++k) {
    if (FieldAttr(st, k, kFtRecLen) <= 0) continue;
    pieces.push_back(" From " + Trim(Shown(BoundPiece(r, r.lowBounds, k))));
    pieces.push_back(" To " + Trim(Shown(BoundPiece(r, r.highBounds, k))));
  }
  pieces.push_back(" & From " + ReportDate(r, BoundPiece(r, r.lowBounds, kFDate), true));
  pieces.push_back(" To " + ReportDate(r, BoundPiece(r, r.highBounds, kFDate), true));
  for (const std::string& piece : pieces) {
    if (line.size() + piece.size() > kWidth) {
      PutLine(r, Centred(line), true);
      line = piece;
    } else {
      line += piece;
    }
  }
  PutLine(r, Centred(line), true);
}

}  // namespace

void PutLine(ReportRun& r, const std::string& line, bool counted) {
  r.sink.Put(line, r.error);
  if (counted) ++r.pageLines;
}

int ColumnOf(const ReportRun& r, int field) {
  return static_cast<unsigned char>(r.columns[static_cast<size_t>(field - 1)]);
}

void PutAt(std::string& line, int col, const std::string& text) {
  if (col < 1) return;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t at = static_cast<size_t>(col - 1) + i;
    if (at >= line.size()) break;
    line[at] = text[i];
  }
}

std::string MoneyText(ReportRun& r, double x) { return MoneyText(r.st.sb, x); }

std::string MoneyText(const SettingsBlock& sb, double x) {
  // The expense's digits, with room for the thousands and the symbol.
  const ExpenseDigits digits = ExpenseLayout(GetByte(sb, pos::kExpenseDecimalPos));
  const int width = digits.whole + kMoneyExtraDigits;
  std::string currency = GetBytes(sb, pos::kCurrencySymbol, kCurrencyLen);
  currency += static_cast<char>(GetByte(sb, pos::kCurrencyLoc));
  // The formatter's range: 0 to 10^15.
  if (!std::isfinite(x) || x < 0) x = 0;
  if (x > 1e15) x = 1e15;
  return FormatNumber(x, width, digits.decimals, GetByte(sb, pos::kThousandsDelimiter), true,
                      GetByte(sb, pos::kDecimalChar), currency);
}

void PageHeading(ReportRun& r) {
  const State& st = r.st;
  // The bounds as stored: a date pair may hold any byte (the fill
  // character too), so only the keys' text is made printable, when shown.
  r.lowBounds = st.sb.h[pos::kLowBoundsString];
  r.highBounds = st.sb.h[pos::kHighBoundsString];
  r.pageLines = kHeadingLines;
  if (!IsPagedDevice(r.printer)) {
    PutLine(r, "", false);
    PutLine(r, "", false);
  }

  const int today = r.setup.today;
  std::string title = FormatDate(today, GetByte(st.sb, pos::kLongDateFormat), true);
  std::string name = kReportTitle;
  int titleCol = (kWidth - static_cast<int>(name.size())) / 2;
  title.resize(static_cast<size_t>(std::max(titleCol - 1, static_cast<int>(title.size()))), ' ');
  title += name;
  title.resize(static_cast<size_t>(std::max(kTitleTimeCol - 1, static_cast<int>(title.size()))), ' ');
  std::string time = r.setup.time.substr(0, 5);
  if (!time.empty() && time[0] == '0') time[0] = ' ';
  PutLine(r, title + time, false);

  std::string individual = Trim(GetBytes(st.sb, pos::kIndividualName, 20));
  if (!individual.empty()) PutLine(r, Centred(Shown(individual)), true);
  SelectionLines(r);

  std::string columns = st.sb.h[pos::kHeadingsString];
  columns.resize(kWidth, ' ');
  PutAt(columns, ColumnOf(r, kFExpense), "Expense");
  PutAt(columns, ColumnOf(r, kFDate), " Date");
  PutAt(columns, ColumnOf(r, kFStart), "Start");
  PutAt(columns, ColumnOf(r, kFStop), "End");
  PutAt(columns, ColumnOf(r, kFTotal), "Total");
  PutLine(r, columns, false);
  PutLine(r, "", false);
}

GroupParts GroupLineParts(const ReportGroup& g, int type) {
  GroupParts parts;
  parts.any = type != kDetailOnly;
  parts.rule = type == kDetailAndSummary && g.records >= 1;
  parts.sums = g.records >= 2 || type == kSummaryOnly || g.sums.billing > 0;
  return parts;
}

void GroupLine(ReportRun& r, const ReportSums& sums, GroupParts parts, char underline,
               const std::string& label, int col) {
  if (!parts.any) return;
  const int expenseCol = ColumnOf(r, kFExpense), totalCol = ColumnOf(r, kFTotal);
  if (parts.rule) {
    std::string line = Blanks();
    if (underline == '=') {
      for (int i = expenseCol; i < totalCol + 5; ++i) PutAt(line, i, "=");
    } else {
      PutAt(line, expenseCol, std::string(6, underline));
      PutAt(line, totalCol, std::string(5, underline));
    }
    PutLine(r, line, true);
  }
  if (parts.sums) {
    std::string line = Blanks();
    const std::string money = MoneyText(r, sums.expense);
    // A trailing currency symbol makes the amount longer: a label that
    // starts inside it moves right by the symbol's length, so that both stay
    // whole (a leading symbol takes no room of its own).
    if (GetByte(r.st.sb, pos::kCurrencyLoc) != entry::kLeading && col > kMoneyCol &&
        col < kMoneyCol + static_cast<int>(money.size()))
      col += kCurrencyLen;
    switch (LabelFormAt(col)) {
      case LabelForm::kText: PutAt(line, col, TrimRightBlanks(Shown(label))); break;
      case LabelForm::kDate: PutAt(line, col, ReportDate(r, label, false)); break;
      case LabelForm::kNone: break;
    }
    PutAt(line, kMoneyCol, money);
    PutAt(line, kDurationCol, DurationText(r, sums.units, kDurationWidth));
    PutLine(r, line, true);
  }
  if (sums.billing > 0) {
    std::string line = Blanks();
    PutAt(line, kBillingCaptionCol, " + Billable Time:");
    PutAt(line, kMoneyCol, MoneyText(r, sums.billing));
    PutLine(r, line, true);
    line = Blanks();
    PutAt(line, kBillingCaptionCol, " =  Total Billed:");
    // The sums are singles, and so is their total.
    const float billed = sums.expense + sums.billing;
    PutAt(line, kMoneyCol, MoneyText(r, billed));
    PutLine(r, line, true);
  }
  PutLine(r, "", true);
}

void DetailLine(ReportRun& r, int rec, const std::string& prev) {
  const State& st = r.st;
  const std::string& record = st.slot[static_cast<size_t>(rec)];
  const ConstRecordView now(st.ft, record), before(st.ft, prev);
  std::string line = Printable(record.substr(0, kLastTextPos));
  line.resize(kWidth, ' ');
  // A key the record above showed is left blank.
  for (int k = kFKey1; k <= kFKey3; ++k)
    if (now.Bytes(k) == before.Bytes(k))
      PutAt(line, FieldAttr(st, k, kFtStart), std::string(static_cast<size_t>(FieldAttr(st, k, kFtRecLen)), ' '));
  float expense = RecExpense(st, rec);
  const ExpenseDigits digits = ExpenseLayout(GetByte(st.sb, pos::kExpenseDecimalPos));
  PutAt(line, ColumnOf(r, kFExpense),
        FormatNumber(std::isfinite(expense) ? expense : 0.0, digits.whole, digits.decimals,
                     GetByte(st.sb, pos::kThousandsDelimiter), false, GetByte(st.sb, pos::kDecimalChar),
                     ""));
  if (now.Bytes(kFDate) != before.Bytes(kFDate))
    PutAt(line, ColumnOf(r, kFDate), FormatDate(RecDate(st, rec), GetByte(st.sb, pos::kReportShortDate), false));
  int start = RecStart(st, rec), stop = RecStop(st, rec), total = RecTotal(st, rec);
  if (start != stop) {
    uint8_t clock = GetByte(st.sb, pos::kClockType) == entry::kClock12 ? entry::kClock12 : entry::kClock24;
    const double unit = UnitTicks(st);
    PutAt(line, ColumnOf(r, kFStart), FormatTicks(st.sb, start, clock, unit, 5, false));
    if (stop > 0) PutAt(line, ColumnOf(r, kFStop), FormatTicks(st.sb, stop, clock, unit, 5, false));
    if (total > 0) PutAt(line, ColumnOf(r, kFTotal), DurationText(r, total, 5));
  }
  PutLine(r, line, true);
}

}  // namespace ks
