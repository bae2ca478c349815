// The "Print" screen: the report's ranges and options as rows, F3 for
// all-inclusive ranges, F9 to print; and the report run it starts.
#include "ui/ui.h"
#include "ui/viewer.h"
#include "ui/editors.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "report/report.h"
#include "datascreen/datascreen.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr const char* kReportViewerBar = "MnsudfHE";

// One editor serves all eight range rows: arg picks the key or date field and arg2 the low or high
// bounds string, so row 5 (kFKey2, kHi) edits the upper bound of the second key.
std::string RangeRow(State& st, Platform& pf, const RowDesc& row, int mode) {
  return RangeChooser(st, pf, RangeBound{row.arg, row.arg2, 0}, row.row, kValueCol, mode);
}

std::string LowLabel(const State& st, const RowDesc& row) { return PrintKeyName(st, row.arg) + " low"; }

// A key of width 0 has nothing to range over; its low and high rows share this test, so they
// appear or vanish as a pair.
bool Key2Shown(const State& st, const RowDesc&) { return GetByte(st.sb, pos::kKey2Width) != 0; }
bool Key3Shown(const State& st, const RowDesc&) { return GetByte(st.sb, pos::kKey3Width) != 0; }

constexpr int kLo = pos::kLowBoundsString;
constexpr int kHi = pos::kHighBoundsString;

// Row numbers are fixed, so a hidden key pair does not move the rows below it. The low rows of the
// keys take their label from labelOf because the key's name lives in the state, while the other
// labels are constants.
constexpr RowDesc kRows[] = {
    {.row = 2, .kind = RowKind::kSpecial, .help = msg::kKeyRange, .edit = RangeRow, .arg = kFKey1,
     .arg2 = kLo, .labelOf = LowLabel},
    {.row = 3, .label = "high", .kind = RowKind::kSpecial, .help = msg::kKeyRange, .edit = RangeRow,
     .arg = kFKey1, .arg2 = kHi},
    {.row = 4, .kind = RowKind::kSpecial, .help = msg::kKeyRange, .edit = RangeRow, .arg = kFKey2,
     .arg2 = kLo, .shown = Key2Shown, .labelOf = LowLabel},
    {.row = 5, .label = "high", .kind = RowKind::kSpecial, .help = msg::kKeyRange, .edit = RangeRow,
     .arg = kFKey2, .arg2 = kHi, .shown = Key2Shown},
    {.row = 6, .kind = RowKind::kSpecial, .help = msg::kKeyRange, .edit = RangeRow, .arg = kFKey3,
     .arg2 = kLo, .shown = Key3Shown, .labelOf = LowLabel},
    {.row = 7, .label = "high", .kind = RowKind::kSpecial, .help = msg::kKeyRange, .edit = RangeRow,
     .arg = kFKey3, .arg2 = kHi, .shown = Key3Shown},
    {.row = 8, .label = "Date low", .kind = RowKind::kSpecial, .help = msg::kDateRange,
     .edit = RangeRow, .arg = kFDate, .arg2 = kLo},
    {.row = 9, .label = "high", .kind = RowKind::kSpecial, .help = msg::kDateRange, .edit = RangeRow,
     .arg = kFDate, .arg2 = kHi},
    SettingRowDesc(10, pos::kReportTotal),
    SettingRowDesc(11, pos::kReportSubtotal),
    SettingRowDesc(12, pos::kReportType),
    SettingRowDesc(13, pos::kIndividualName, 43),
    SettingRowDesc(14, pos::kCurrencySymbol, 26),
    SettingRowDesc(15, pos::kCurrencyLoc),
    SettingRowDesc(16, pos::kReportShortDate),
    SettingRowDesc(17, pos::kLongDateFormat),
    SettingRowDesc(18, pos::kClockType),
    SettingRowDesc(19, pos::kReportTotalTime),
    SettingRowDesc(20, pos::kPrinter),
};

// The ranges of all rows may have changed at once, hence a full redraw rather than one row's.
ScreenStep AllRangesKey(State& st, Platform& pf, RowScreen&) {
  AllInclusiveRanges(st, pf, kAllReportRanges);
  return ScreenStep::kRedraw;
}

