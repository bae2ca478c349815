// The export writer (selected records to a line sink, purging what was
// written) and the run of F2 on the export screen around it: sort, open,
// progress, the lines to the disk, close.
#include <algorithm>

#include "store/option_lists.h"
#include "ui/ui.h"
#include "export/export.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr int kExportFileNo = 4;

}  // namespace

namespace {

// A write lost the lines from kept on: their records come back.
int LostFrom(State& st, ExportSink& sink, ExportResult& result, int error) {
  if (!sink.kept) return error;
  const int kept = sink.kept();
  for (size_t i = result.purged.size(); i-- > 0;) {
    if (result.purgedLine[i] < kept) break;
    st.slot[static_cast<size_t>(result.purged[i].first)] = result.purged[i].second;
    result.purged.pop_back();
    result.purgedLine.pop_back();
  }
  result.lines = std::min(result.lines, kept);
  return error;
}

}  // namespace

int WriteExport(State& st, ExportSink& sink, ExportResult& result) {
  const ExportFormat fmt = ReadExportFormat(st);
  const bool purge = GetByte(st.sb, pos::kPurgeExported) == entry::kYes;
  const int n = st.slotCount;
  for (int r = 1; r <= n; ++r) {
    if (sink.progress) sink.progress(r, n);
    int error = 0;
    if (ExportSelected(st, r)) {
      error = sink.line(ExportLine(BuildExportItems(st, fmt, r), fmt));
      if (error == 0) {
        if (purge) {
          result.purged.emplace_back(r, st.slot[static_cast<size_t>(r)]);
          result.purgedLine.push_back(result.lines);
          st.slot[static_cast<size_t>(r)] = EmptyRecord();
          MarkChanged(st);
        }
        ++result.lines;
      }
    }
    if (error != 0) return LostFrom(st, sink, result, error);
    if (sink.stop && sink.stop()) break;
  }
  if (sink.flush)
    if (int error = sink.flush()) return LostFrom(st, sink, result, error);
  return 0;
}

void RestorePurged(State& st, const ExportResult& result) {
  for (const auto& [r, record] : result.purged) st.slot[static_cast<size_t>(r)] = record;
  if (!result.purged.empty()) MarkChanged(st);
}

int ExportRun(State& st, Platform& pf) {
  RoutineTag(st, pf, "f2x");
  // The file's order is the report's: Total, then Subtotal.
  SetByte(st.sb, pos::kSortField1, GetByte(st.sb, pos::kReportTotal));
  SetByte(st.sb, pos::kSortField2, GetByte(st.sb, pos::kReportSubtotal));
  SortRing(st, pf);

  int error = 0;
  // The default name (base + ".exp") is the program's own making: never
  // written through a link planted there. A name the user gave follows links.
  const std::string name = ExportFileName(st.sb);
  const bool ownName = Trim(name) == Trim(st.sb.h[2]) + ".exp";
  GuardedOpenAppend(st, pf, name, kExportFileNo, error, ownName);
  if (error != 0) return error;

  if (!st.sw.quiet) {
    Locate(pf.screen, 25, 1);
    Print(pf.screen, std::string(kCols, ' '));  // the empty key bar
    CenterPrint(st, pf, 17, "Exporting Data.....");
    FlushProgress(pf);
  }
  // Lines go out in pieces.
  LinePieces pieces(kExportFileNo);
  ExportSink sink;
  sink.line = [&](const std::string& line) {
    int e = 0;
    pieces.Add(st, pf, line, e);
    return e;
  };
  sink.flush = [&] {
    int e = 0;
    pieces.Flush(st, pf, e);
    return e;
  };
  sink.kept = [&] { return pieces.kept; };
  sink.progress = [&](int r, int n) {
    if (st.sw.quiet) return;
    Locate(pf.screen, 19, 38);
    Print(pf.screen, SortProgressText(r, n));
    FlushProgress(pf);
  };
  long long lastLook = -1;
  sink.stop = [&] { return KeyPressedDuringRun(pf, lastLook); };
  ExportResult result;
  error = WriteExport(st, sink, result);

  // Records count as exported only once their lines are on the disk.
  int synced = 0;
  GuardedSync(st, pf, kExportFileNo, synced);
  GuardedClose(st, pf, kExportFileNo);
  if (synced != 0) {
    RestorePurged(st, result);
    if (error == 0) error = synced;
  } else if (!result.purged.empty()) {
    // The purge is stored at once, as a new record count is: a run ended
    // before the next store must not find those records again and export
    // them a second time. A failed store ends the program as any does.
    StoreDataFile(st, pf);
  }
  return error;
}

}  // namespace ks
