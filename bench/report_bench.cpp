// Benchmarks of the report: 500 and 1,275 records sorted by the report's
// fields and written to the report file, and the writer alone into memory.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "ui/editors.h"
#include "ui/ui.h"
#include "report/report.h"
#include "store/store.h"

namespace {

// A full ring in ring order: five projects, four tasks, two a day, with an
// expense now and then; billing at a constant rate.
struct ReportWorld : ksbench::BenchWorld {
  std::vector<std::string> ringOrder;
  explicit ReportWorld(int slots) : BenchWorld(slots) {
    keys.idleBudget = LONG_MAX;  // the writer polls for a key after every slot
    static const char* kProjects[] = {"Acme", "Harbor", "Willow", "Internal", "Orchid"};
    static const char* kTasks[] = {"Design", "Meeting", "Travel", "Admin"};
    for (int i = 1; i <= st.slotCount; ++i) {
      auto text = [&](int f, std::string v) {
        v.resize(static_cast<size_t>(ks::FieldAttr(st, f, ks::kFtRecLen)), ' ');
        ks::SetField(st, i, f, v);
      };
      text(ks::kFKey1, kProjects[(i * 7) % 5]);
      text(ks::kFKey2, kTasks[(i * 3) % 4]);
      text(ks::kFKey3, std::to_string(i % 3));
      text(ks::kFUser, "remarks for record " + std::to_string(i));
      ks::SetRecDate(st, i, ksbench::DateAfter(2024, 4, 8, i / 2));
      ks::SetRecStart(st, i, 1500 + (i % 2) * 900);
      ks::SetRecStop(st, i, 1500 + (i % 2) * 900 + 300);
      ks::SetRecTotal(st, i, 300);
      if (i % 9 == 0) ks::SetRecExpense(st, i, 12.5f);
    }
    ks::SetByte(st.sb, ks::pos::kReportTotal, 1);
    ks::SetByte(st.sb, ks::pos::kReportSubtotal, 2);
    ks::SetByte(st.sb, ks::pos::kBillingRate, 'c');
    ks::SetSingle(st.sb, ks::pos::kBillingConstant, 80.0f);
    ks::SetByte(st.sb, ks::pos::kPrinter, ks::kPrinterReportFile);
    ks::AllInclusiveRanges(st, pf, ks::kAllReportRanges);
    ringOrder.assign(st.slot.begin(), st.slot.begin() + st.slotCount + 1);
  }
  void RestoreRingOrder() { std::copy(ringOrder.begin(), ringOrder.end(), st.slot.begin()); }
};

// One F9 run without the screen: sort by Project and Task, open the
// report file, write the report, close it.
void BM_ReportToFile(benchmark::State& state) {
  ReportWorld w(static_cast<int>(state.range(0)));
  w.st.sw.quiet = true;
  for (auto _ : state) {
    state.PauseTiming();
    w.RestoreRingOrder();
    state.ResumeTiming();
    int err = ks::PrintReport(w.st, w.pf);
    benchmark::DoNotOptimize(err);
  }
}
BENCHMARK(BM_ReportToFile)->Arg(ksbench::kBaseSlots)->Arg(ksbench::kFullSlots)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// F9 again: the ring is already in the report's order, so the run is the
// report itself, from the key to the complete file (the target: 3 ms).
void BM_Report500ToFileAgain(benchmark::State& state) {
  ReportWorld w(ksbench::kBaseSlots);
  w.st.sw.quiet = true;
  ks::PrintReport(w.st, w.pf);
  for (auto _ : state) benchmark::DoNotOptimize(ks::PrintReport(w.st, w.pf));
}
BENCHMARK(BM_Report500ToFileAgain)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// The yardstick of the same machine and run: timew's whole "summary :all"
// process on 500 intervals (skipped when timew is not installed).
void BM_TimewSummary500(benchmark::State& state) {
  if (std::system("command -v timew >/dev/null 2>&1") != 0) {
    state.SkipWithError("timew is not installed");
    return;
  }
  ksbench::BenchWorld w(ksbench::kBaseSlots);
  const std::string db = (w.dir / "timew").string();
  const std::string env = "TIMEWARRIORDB=" + db + " ";
  // 500 closed intervals of 25 minutes, in Timewarrior's own data file form.
  std::filesystem::create_directories(db + "/data");
  {
    std::ofstream(db + "/timewarrior.cfg") << "verbose = off\n";
    std::ofstream data(db + "/data/2026-12.data");
    for (int i = 0; i < 500; ++i) {
      char line[96];
      int day = 1 + i / 20, hour = 6 + (i % 20) / 2, minute = (i % 2) * 30;
      std::snprintf(line, sizeof line, "inc 202612%02dT%02d%02d00Z - 202612%02dT%02d%02d00Z # tag%d\n", day, hour,
                    minute, day, hour, minute + 25, i % 5);
      data << line;
    }
  }
  if (std::system((env + "timew summary :all >/dev/null 2>&1").c_str()) != 0) {
    state.SkipWithError("timew could not take the intervals");
    return;
  }
  const std::string run = env + "timew summary :all >/dev/null 2>&1";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(run.c_str()));
}
BENCHMARK(BM_TimewSummary500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The writer alone over the sorted ring, into memory.
void BM_ReportWriter(benchmark::State& state) {
  ReportWorld w(static_cast<int>(state.range(0)));
  w.st.sw.quiet = true;
  ks::SetByte(w.st.sb, ks::pos::kSortField1, 1);
  ks::SetByte(w.st.sb, ks::pos::kSortField2, 2);
  ks::SortRing(w.st, w.pf);
  const std::string columns = ks::ColumnString(w.st);
  for (auto _ : state) {
    ks::MemorySink sink;
    int err = ks::GenerateReport(w.st, w.pf, columns, sink);
    benchmark::DoNotOptimize(err);
    benchmark::DoNotOptimize(sink.lines.data());
  }
}
BENCHMARK(BM_ReportWriter)->Arg(ksbench::kBaseSlots)->Arg(ksbench::kFullSlots)->Unit(benchmark::kMicrosecond);

}  // namespace
