// Benchmarks of the export: 500 shuffled records sorted by the report's
// keys and written as lines, into memory (the writer's own cost), as JSON
// and as a whole run into a file that is synced to the disk.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_world.h"
#include "export/export.h"
#include "export/formats.h"
#include "store/store.h"

namespace {

// 500 records over a few weeks with keys, remarks and an expense, shuffled,
// all inside the export date range.
struct ExportWorld : ksbench::BenchWorld {
  std::vector<std::string> shuffled;
  ExportWorld(uint8_t layout) {
    st.sw.quiet = true;
    for (int i = 1; i <= st.slotCount; ++i) {
      ks::SetField(st, i, ks::kFKey1, "P" + std::to_string(i % 37));
      ks::SetField(st, i, ks::kFKey2, "T" + std::to_string(i % 11));
      ks::SetField(st, i, ks::kFUser, "remarks, \"quoted\" " + std::to_string(i));
      ks::SetRecExpense(st, i, static_cast<float>(i % 50) * 1.25f);
      ks::SetRecDate(st, i, ksbench::DateAfter(2021, 9, 1, i / 20));
      ks::SetRecStart(st, i, 1600 + (i % 20) * 60);
      ks::SetRecStop(st, i, 1650 + (i % 20) * 60);
      ks::SetRecTotal(st, i, 50);
    }
    shuffled.assign(st.slot.begin() + 1, st.slot.begin() + 1 + st.slotCount);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1));
    ks::SetByte(st.sb, ks::pos::kReportTotal, 1);
    ks::SetByte(st.sb, ks::pos::kReportSubtotal, 2);
    ks::SetByte(st.sb, ks::pos::kExportFileFormat, layout);
    ks::SetByte(st.sb, ks::pos::kExportDateFormat, '1');
    ks::SetPair(st.sb, ks::pos::kExportBeginDate, 1);
    ks::SetPair(st.sb, ks::pos::kExportEndDate, 30000);
  }
  void Shuffle() { std::copy(shuffled.begin(), shuffled.end(), st.slot.begin() + 1); }
};

// The export's lines gathered into a string, each ended as given.
struct StringSink : ks::ExportSink {
  std::string& out;
  const char* end;
  StringSink(std::string& o, const char* lineEnd) : out(o), end(lineEnd) {}
  void Put(const std::string& line, int&) override {
    out += line;
    out += end;
  }
};

// Sort and lines into a string: the CPU the export itself costs.
void BM_ExportLines500(benchmark::State& state) {
  ExportWorld w(static_cast<uint8_t>(state.range(0)));
  std::string out;
  StringSink sink(out, "\r\n");
  for (auto _ : state) {
    w.Shuffle();
    out.clear();
    ks::SetByte(w.st.sb, ks::pos::kSortField1, 1);
    ks::SetByte(w.st.sb, ks::pos::kSortField2, 2);
    ks::SortRing(w.st, w.pf);
    ks::ExportResult result;
    benchmark::DoNotOptimize(ks::WriteExport(w.st, sink, result));
  }
  state.SetItemsProcessed(state.iterations() * w.st.slotCount);
}
BENCHMARK(BM_ExportLines500)->Arg('c')->Arg('t')->Arg('f')->Unit(benchmark::kMicrosecond);

// The JSON lines of 500 records in the ring's order into a string: what
// --export=json spends on its own text.
void BM_ExportJson500(benchmark::State& state) {
  ExportWorld w('c');
  const ks::RecordFormat* json = ks::FindRecordFormat("json");
  if (!json) return state.SkipWithError("no json format");
  std::string out;
  StringSink sink(out, "\n");
  for (auto _ : state) {
    out.clear();
    ks::ExportResult result;
    benchmark::DoNotOptimize(ks::WriteExport(w.st, sink, result, json));
  }
  state.SetItemsProcessed(state.iterations() * w.st.slotCount);
  state.SetBytesProcessed(state.iterations() * static_cast<long>(out.size()));
}
BENCHMARK(BM_ExportJson500)->Unit(benchmark::kMicrosecond);

// The whole run of F2: sort, open for appending, 500 lines, sync, close.
void BM_ExportRunToFile500(benchmark::State& state) {
  ExportWorld w('c');
  std::string name = (w.dir / "bench.exp").string();
  std::string padded = name;
  padded.resize(59, ' ');
  ks::SetBytes(w.st.sb, ks::pos::kExportFileName, padded);
  for (auto _ : state) {
    state.PauseTiming();
    w.Shuffle();
    unlink(name.c_str());
    state.ResumeTiming();
    benchmark::DoNotOptimize(ks::ExportRun(w.st, w.pf));
  }
}
BENCHMARK(BM_ExportRunToFile500)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
