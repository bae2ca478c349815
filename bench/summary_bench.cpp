// --summary as a script or a prompt runs it, whole process, beside
// `timew summary :week` on the same intervals in the same run: a full ring
// of 1,275 records (thirteen a day, the last of them this week), and the
// same with 50,000 records in the archive and --archive. Both read TZ=UTC0,
// so that the local times Kestrune keeps are Timewarrior's UTC ones.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_process.h"
#include "bench/bench_world.h"
#include "platform/calendar.h"
#include "platform/process.h"
#include "store/store.h"

namespace {

using ksbench::OnPath;

constexpr int kPerDay = 13;
constexpr int kArchived = 50000;

std::string KestrunePath() {
  const char* env = std::getenv("KS_BINARY");
  if (env && *env) return env;
  return ks::DirectoryOf(ks::ExecutablePath()) + "../kestrune";
}

// Record k, counted back from today's last one: its day (days since 1970)
// and its start in minutes.
struct Interval {
  long day;
  int startMin;
};
Interval IntervalOf(long today, int k) { return {today - k / kPerDay, 8 * 60 + (k % kPerDay) * 45}; }

// The data file "work" (a ring of 1,275, with the archive's records before
// them when archived > 0) and the same intervals in a Timewarrior database.
struct SummaryDir {
  std::filesystem::path dir;
  bool ok = false;
  explicit SummaryDir(int archived) {
    setenv("TZ", "UTC0", 1);
    tzset();
    dir = std::filesystem::temp_directory_path() / ("ks_summary_bench_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "timewdb" / "data");
    { std::ofstream(dir / "timewdb" / "timewarrior.cfg") << "verbose = off\n"; }
    const long today = static_cast<long>(std::time(nullptr) / 86400);
    const int ring = ksbench::kFullSlots;
    ksbench::BenchWorld w(ring);
    w.st.sw.quiet = true;
    w.st.baseName = (dir / "work").string();
    ks::NewFileDefaults(w.st);
    ks::SetByte(w.st.sb, ks::pos::kRecordCount5, static_cast<uint8_t>(ring / 5));
    ks::BuildFieldTable(w.st);
    std::map<std::string, std::string> months;  // Timewarrior's files, one a month
    std::vector<std::string> archive;
    for (int k = ring + archived - 1; k >= 0; --k) {
      const Interval iv = IntervalOf(today, k);
      const ks::CivilDate c = ks::CivilFromDays(iv.day);
      const int slot = k < ring ? ring - k : 1;
      if (k >= ring) w.st.slot[1] = ks::EmptyRecord();
      ks::SetField(w.st, slot, ks::kFKey1, "Project" + std::to_string(k % 17));
      ks::SetField(w.st, slot, ks::kFKey2, "Task" + std::to_string(k % 5));
      ks::SetRecDate(w.st, slot, ks::DayNumber(c.year, c.month, c.day));
      ks::SetRecStart(w.st, slot, iv.startMin * 3);
      ks::SetRecStop(w.st, slot, (iv.startMin + 40) * 3);
      ks::SetRecTotal(w.st, slot, 120);
      if (k >= ring) archive.push_back(w.st.slot[1]);
      char line[128];
      std::snprintf(line, sizeof line, "inc %04d%02d%02dT%02d%02d00Z - %04d%02d%02dT%02d%02d00Z # Project%d Task%d\n",
                    c.year, c.month, c.day, iv.startMin / 60, iv.startMin % 60, c.year, c.month, c.day,
                    (iv.startMin + 40) / 60, (iv.startMin + 40) % 60, k % 17, k % 5);
      char month[16];
      std::snprintf(month, sizeof month, "%04d-%02d", c.year, c.month);
      months[month] += line;
    }
    ks::MarkChanged(w.st);
    ok = ks::WriteDataFile(w.st, w.pf, false) == 0 &&
         (archive.empty() || ks::AppendToArchive(*w.pf.files.fs, w.st.baseName + ".arc", archive) == 0);
    for (const auto& [month, text] : months) std::ofstream(dir / "timewdb" / "data" / (month + ".data")) << text;
  }
  ~SummaryDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void EachRun(benchmark::State& state, const SummaryDir& d, const std::string& program,
             const std::vector<std::string>& args) {
  if (!d.ok) return state.SkipWithError("the data file could not be written");
  for (auto _ : state) {
    if (ksbench::RunProgramIn(program, d.dir.string(), args) != 0) {
      state.SkipWithError("the run did not end with status 0");
      break;
    }
  }
}

void BM_SummaryWeek(benchmark::State& state) {
  const int archived = static_cast<int>(state.range(0));
  SummaryDir d(archived);
  std::vector<std::string> args{"work", "--summary"};
  if (archived > 0) args.push_back("--archive");
  EachRun(state, d, KestrunePath(), args);
}
BENCHMARK(BM_SummaryWeek)->Arg(0)->Arg(kArchived)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SummaryWeekJson(benchmark::State& state) {
  SummaryDir d(0);
  EachRun(state, d, KestrunePath(), {"work", "--summary", "--json"});
}
BENCHMARK(BM_SummaryWeekJson)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same intervals (1,275, or with the archived ones as well).
void BM_TimewSummaryWeek(benchmark::State& state) {
  if (!OnPath("timew")) return state.SkipWithError("timew is not installed: no comparison");
  SummaryDir d(static_cast<int>(state.range(0)));
  setenv("TIMEWARRIORDB", (d.dir / "timewdb").c_str(), 1);
  EachRun(state, d, "timew", {"summary", ":week"});
  unsetenv("TIMEWARRIORDB");
}
BENCHMARK(BM_TimewSummaryWeek)->Arg(0)->Arg(kArchived)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
