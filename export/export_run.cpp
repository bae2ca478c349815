// The export writer (selected records to a line sink, purging what was
// written) and the run of F2 on the export screen around it: sort, open,
// progress, the lines to the disk, close.
#include <sys/stat.h>

#include <algorithm>

#include "store/option_lists.h"
#include "ui/ui.h"
#include "export/export.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "store/store.h"
#include "export/formats.h"

namespace ks {

namespace {

constexpr int kExportFileNo = 4;

}  // namespace

namespace {

// The records whose lines did not reach the sink (from line `from` on) are
// counted out of the run.
void DropFrom(ExportResult& result, int from) {
  while (!result.writtenLine.empty() && result.writtenLine.back() >= from) {
    result.written.pop_back();
    result.writtenLine.pop_back();
  }
  result.lines = static_cast<int>(result.written.size());
}

// F2's lines to the export file (file 4) in pieces, with the progress at
// row 19 and a look for a key between slots.
struct ExportFileSink : ExportSink {
  State& st;
  Platform& pf;
  LinePieces pieces{kExportFileNo};
  long long lastLook = -1;
  ExportFileSink(State& s, Platform& p) : st(s), pf(p) {}
  void Put(const std::string& line, int& error) override {
    if (error == 0) pieces.Add(st, pf, line, error);
  }
  void Progress(int r, int n) override {
    if (st.sw.quiet) return;
    Locate(pf.screen, 19, 38);
    Print(pf.screen, SortProgressText(r, n));
    FlushProgress(pf);
  }
  bool Stop() override { return KeyPressedDuringRun(pf, lastLook); }
  void Flush(int& error) override {
    if (error == 0) pieces.Flush(st, pf, error);
  }
  int Kept() const override { return pieces.kept; }
};

}  // namespace

int WriteExport(State& st, ExportSink& sink, ExportResult& result, const RecordFormat* format) {
  const ExportFormat fmt = ReadExportFormat(st);
  const RecordFormat& f = format ? *format : StoredLayoutFormat(fmt.layout);
  const bool purge = GetByte(st.sb, pos::kPurgeExported) == entry::kYes;
  int error = 0;
  int puts = 0;  // lines given to the sink without error
  auto put = [&](const std::string& line) {
    sink.Put(line, error);
    if (error == 0) ++puts;
  };
  // The opening line comes with the first record; with a separator after
  // every record but the last, each record's line waits for the next one.
  bool opened = false;
  std::string held;
  bool holding = false;
  if (f.header) put(f.header(st));
  const int n = st.slotCount;
  for (int r = 1; r <= n && error == 0; ++r) {
    sink.Progress(r, n);
    if (ExportSelected(st, r) && SlotTimesPossible(st, r) && !(f.leavesOut && f.leavesOut(st, r))) {
      std::string line = f.line(st, fmt, r);
      if (!opened && !f.open.empty()) put(std::string(f.open));
      opened = true;
      if (holding) {
        held += f.separator;
        put(held);
      }
      if (error != 0) break;
      result.written.emplace_back(r, st.slot[static_cast<size_t>(r)]);
      result.writtenLine.push_back(puts);
      if (f.separator.empty()) {
        put(line);
      } else {
        held = std::move(line);
        holding = true;
      }
      if (error != 0) break;
    }
    if (sink.Stop()) break;
  }
  if (error == 0 && !opened && !f.empty.empty()) {
    put(std::string(f.empty));
  } else if (error == 0 && (opened || f.open.empty())) {
    if (holding) put(held);
    if (error == 0 && !f.close.empty()) put(std::string(f.close));
  }
  if (error == 0) sink.Flush(error);
  if (error != 0) DropFrom(result, sink.Kept() >= 0 ? sink.Kept() : puts);
  result.lines = static_cast<int>(result.written.size());
  if (purge) PurgeWritten(st, st.slotCount, result);
  return error;
}

void PurgeWritten(State& st, int ringCount, ExportResult& result) {
  std::vector<const std::string*> pending;
  const std::string empty = EmptyRecord();
  for (const auto& [r, record] : result.written) {
    if (record == empty) continue;
    if (r >= 1 && r <= ringCount && st.slot[static_cast<size_t>(r)] == record) {
      result.purged.emplace_back(r, record);
      st.slot[static_cast<size_t>(r)] = empty;
    } else {
      pending.push_back(&record);
    }
  }
  for (int i = 1; i <= ringCount && !pending.empty(); ++i) {
    auto hit = std::find_if(pending.begin(), pending.end(),
                            [&](const std::string* p) { return *p == st.slot[static_cast<size_t>(i)]; });
    if (hit == pending.end()) continue;
    result.purged.emplace_back(i, st.slot[static_cast<size_t>(i)]);
    st.slot[static_cast<size_t>(i)] = empty;
    pending.erase(hit);
  }
  if (!result.purged.empty()) MarkChanged(st);
}

void RestorePurged(State& st, const ExportResult& result) {
  for (const auto& [r, record] : result.purged) st.slot[static_cast<size_t>(r)] = record;
  if (!result.purged.empty()) MarkChanged(st);
}

// The default export file is decided by its place, not by how the stored
// name writes it ("work.exp", "./work.exp", a full path): the file named
// after the data file's base with ".exp" in the data file's own directory.
// Where a directory cannot be looked at, it counts as the default: the
// file is then opened as the program's own, never through a link.
static bool IsDefaultExportFile(const State& st, Platform& pf, const std::string& name) {
  auto leaf = [](const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  const std::string file = Trim(name);
  const std::string base = Trim(st.sb.h[2]).empty() ? st.baseName : Trim(st.sb.h[2]);
  if (leaf(file) != leaf(base) + ".exp") return false;
  struct stat here, there;
  FileSystem& fs = *pf.files.fs;
  if (fs.Stat(ParentDir(file), &here, true) != 0 || fs.Stat(ParentDir(base), &there, true) != 0) return true;
  return here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

int ExportRun(State& st, Platform& pf) {
  RoutineTag(st, pf, "f2x");
  // The file's order is the report's: Total, then Subtotal.
  SetByte(st.sb, pos::kSortField1, GetByte(st.sb, pos::kReportTotal));
  SetByte(st.sb, pos::kSortField2, GetByte(st.sb, pos::kReportSubtotal));
  SortRing(st, pf);

  int error = 0;
  // The default file (base + ".exp") is the program's own making: never
  // written through a link planted there. A name the user gave follows links.
  const std::string name = ExportFileName(st.sb);
  // A typed name holds the code page's letters; the system knows it in UTF-8.
  const std::string hostName = HostName(name);
  const bool ownName = IsDefaultExportFile(st, pf, hostName);
  GuardedOpenAppend(st, pf, hostName, kExportFileNo, error, ownName);
  if (error != 0) return error;

  if (!st.sw.quiet) {
    Locate(pf.screen, 25, 1);
    Print(pf.screen, std::string(kCols, ' '));  // the empty key bar
    CenterPrint(st, pf, 17, "Exporting Data.....");
    FlushProgress(pf);
  }
  ExportFileSink sink(st, pf);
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
