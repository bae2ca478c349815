// Whole-process runs of the real program: a quiet run (start-up, a new
// record, the store and the end: "work /X /O") on a full data file of 500
// and of 1,275 slots, the script options --report and --export=csv, and
// --status on 1,275 records beside the spawn of /bin/true and a bare timew.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>
#include <filesystem>
#include <string>

#include "bench/bench_process.h"
#include "bench/bench_world.h"
#include "platform/process.h"
#include "store/store.h"

namespace {

using ksbench::OnPath;
using ksbench::ProgramPath;
using ksbench::RunProgramIn;

// A directory of the benchmark's own with a copy of the program and a full
// data file "work" of the given slots; removed at the end.
struct ProgramDir {
  std::filesystem::path dir;
  std::string program;
  bool ok = false;
  explicit ProgramDir(int slots) {
    dir = std::filesystem::temp_directory_path() / ("ks_app_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    program = (dir / "kestrune").string();
    std::filesystem::copy_file(ProgramPath(), program, std::filesystem::copy_options::overwrite_existing);
    ok = ksbench::WriteFullFile((dir / "work").string(), slots);
  }
  ~ProgramDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Runs program (the copy of Kestrune unless another is named) in p's
// directory once per iteration; it must end with status want.
void RunEach(benchmark::State& state, const ProgramDir& p, const std::vector<std::string>& args,
             const std::string& program = "", int want = 0) {
  if (!p.ok) return state.SkipWithError("the data file could not be written");
  for (auto _ : state) {
    if (RunProgramIn(program.empty() ? p.program : program, p.dir.string(), args) != want) {
      state.SkipWithError("the program did not end with the status expected");
      break;
    }
  }
}

void BM_QuietOpen(benchmark::State& state) {
  ProgramDir p(static_cast<int>(state.range(0)));
  RunEach(state, p, {"work", "/X", "/O"});
}
BENCHMARK(BM_QuietOpen)->Arg(ksbench::kBaseSlots)->Arg(ksbench::kFullSlots)->Unit(benchmark::kMillisecond)->UseRealTime();

// The script options as a script runs them, on 500 records: the report and
// the comma export to /dev/null, beside Timewarrior's summary of 500
// intervals (when timew is installed) in the same run.
void BM_ReportCommand(benchmark::State& state) {
  ProgramDir p(ksbench::kBaseSlots);
  RunEach(state, p, {"work", "--report"});
}
BENCHMARK(BM_ReportCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportCsvCommand(benchmark::State& state) {
  ProgramDir p(ksbench::kBaseSlots);
  RunEach(state, p, {"work", "--export=csv"});
}
BENCHMARK(BM_ExportCsvCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TimewSummaryAll(benchmark::State& state) {
  if (!OnPath("timew")) return state.SkipWithError("timew is not installed: no comparison");
  ProgramDir p(ksbench::kBaseSlots);
  std::filesystem::path db = p.dir / "timewdb";
  std::filesystem::create_directories(db / "data");
  { std::ofstream(db / "timewarrior.cfg") << "verbose = off\n"; }
  std::ofstream data(db / "data" / "2026-12.data");
  for (int i = 0; i < ksbench::kBaseSlots; ++i) {
    char line[96];
    int day = 1 + i / 20, hour = 6 + (i % 20) / 2, minute = (i % 2) * 30;
    std::snprintf(line, sizeof line, "inc 202612%02dT%02d%02d00Z - 202612%02dT%02d%02d00Z # Project%d Task%d\n",
                  day, hour, minute, day, hour, minute + 25, i % 17, i % 5);
    data << line;
  }
  data.close();
  setenv("TIMEWARRIORDB", db.c_str(), 1);
  RunEach(state, p, {"summary", ":all"}, "timew");
  unsetenv("TIMEWARRIORDB");
}
BENCHMARK(BM_TimewSummaryAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// --status as a prompt runs it, on a full ring of 1,275 records whose newest
// runs since this morning, beside the floor of starting any process
// (/bin/true) and beside a bare timew (it shows the active interval) on
// 1,275 intervals, spawned the same way in the same run.
struct StatusDir : ProgramDir {
  StatusDir() : ProgramDir(ksbench::kFullSlots) {
    if (ok) ok = ksbench::WriteFullFileRunningToday((dir / "work").string());
  }
};

void BM_StatusCommand(benchmark::State& state) {
  StatusDir p;
  RunEach(state, p, {"work", "--status"});
}
BENCHMARK(BM_StatusCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrueSpawn(benchmark::State& state) {
  StatusDir p;
  RunEach(state, p, {}, "/bin/true");
}
BENCHMARK(BM_TrueSpawn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TimewBareActive(benchmark::State& state) {
  if (!OnPath("timew")) return state.SkipWithError("timew is not installed: no comparison");
  ProgramDir p(ksbench::kBaseSlots);
  std::filesystem::path db = p.dir / "timewdb";
  std::filesystem::create_directories(db / "data");
  { std::ofstream(db / "timewarrior.cfg") << "verbose = off\n"; }
  std::string month;
  const std::string text = ksbench::TimewMonthOpen(ksbench::kFullSlots, &month);
  std::ofstream(db / "data" / month) << text;
  setenv("TIMEWARRIORDB", db.c_str(), 1);
  RunEach(state, p, {}, "timew");
  unsetenv("TIMEWARRIORDB");
}
BENCHMARK(BM_TimewBareActive)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