ScreenStep PrintKey(State& st, Platform& pf, RowScreen& run) {
  // The run clears and writes over the rows, so they are redrawn even when it fails; the error is
  // handed to the row screen through run.error.
  run.error = PrintReport(st, pf);
  return ScreenStep::kRedraw;
}

const ExtraKey kKeys[] = {{KeyF(3), AllRangesKey}, {KeyF(9), PrintKey}};

const ScreenDesc kPrintScreen{.code = val::kScreenPrint, .title = "Print", .help = msg::kPrintScreen, .rows = kRows,
                              .keys = kKeys, .tag = "f9", .spareRow = 21,
                              .leftOut = RecordsOutsideReportRanges};

// Back to the data screen in its own order.
void LeaveToDataScreen(State& st, Platform& pf, uint8_t helpNumber) {
  if (!st.sw.quiet) Cls(pf.screen);
  SetRingOrder(st.sb);
  SetByte(st.sb, pos::kChanged, val::kChangedByScreen);
  BackToDataScreen(st, pf);  // the refresh draws the data screen's key bar
  // Keys typed ahead on the print screen are thrown away here, so they do not act on the data
  // screen.
  pf.keys->Drain();
  // Set last, so the caller's number stands whatever the steps above leave in that byte.
  SetByte(st.sb, pos::kHelpNumber, helpNumber);
}

}  // namespace

std::string PrintKeyName(const State& st, int k) { return KeyFieldLabel(st, k).substr(0, 15); }

// Sorts the ring by the report's total and subtotal fields, then opens the printer, generates the
// report, shows it if it went to the screen, and closes. Each stage runs only while error is 0,
// except the close, which always runs. The sort fields stay changed on return; LeaveToDataScreen
// calls SetRingOrder afterwards.
int PrintReport(State& st, Platform& pf) {
  SetByte(st.sb, pos::kSortField1, GetByte(st.sb, pos::kReportTotal));
  SetByte(st.sb, pos::kSortField2, GetByte(st.sb, pos::kReportSubtotal));
  if (!st.sw.quiet) Cls(pf.screen);
  SortRing(st, pf);
  const std::string columns = ColumnString(st);
  // Read once, so the sink and the viewer test below go by the same printer.
  const uint8_t code = GetByte(st.sb, pos::kPrinter);
  int error = 0;
  OpenPrinter(st, pf, error);
  if (error == 0) {
    RoutineTag(st, pf, "f9r");
    if (!st.sw.quiet) {
      Cls(pf.screen);
      CenterPrint(st, pf, 17, "Printing report.....");
    }
    PrinterSink sink(st, pf, code);
    ReportSetup setup = ReportSetupNow(st, pf);
    // Replaces whatever columns ReportSetupNow filled in with the string taken before the printer
    // was opened.
    setup.columns = columns;
    error = GenerateReport(st, setup, sink);
  }
  // The viewer reads the report through the printer's own file number, so it has to run before the
  // close below.
  if (error == 0 && code == kPrinterScreen) {
    ViewerState v;
    v.fileNo = kPrinterFileNo;
    v.letters = kReportViewerBar;
    v.colour = GetByte(st.sb, pos::kColors);
    ManualViewer(st, pf, v);
    error = v.error;
  }
  // A printer command's exit status is known only once it is closed.
  GuardedClosePrinter(st, pf, kPrinterFileNo, error);
  return error;
}

void ReportSettings(State& st, Platform& pf) {
  const uint8_t helpNumber = GetByte(st.sb, pos::kHelpNumber);
  SetByte(st.sb, pos::kScreenCode, val::kScreenPrint);
  // Only unset ranges are filled in, so ranges chosen on an earlier visit survive.
  if (RangesUnset(st)) AllInclusiveRanges(st, pf, kAllReportRanges);
  RowScreen run;
  RunRowScreen(st, pf, kPrintScreen, run);
  LeaveToDataScreen(st, pf, helpNumber);
}

}  // namespace ks
