// The export screen: its eight rows on the shared row-screen loop, the
// export date range rows, F2 (the export run) and F3 (all records).
#include "export/export.h"
#include "ui/editors.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

constexpr const char* kRangeKeyBar = "M13enswEH";
const std::string kUnsetBegin(2, '\x03');  // a new file's export begin date

bool IsRangeKey(const std::string& key) {
  return key == kKeyRight || key == kKeyLeft || key == kKeyHome || key == kKeyEnd;
}

// The export begin (arg 0) or end (arg 1) date, shown as a short date in the
// data screen's format and chosen among the start dates of the ring.
std::string DateRangeRow(State& st, Platform& pf, const RowDesc& row, int mode) {
  const bool high = row.arg == 1;
  const SPos at = high ? pos::kExportEndDate : pos::kExportBeginDate;
  auto show = [&] {
    if (st.sw.quiet) return;
    std::string text = FormatDate(GetPair(st.sb, at), GetByte(st.sb, pos::kShortDateFormat), false);
    text.resize(8, ' ');
    Locate(pf.screen, row.row, kValueCol, false);
    Print(pf.screen, text);
  };
  show();
  if (mode != kModeEdit) return "";
  EditorKeyBar(st, pf, kRangeKeyBar);
  for (;;) {
    Locate(pf.screen, row.row, kValueCol, true);
    std::string key = WaitKey(pf);
    if (!IsRangeKey(key)) return key;
    SetBytes(st.sb, at, NextExportDate(st, high, key));
    show();
  }
}

ScreenStep ExportKey(State& st, Platform& pf, RowScreen& run) {
  run.error = ExportRun(st, pf);
  if (run.error == 0) return ScreenStep::kLeave;
  return ScreenStep::kRedraw;  // the run's messages go; the error is shown after
}

ScreenStep AllRecordsKey(State& st, Platform& pf, RowScreen&) {
  AllRecordsExportRange(st, pf);
  return ScreenStep::kRedraw;
}

constexpr RowDesc kRows[] = {
    {.row = 3, .label = "Export date begin", .kind = RowKind::kSpecial, .help = msg::kDateRange,
     .edit = DateRangeRow, .arg = 0},
    {.row = 4, .label = "end", .kind = RowKind::kSpecial, .help = msg::kDateRange, .edit = DateRangeRow,
     .arg = 1},
    SettingRowDesc(5, pos::kExportDateFormat),
    SettingRowDesc(6, pos::kExportTimeOfDay),
    SettingRowDesc(7, pos::kExportElapsed),
    SettingRowDesc(8, pos::kExportFileFormat),
    SettingRowDesc(9, pos::kExportFileName, 79),
    SettingRowDesc(10, pos::kPurgeExported),
};

const ExtraKey kKeys[] = {{KeyF(2), ExportKey}, {KeyF(3), AllRecordsKey}};

const ScreenDesc kScreen{.code = val::kScreenExport, .title = "Export", .help = msg::kExportScreen, .rows = kRows,
                         .keys = kKeys, .spareRow = 2, .leftOut = RecordsOutsideExportRange};

}  // namespace

void ExportScreen(State& st, Platform& pf) {
  StoreField(st, pf);
  RoutineTag(st, pf, "f2");
  const uint8_t help = GetByte(st.sb, pos::kHelpNumber);
  if (!st.sw.quiet) Cls(pf.screen);
  if (GetBytes(st.sb, pos::kExportBeginDate, 2) == kUnsetBegin) AllRecordsExportRange(st, pf);
  RowScreen run;
  RunRowScreen(st, pf, kScreen, run);

  SetByte(st.sb, pos::kChanged, val::kChangedByScreen);
  SetByte(st.sb, pos::kScreenCode, val::kScreenData);
  BackToDataScreen(st, pf);  // the refresh draws the data screen's key bar
  if (pf.keys) pf.keys->Drain();
  SetByte(st.sb, pos::kHelpNumber, help);
}

}  // namespace ks
