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

const RowDesc kRows[] = {
    {.row = 3, .label = "Export date begin", .kind = RowKind::kSpecial, .help = msg::kDateRange,
     .edit = DateRangeRow, .arg = 0},
    {.row = 4, .label = "end", .kind = RowKind::kSpecial, .help = msg::kDateRange, .edit = DateRangeRow,
     .arg = 1},
    {.row = 5, .label = "Export date format", .at = pos::kExportDateFormat,
     .kind = RowKind::kChooser, .list = listid::kLongDate, .help = msg::kExportDateFormat},
    {.row = 6, .label = "Export time of day", .at = pos::kExportTimeOfDay,
     .kind = RowKind::kChooser, .list = listid::kElapsedTime, .help = msg::kExportTimeOfDay},
    {.row = 7, .label = "Export elapsed time", .at = pos::kExportElapsed,
     .kind = RowKind::kChooser, .list = listid::kTotalTime, .help = msg::kTotalTimeFormat},
    {.row = 8, .label = "Export file format", .at = pos::kExportFileFormat,
     .kind = RowKind::kChooser, .list = listid::kExportFormat, .help = msg::kExportFileFormat},
    {.row = 9, .label = "Export file name", .at = pos::kExportFileName, .kind = RowKind::kLine,
     .last = 79, .width = 59, .help = msg::kExportFile},
    {.row = 10, .label = "Purge exported recs", .at = pos::kPurgeExported,
     .kind = RowKind::kChooser, .list = listid::kYesNo, .help = msg::kExportPurge},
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
