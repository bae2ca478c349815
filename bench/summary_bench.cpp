// --summary as a script or a prompt runs it, whole process, turn about in
// one run beside `timew summary :week` on the same intervals and beside
// the floors of starting any process (/bin/true, and a static process that
// only ends): a full ring of 1,275 records (thirteen a day, the last of
// them this week), and the same with 50,000 records in the archive and
// --archive. Both read TZ=UTC0, so that the local times Kestrune keeps are
// Timewarrior's UTC ones. The goals: at most 0.2 times timew's median with
// the ring alone, 0.1 times with the archive.
#include <benchmark/benchmark.h>
#include <malloc.h>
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
#include "bench/turn_about.h"
#include "platform/calendar.h"
#include "store/store.h"

namespace {

using ksbench::OnPath;

constexpr int kPerDay = 13;
constexpr int kArchived = 50000;

// Record k, counted back from today's last one: its day (days since 1970)
// and its start in minutes. Counted back, so that the ring's slots hold
// them in the order the program keeps and stores them (by date, then
// start), as in any data file it wrote.
struct Interval {
  long day;
  int startMin;
};
Interval IntervalOf(long today, int k) {
  return {today - k / kPerDay, 8 * 60 + (kPerDay - 1 - k % kPerDay) * 45};
}

// The data file "work" (a ring of 1,275, with the archive's records before
// them when archived > 0) and the same intervals in a Timewarrior database.
struct SummaryDir {
  std::filesystem::path dir;
  bool ok = false;
  explicit SummaryDir(int archived) {
    setenv("TZ", "UTC0", 1);
    tzset();
    dir = std::filesystem::temp_directory_path() /
          ("ks_summary_bench_" + std::to_string(getpid()) + "_" + std::to_string(archived));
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
    // The memory the records took goes back to the system: a fork copies
    // the tables of every page the benchmark holds, and each contestant's
    // start would cost more with a larger archive for that alone.
    archive = {};
    months = {};
    malloc_trim(0);
  }
  ~SummaryDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// The program's runs on d (--summary, with --archive when the archive is
// filled, and --json as well on the ring alone) and its --version, timew's
// summary of the week on the same intervals, the floors, and KS_BEFORE, an
// earlier build of the program, on the same file: a change's effect taken
// in one run.
void BM_SummaryWeek(benchmark::State& state) {
  const int archived = static_cast<int>(state.range(0));
  SummaryDir d(archived);
  if (!d.ok) return state.SkipWithError("the data file could not be written");
  const std::string dir = d.dir.string();
  const ksbench::Env zone{{"TZ", "UTC0"}};
  std::vector<std::string> args{"work", "--summary"};
  if (archived > 0) args.push_back("--archive");
  auto program = [&](const std::string& path, std::vector<std::string> options) {
    options.insert(options.begin(), path);
    return options;
  };
  std::vector<ksbench::Contestant> all{ksbench::Quiet("kestrune", dir, program(ksbench::ProgramPath(), args), zone)};
  std::vector<std::string> ratios, differences;
  if (archived == 0) {
    std::vector<std::string> json = args;
    json.push_back("--json");
    all.push_back(ksbench::Quiet("kestrune_json", dir, program(ksbench::ProgramPath(), json), zone));
  }
  // The program's own start and end around no work (--version): what is
  // left of its run once the summary's work is taken away.
  all.push_back(ksbench::Quiet("kestrune_version", dir, {ksbench::ProgramPath(), "--version"}, zone));
  differences.push_back("kestrune_version");
  const bool timew = OnPath("timew");
  if (timew) {
    all.push_back(ksbench::Quiet("timew", dir, {"timew", "summary", ":week"},
                                 {{"TZ", "UTC0"}, {"TIMEWARRIORDB", (d.dir / "timewdb").string()}}));
    ratios.push_back("timew");
  }
  for (ksbench::Contestant& f : ksbench::SpawnFloors(dir)) {
    ratios.push_back(f.name);
    differences.push_back(f.name);
    all.push_back(std::move(f));
  }
  const char* before = std::getenv("KS_BEFORE");
  if (before && *before) {
    const std::string copy = (d.dir / "kestrune_before").string();
    std::filesystem::copy_file(before, copy, std::filesystem::copy_options::overwrite_existing);
    all.push_back(ksbench::Quiet("kestrune_before", dir, program(copy, args), zone));
    ratios.push_back("kestrune_before");
  }
  ksbench::TurnAbout(state, all, ratios, differences);
  // The work above the floor, the program's against the peer's: what is
  // left of each once the cost of starting any process is taken away.
  std::map<std::string, double> median;
  for (const ksbench::Contestant& c : all) median[c.name] = ksbench::Median(c.ms);
  if (timew && median.count("empty_static") && median["timew"] > median["empty_static"])
    state.counters["kestrune_own_per_timew_own"] =
        (median["kestrune"] - median["empty_static"]) / (median["timew"] - median["empty_static"]);
}
BENCHMARK(BM_SummaryWeek)->Arg(0)->Arg(kArchived)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
