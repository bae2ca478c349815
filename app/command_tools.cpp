// The long options for scripts. --report and --export (without --purge)
// read the data file as last stored, take no lock and change nothing, so
// they work beside a running or resident copy; --import and --purge take
// the data file's lock and store it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/command_tools.h"
#include "app/kestrune.h"
#include "store/option_lists.h"
#include "store/printer_list.h"
#include "ui/editors.h"
#include "export/export.h"
#include "platform/cp437.h"
#include "platform/data_lock.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "report/report.h"
#include "report/summary.h"
#include "platform/calendar.h"
#include "resident/control.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "store/formats.h"
#include "store/rules.h"

namespace ks {

namespace {

constexpr int kToolFileNo = 4;

// Nobody types into a script's run: no key ever stops a report or export.
struct NoKeys : KeySource {
  std::string Poll() override { return std::string(); }
  std::string Wait() override { return kKeyEsc; }
  void Drain() override {}
};

int Fail(const std::string& line) {
  std::fprintf(stderr, "kestrune: %s\n", line.c_str());
  return 1;
}

// Writes every byte to fd; 0 or errno.
int WriteAllTo(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t w = write(fd, data.data() + done, data.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(w);
  }
  return 0;
}

// The output on standard output, made durable when it is a file (a pipe
// or a terminal holds nothing to sync).
std::string ToStandardOutput(const std::string& data) {
  std::fflush(stdout);
  if (int e = WriteAllTo(STDOUT_FILENO, data)) return std::string("cannot write standard output: ") + std::strerror(e);
  struct stat sb;
  if (fstat(STDOUT_FILENO, &sb) == 0 && S_ISREG(sb.st_mode) && fsync(STDOUT_FILENO) != 0)
    return std::string("cannot sync standard output: ") + std::strerror(errno);
  return std::string();
}

// Why standard output cannot take the lines of a purge, "" when it can
// (a regular file).
std::string PurgeOutputProblem() {
  struct stat sb;
  if (fstat(STDOUT_FILENO, &sb) != 0) return std::string("--purge: no standard output: ") + std::strerror(errno);
  if (S_ISREG(sb.st_mode)) return std::string();
  const char* what = S_ISFIFO(sb.st_mode) ? "a pipe" : isatty(STDOUT_FILENO) ? "a terminal" : "no regular file";
  return std::string("--purge needs standard output redirected to a file (it is ") + what +
         ", which cannot be synced); nothing exported or purged";
}

// The lines as a text file of the program writes them (a report file):
// replaced whole, each line with CR LF, synced.
std::string ToFile(Platform& pf, const std::string& name, const std::vector<std::string>& lines) {
  int err = FileOpenOutput(pf.files, kToolFileNo, name);
  for (size_t i = 0; !err && i < lines.size(); ++i) err = FilePrintLine(pf.files, kToolFileNo, lines[i]);
  if (!err) err = FileSync(pf.files, kToolFileNo);
  int closeErr = FileClose(pf.files, kToolFileNo);
  if (!err) err = closeErr;
  return err ? "cannot write " + name + ": " + ErrorText(err) : std::string();
}

std::string CrLfText(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Report lines as the report file receives them: the first 80 characters,
// in UTF-8 as every file that Linux tools read.
struct LinesSink : ReportSink {
  std::vector<std::string> lines;
  void Put(const std::string& line, int& error) override {
    if (error == 0) lines.push_back(Cp437TextToUtf8(line.substr(0, 80)));
  }
};

// The data file as last stored, read without the lock.
std::string LoadToRead(State& st, Platform& pf) {
  int err = OpenForReading(st, pf);
  return err ? "cannot read " + DataFileName(st) + ": " + ErrorText(err) : std::string();
}

// The records of the ring left out of the run for their damaged times, told.
void NoteDamagedRing(const State& st) {
  int n = 0;
  for (int i = 1; i <= st.slotCount; ++i) n += SlotInUse(st, i) && !SlotTimesPossible(st, i);
  NoteDamagedRecords(n, DataFileName(st));
}

// The data file with its lock, as a run that will store it loads it; a
// missing one is made new, without sample records.
std::string LoadToChange(State& st, Platform& pf) {
  OpenResult opened = OpenForChanging(st, pf, {.startValues = StartValues::kNewFileOnly});
  // A running or resident copy, or a file the lock cannot claim, ends the
  // run here as the program's start ends.
  if (!opened.locked) EndUnlessOpened(st, pf, opened);
  return opened.error ? "cannot open " + DataFileName(st) + ": " + ErrorText(opened.error) : std::string();
}

std::string Store(State& st, Platform& pf) {
  int err = WriteDataFile(st, pf, true);
  return err ? "cannot store " + DataFileName(st) + " (kept as it was): " + ErrorText(err) : std::string();
}

void NoteResident(State& st, Platform& pf) {
  // Popped down, the resident copy has stored everything and holds nothing;
  // only while it is up (it holds the file) may it have newer records.
  std::string label, terminal;
  int error = 0;
  std::string path = ResolveName(pf.files, DataFileName(st), &error);
  if (!error && !DataLockHolder(path).empty() && TsrRegisterInstance(pf, label, terminal))
    std::fprintf(stderr,
                 "kestrune: a resident copy is up; records it has not stored yet are not in %s\n",
                 DataFileName(st).c_str());
}

// The archived records one run takes at most (about 28 MB in memory): a
// larger archive is narrowed with --from and --to.
constexpr size_t kMaxArchived = 250000;

// The records the run covers: the ring, with --archive the archive's
// records after it (as further slots). Only those within --from and --to
// are read into memory; damaged records are left out and counted.
// The days from..to (DayNumbers, 0 open) are --from's and --to's unless
// given.
std::string AddArchive(State& st, Platform& pf, int from = -1, int to = -1) {
  if (!st.sw.archive) return std::string();
  std::vector<std::string> archived;
  const std::string name = ArchiveFileName(st);
  if (from < 0) {
    from = 0;
    ParseIsoDate(st.sw.from, from);
  }
  if (to < 0) {
    to = 0;
    ParseIsoDate(st.sw.to, to);
  }
  ArchiveCount count;
  if (int err = ReadArchive(*pf.files.fs, name, archived, {.first = from, .last = to, .most = kMaxArchived}, &count))
    return "cannot read " + name + ": " + ErrorText(err);
  if (count.more)
    return name + " holds more than " + std::to_string(kMaxArchived) +
           " records in the dates asked for; narrow them with --from and --to";
  NoteDamagedRecords(count.damaged, name);
  st.slot.resize(static_cast<size_t>(st.slotCount) + archived.size() + 1);
  for (size_t k = 0; k < archived.size(); ++k)
    st.slot[static_cast<size_t>(st.slotCount) + 1 + k] = std::move(archived[k]);
  st.slotCount += static_cast<int>(archived.size());
  return std::string();
}

// Every total by the screen's rules, with the ring in its own order.
void RingTotals(State& st, Platform& pf) {
  SetRingOrder(st.sb);
  SortRing(st, pf);
  BringTotalsUpToDate(st);
}

// Sorts the records by the report's Total and Subtotal fields.
void ReportOrder(State& st, Platform& pf) {
  SetByte(st.sb, pos::kSortField1, GetByte(st.sb, pos::kReportTotal));
  SetByte(st.sb, pos::kSortField2, GetByte(st.sb, pos::kReportSubtotal));
  SortRing(st, pf);
}

int RunReport(State& st, Platform& pf) {
  if (std::string p = LoadToRead(st, pf); !p.empty()) return Fail(p);
  NoteResident(st, pf);
  NoteDamagedRing(st);
  RingTotals(st, pf);
  if (std::string p = AddArchive(st, pf); !p.empty()) return Fail(p);
  CommandKeyRanges keys;
  if (std::string p = ReadCommandKeyRanges(st, keys); !p.empty()) return Fail(p);
  CommandReportRanges(st, pf, keys);
  // The bytes F9 writes into the report file, whatever device is chosen.
  SetByte(st.sb, pos::kPrinter, kPrinterReportFile);
  ReportOrder(st, pf);
  LinesSink sink;
  if (int err = GenerateReport(st, pf, ColumnString(st), sink)) return Fail("report: " + ErrorText(err));
  std::string problem = st.sw.reportFile.empty() ? ToStandardOutput(CrLfText(sink.lines))
                                                 : ToFile(pf, st.sw.reportFile, sink.lines);
  return problem.empty() ? 0 : Fail(problem);
}

// The export's lines as standard output receives them: UTF-8, each with
// its format's line end.
struct TextSink : ExportSink {
  const RecordFormat& format;
  std::string out;
  explicit TextSink(const RecordFormat& f) : format(f) {}
  void Put(const std::string& line, int& error) override {
    if (error != 0) return;
    out += format.utf8 ? line : Cp437TextToUtf8(line);
    out += format.lineEnd;
  }
};

// The day before DayNumber day, as the calendar counts it.
bool DayBefore(int earlier, int later) {
  int y = later / 384 + 1980, m = later % 384 / 32 + 1, d = later % 32;
  if (--d < 1) {
    if (--m < 1) {
      m = 12;
      --y;
    }
    d = MonthLength(y, m);
  }
  return earlier == DayNumber(y, m, d);
}

// The running records of the ring (in its order, totals up to date) count
// up to now by the screen's rules, as their total cells show them, at most
// a day less a tick; their stop stays unset. Returns their slots.
std::vector<int> CountRunningToNow(State& st, Platform& pf) {
  const int today = TodayNumber(pf), now = std::max(NowTicks(pf), 1);
  std::vector<int> running;
  for (int r = 1; r <= st.slotCount; ++r) {
    // Stopped (RecStop not 0) when any byte of its stop is set: the test
    // that turns most records away, made on the bytes in place.
    const std::string_view stop = ConstRecordView(st.ft, st.slot[static_cast<size_t>(r)]).Bytes(kFStop);
    if (stop.find_first_not_of('\0') != std::string_view::npos) continue;
    if (!SlotInUse(st, r) || !DateSet(st, r) || RecStart(st, r) == 0) continue;
    if (!SlotTimesPossible(st, r)) continue;
    const int date = RecDate(st, r), start = RecStart(st, r);
    const bool counted = date == today || (DayBefore(date, today) && now < start);
    // A start spread ahead of now (records started in one tick) has run no
    // time yet, rather than a day: the screen's stop rule.
    SetRecStop(st, r, counted ? StopTicks(st, r, today, now) : (start > 1 ? start - 1 : kTicksPerDay));
    SetRecTotal(st, r, TotalOf(st, r).ticks);
    SetRecStop(st, r, 0);
    running.push_back(r);
  }
  return running;
}

int RunExport(State& st, Platform& pf) {
  const bool purge = st.sw.purge;
  // A record is purged only once its line is in a file that was synced: a
  // pipe, a terminal or a device may lose what its reader never took.
  if (std::string p = purge ? PurgeOutputProblem() : std::string(); !p.empty()) return Fail(p);
  if (purge) {
    // Only --import makes a new data file; an export has nothing to purge in one.
    NewFileDefaults(st);
    struct stat sb;
    if (stat(DataFileName(st).c_str(), &sb) != 0)
      return Fail("cannot read " + DataFileName(st) + ": " + std::strerror(errno));
  }
  if (std::string p = purge ? LoadToChange(st, pf) : LoadToRead(st, pf); !p.empty()) return Fail(p);
  if (!purge) NoteResident(st, pf);
  NoteDamagedRing(st);
  RingTotals(st, pf);
  const SettingsBlock stored = st.sb;
  const int ringN = st.slotCount;
  const std::vector<std::string> ring(st.slot.begin(), st.slot.begin() + ringN + 1);
  if (std::string p = AddArchive(st, pf); !p.empty()) return Fail(p);

  CommandKeyRanges keys;
  if (std::string p = ReadCommandKeyRanges(st, keys); !p.empty()) return Fail(p);
  // Every record's date, or with --ranges=stored the export screen's range
  // (all records while it is unset); then the command line's dates.
  if (st.sw.ranges != "stored" || GetBytes(st.sb, pos::kExportBeginDate, 2) == std::string(2, '\x03'))
    AllRecordsExportRange(st, pf);
  int day = 0;
  if (ParseIsoDate(st.sw.from, day)) SetBytes(st.sb, pos::kExportBeginDate, PackInt255(day));
  if (ParseIsoDate(st.sw.to, day)) SetBytes(st.sb, pos::kExportEndDate, PackInt255(day));
  SetByte(st.sb, pos::kPurgeExported, entry::kNo);  // only --purge purges, after the output
  const RecordFormat* named = FindRecordFormat(st.sw.exportFormat);
  if (named && named->layout != 0) SetByte(st.sb, pos::kExportFileFormat, named->layout);
  const RecordFormat& format = named ? *named : StoredLayoutFormat(GetByte(st.sb, pos::kExportFileFormat));
  if (format.countsRunning) CountRunningToNow(st, pf);
  ReportOrder(st, pf);
  // The records outside the keys given stay out of this run's copy.
  for (int r = 1; r <= st.slotCount; ++r)
    if (!keys.Match(st, r)) st.slot[static_cast<size_t>(r)] = EmptyRecord();

  TextSink sink(format);
  ExportResult result;
  WriteExport(st, sink, result, &format);
  if (std::string p = ToStandardOutput(sink.out); !p.empty()) return Fail(p + "; nothing purged");
  if (!purge) return 0;

  // The records written are on their way: their ring slots are emptied.
  st.sb = stored;
  st.slotCount = ringN;
  st.slot.assign(ring.begin(), ring.end());
  st.slot.resize(kMaxSlots + 1, EmptyRecord());
  PurgeWritten(st, ringN, result);
  if (result.purged.empty()) return 0;
  if (std::string p = Store(st, pf); !p.empty()) return Fail(p);
  return 0;
}

// The totals of the ring's records of the days first..last (DayNumbers)
// by the screen's rules, with the ring in its own order: a summary counts
// no others, and a record's total hangs on the records after it, never on
// those before.
void PeriodTotals(State& st, Platform& pf, int first, int last) {
  SetRingOrder(st.sb);
  SortRing(st, pf);
  for (int r = 1; r <= st.slotCount; ++r) {
    if (!SlotInUse(st, r)) continue;
    const int date = SummaryDateOf(st, r);
    if (date < first || date > last) continue;
    const RecordTotal t = TotalOf(st, r);
    if (!t.damaged) SetRecTotal(st, r, t.ticks);
  }
}

int RunSummary(State& st, Platform& pf) {
  if (std::string p = LoadToRead(st, pf); !p.empty()) return Fail(p);
  NoteResident(st, pf);
  NoteDamagedRing(st);
  SummaryRequest req;
  const int today = TodayNumber(pf), now = std::max(NowTicks(pf), 1);
  if (!st.sw.summaryPeriod.empty()) ParseSummaryPeriod(st.sw.summaryPeriod, req.period);
  req.today = today;
  ParseIsoDate(st.sw.from, req.from);
  ParseIsoDate(st.sw.to, req.to);
  req.anchor = req.from ? req.from : req.to ? req.to : today;
  int first = 0, last = 0;
  SummaryDays(req, first, last);
  PeriodTotals(st, pf, first, last);
  req.running = CountRunningToNow(st, pf);
  // Only the archive's records of the period's days can count.
  if (std::string p = AddArchive(st, pf, first, last); !p.empty()) return Fail(p);
  CommandKeyRanges keys;
  if (std::string p = ReadCommandKeyRanges(st, keys); !p.empty()) return Fail(p);
  for (int r = 1; r <= st.slotCount; ++r)
    if (SlotInUse(st, r) && keys.Match(st, r)) req.slots.push_back(r);
  Summary s = BuildSummary(st, req);
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", now / 180 % 24, now % 180 / 3);
  s.now = clock;
  std::string out;
  if (st.sw.json) {
    out = SummaryJson(st, s);
  } else {
    for (const std::string& line : SummaryText(st, s, SummaryLookOf(st.sw, pf))) out += line + "\n";
  }
  if (std::string p = ToStandardOutput(out); !p.empty()) return Fail(p);
  return 0;
}

// An import file is read whole but never more than this: the ring takes at
// most 1,275 records, which the export writes in well under a megabyte.
constexpr size_t kMaxImportBytes = 16u << 20;

// The data file the lock made for a refused import goes again: a refusal
// leaves nothing behind.
void DropNewDataFile(State& st, Platform& pf, bool existed) {
  if (existed) return;
  FileClose(pf.files, kDataFileNo);
  struct stat sb;
  const std::string name = DataFileName(st);
  if (lstat(name.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && sb.st_size == 0) unlink(name.c_str());
}

int RunImport(State& st, Platform& pf) {
  std::string bytes;
  {
    int fd = open(st.sw.importFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Fail("cannot read " + st.sw.importFile + ": " + std::strerror(errno));
    char buf[65536];
    for (;;) {
      ssize_t r = read(fd, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        int e = errno;
        close(fd);
        return Fail("cannot read " + st.sw.importFile + ": " + std::strerror(e));
      }
      if (r == 0) break;
      bytes.append(buf, static_cast<size_t>(r));
      if (bytes.size() > kMaxImportBytes) {
        close(fd);
        return Fail(st.sw.importFile + " is larger than " + std::to_string(kMaxImportBytes >> 20) +
                    " MB, more than the data file can take; nothing imported");
      }
    }
    close(fd);
  }
  NewFileDefaults(st);
  struct stat sb;
  const bool existed = lstat(DataFileName(st).c_str(), &sb) == 0;
  if (std::string p = LoadToChange(st, pf); !p.empty()) return Fail(p);
  ImportBatch batch;
  std::string problem = ReadImport(st, bytes, batch);
  if (problem.empty()) problem = AddImported(st, pf, batch);
  if (!problem.empty()) {
    DropNewDataFile(st, pf, existed);
    return Fail(st.sw.importFile + ": " + problem + "; nothing imported");
  }
  if (batch.openSkipped > 0)
    std::fprintf(stderr, "kestrune: %d open interval%s skipped\n", batch.openSkipped,
                 batch.openSkipped == 1 ? "" : "s");
  if (batch.replaced > 0)
    std::fprintf(stderr, "kestrune: %d character%s the data file cannot hold (code page 437) read as \"?\"\n",
                 batch.replaced, batch.replaced == 1 ? "" : "s");
  if (batch.cut > 0)
    std::fprintf(stderr, "kestrune: %d value%s cut to the width of %s field\n", batch.cut,
                 batch.cut == 1 ? "" : "s", batch.cut == 1 ? "its" : "their");
  if (!batch.records.empty() || st.newFile) {
    MarkChanged(st);
    if (std::string p = Store(st, pf); !p.empty()) {
      DropNewDataFile(st, pf, existed);
      return Fail(p);
    }
  }
  std::fprintf(stderr, "kestrune: %zu record%s imported, %d already present\n", batch.records.size(),
               batch.records.size() == 1 ? "" : "s", batch.present);
  return 0;
}

}  // namespace

// The error numbers as words, for the one line on standard error.
namespace {
struct ErrorWords {
  int number;
  const char* words;
};
constexpr ErrorWords kErrorWords[] = {
    {kErrDeviceTimeout, "device timeout"},      {kErrBadFileNameOrNumber, "bad file name"},
    {kErrFileNotFound, "file not found"},      {kErrDeviceIo, "device I/O error"},
    {kErrDiskFull, "disk full"},               {kErrPastEnd, "input past end of file"},
    {kErrBadFileName, "bad file name"},        {kErrTooManyFiles, "too many files"},
    {kErrPermissionDenied, "permission denied"}, {kErrDiskNotReady, "disk not ready"},
    {kErrPathFileAccess, "path/file access error (not a regular file, or a link)"},
    {kErrPathNotFound, "path not found"},
};

}  // namespace

void NoteDamagedRecords(int n, const std::string& file) {
  if (n > 0)
    std::fprintf(stderr, "kestrune: %d damaged record%s of %s left out (a date, start or stop no data file holds)\n",
                 n, n == 1 ? "" : "s", file.c_str());
}

std::string ErrorText(int error) {
  for (const ErrorWords& e : kErrorWords)
    if (e.number == error) return std::string(e.words) + " (error " + std::to_string(error) + ")";
  return "error " + std::to_string(error);
}


int RunCommandTool(State& st, Platform& pf) {
  st.sw.quiet = true;  // nothing is drawn; every message goes to standard error
  static NoKeys noKeys;
  pf.keys = &noKeys;
  FindExecutable(st);
  FormBaseName(st, pf);
  if (static_cast<int>(st.baseName.size()) > kMaxBaseName)
    return Fail("the data file name " + st.baseName + " is longer than the system's path limit");
  if (st.sw.report) return RunReport(st, pf);
  if (st.sw.exportRecords) return RunExport(st, pf);
  if (st.sw.summary) return RunSummary(st, pf);
  return RunImport(st, pf);
}

}  // namespace ks
