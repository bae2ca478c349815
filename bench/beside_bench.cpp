// Whole processes taken turn about in one run (turn_about.h): the
// program's quiet run, its start-up to the drawn data screen, --export=json
// and --status, each beside Timewarrior doing the like and beside the
// floors of kestrune_floor (a process that only reads the data file, or
// reads it and replaces it atomically).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_process.h"
#include "bench/bench_world.h"
#include "bench/turn_about.h"
#include "platform/process.h"
#include "store/option_lists.h"
#include "store/settings_layout.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using ksbench::Contestant;
using ksbench::Env;
using ksbench::Exec;
using ksbench::OnPath;
using ksbench::ProgramPath;
using ksbench::RunQuiet;
using ksbench::Timed;
using ksbench::TurnAbout;

std::string BenchDir() { return ks::DirectoryOf(ks::ExecutablePath()); }

std::string FloorPath() { return BenchDir() + "kestrune_floor"; }

// One process in an 80 x 25 pseudo-terminal, timed until marker shows in its
// output (or, with no marker, until it ends); then, when it is still
// running, it is sent bye and waited for. Negative when the marker never came.
double RunInTerminal(const std::string& dir, const std::vector<std::string>& args, const Env& env,
                     const std::string& marker, const std::string& bye) {
  int master = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    Exec(args, env);
  }
  std::string seen;
  double seconds = -1;
  auto give_up = start + std::chrono::seconds(10);
  char buf[1 << 14];
  while (Clock::now() < give_up) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) {
      if (marker.empty()) seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
    seen.append(buf, static_cast<size_t>(n));
    if (!marker.empty() && seen.find(marker) != std::string::npos) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
  }
  if (!bye.empty() && seconds >= 0) {
    ssize_t w = write(master, bye.data(), bye.size());
    (void)w;
    // Drained until it ends, so its last output never blocks it.
    for (int i = 0; i < 100; ++i) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) > 0 && read(master, buf, sizeof buf) <= 0) break;
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = -1;
        break;
      }
    }
  }
  if (pid > 0) {
    if (waitpid(pid, nullptr, WNOHANG) != pid) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  close(master);
  return seconds;
}

// A directory of the benchmark's own: a copy of the program, a full data
// file "work" of the given slots (the welcome screen off, so that a run
// that draws goes straight to the data screen), a copy of it for the
// floors, and Timewarrior's database of 500 closed intervals.
struct Arena {
  fs::path dir;
  std::string program, runDir, data, floorData, floorArchive, timewDb, timewData, timewIntervals;
  bool ok = false;
  explicit Arena(int slots) {
    dir = fs::temp_directory_path() / ("ks_beside_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    program = (dir / "kestrune").string();
    fs::copy_file(ProgramPath(), program);
    // A runtime directory of its own: a copy the user keeps resident must
    // not answer these runs as "Already installed".
    runDir = (dir / "run").string();
    fs::create_directories(runDir);
    fs::permissions(runDir, fs::perms::owner_all, fs::perm_options::replace);
    data = (dir / "work.dat").string();
    if (!ksbench::WriteFullFile((dir / "work").string(), slots)) return;
    // "Welcome screen" off, written in place: header 8, position 9.
    int fd = open(data.c_str(), O_WRONLY);
    const char off = static_cast<char>(ks::entry::kWelcomeOff);
    off_t at = (ks::pos::kWelcomeScreen.h - 1) * 80 + (ks::pos::kWelcomeScreen.p - 1);
    bool patched = fd >= 0 && pwrite(fd, &off, 1, at) == 1;
    if (fd >= 0) close(fd);
    if (!patched) return;
    floorData = (dir / "floor.dat").string();
    floorArchive = (dir / "floor.arc").string();
    fs::copy_file(data, floorData);
    timewDb = (dir / "timewdb").string();
    fs::create_directories(fs::path(timewDb) / "data");
    { std::ofstream(fs::path(timewDb) / "timewarrior.cfg") << "verbose = off\n"; }
    timewData = (fs::path(timewDb) / "data" / "2026-12.data").string();
    for (int i = 0; i < ksbench::kBaseSlots; ++i) {
      char line[96];
      int day = 1 + i / 20, hour = 6 + (i % 20) / 2, minute = (i % 2) * 30;
      std::snprintf(line, sizeof line, "inc 202612%02dT%02d%02d00Z - 202612%02dT%02d%02d00Z # Project%d Task%d\n",
                    day, hour, minute, day, hour, minute + 25, i % 17, i % 5);
      timewIntervals += line;
    }
    ResetTimew();
    ok = true;
  }
  // Timewarrior's database as it was at the start: "timew start" adds an
  // interval at each run, which would make each next run a little slower.
  void ResetTimew() const {
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(fs::path(timewDb) / "data", ec)) fs::remove(f.path(), ec);
    std::ofstream(timewData) << timewIntervals;
  }
  Env TimewEnv() const { return {{"TIMEWARRIORDB", timewDb}}; }
  Env ProgramEnv() const { return {{"XDG_RUNTIME_DIR", runDir}}; }
  ~Arena() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// A contestant that succeeds with exit status 0, or the one given.
Contestant Quiet(const std::string& name, const Arena& a, const std::vector<std::string>& args,
                 const Env& env = {}, int success = 0) {
  return {name, [&a, args, env, success] {
            return Timed([&] { return RunQuiet(a.dir.string(), args, env) == success; });
          }, {}};
}

Contestant TimewStart(const Arena& a) {
  return {"timew_start", [&a] {
            a.ResetTimew();
            return Timed([&] { return RunQuiet(a.dir.string(), {"timew", "start", "Project1", "Task1"}, a.TimewEnv()) == 0; });
          }, {}};
}

std::vector<Contestant> Floors(const Arena& a) {
  return {Quiet("floor_read", a, {FloorPath(), "read", a.floorData}),
          Quiet("floor_rewrite", a, {FloorPath(), "rewrite", a.floorData}),
          Quiet("floor_rewrite_archive", a, {FloorPath(), "rewrite", a.floorData, a.floorArchive})};
}

// "work /X /O" on a full ring: start-up, a new record in the oldest slot (so
// the archive is written), the store and the end.
void BM_BesideQuietOpen(benchmark::State& state) {
  Arena a(static_cast<int>(state.range(0)));
  if (!a.ok) return state.SkipWithError("the data file could not be written");
  std::vector<Contestant> all{Quiet("kestrune", a, {a.program, "work", "/X", "/O"}, a.ProgramEnv())};
  for (Contestant& f : Floors(a)) all.push_back(std::move(f));
  std::vector<std::string> ratios{"floor_read", "floor_rewrite", "floor_rewrite_archive"};
  // KS_BEFORE names an earlier build of the program, run on the same file
  // turn about with this one: a change's effect taken in one run.
  const char* before = std::getenv("KS_BEFORE");
  static std::string beforeCopy;
  if (before && *before) {
    beforeCopy = (a.dir / "kestrune_before").string();
    fs::copy_file(before, beforeCopy, fs::copy_options::overwrite_existing);
    all.push_back(Quiet("kestrune_before", a, {beforeCopy, "work", "/X", "/O"}, a.ProgramEnv()));
    ratios.push_back("kestrune_before");
  }
  if (OnPath("timew")) {
    all.push_back(TimewStart(a));
    ratios.push_back("timew_start");
  }
  TurnAbout(state, all, ratios);
}
BENCHMARK(BM_BesideQuietOpen)->Arg(ksbench::kBaseSlots)->Arg(ksbench::kFullSlots)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The script commands that only read: the program's JSON export and its
// status line on 500 records, beside the floor that only reads the file.
// success: the command's exit status on that file (--status ends with 1
// when no record runs, as none does in it).
void BesideReader(benchmark::State& state, const std::vector<std::string>& option, int success = 0) {
  Arena a(ksbench::kBaseSlots);
  if (!a.ok) return state.SkipWithError("the data file could not be written");
  std::vector<std::string> args{a.program, "work"};
  args.insert(args.end(), option.begin(), option.end());
  if (RunQuiet(a.dir.string(), args, a.ProgramEnv()) != success)
    return state.SkipWithError(("the program does not take " + option.front()).c_str());
  std::vector<Contestant> all{Quiet("kestrune", a, args, a.ProgramEnv(), success),
                              Quiet("floor_read", a, {FloorPath(), "read", a.data})};
  TurnAbout(state, all, {"floor_read"}, {"floor_read"});
}

void BM_BesideExportJson(benchmark::State& state) { BesideReader(state, {"--export=json"}); }
BENCHMARK(BM_BesideExportJson)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BesideStatus(benchmark::State& state) { BesideReader(state, {"--status"}, 1); }
BENCHMARK(BM_BesideStatus)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// --status as a prompt calls it, on a full ring of 1,275 records whose newest
// runs today, beside the floor of starting any process (/bin/true) and a
// bare "timew" (it shows the active interval) on 1,275 intervals, the last
// one open: the goals are at most 1.5 times the one and 0.6 times the other.
void BM_BesideStatusTrueAndTimew(benchmark::State& state) {
  Arena a(ksbench::kBaseSlots);
  if (!a.ok || !ksbench::WriteFullFileRunningToday((a.dir / "work").string()))
    return state.SkipWithError("the data file could not be written");
  std::vector<Contestant> all{Quiet("kestrune", a, {a.program, "work", "--status"}, a.ProgramEnv()),
                              Quiet("true", a, {"/bin/true"})};
  std::vector<std::string> ratios{"true"};
  if (OnPath("timew")) {
    std::string month;
    const std::string text = ksbench::TimewMonthOpen(ksbench::kFullSlots, &month);
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(fs::path(a.timewDb) / "data", ec)) fs::remove(f.path(), ec);
    std::ofstream(fs::path(a.timewDb) / "data" / month) << text;
    all.push_back(Quiet("timew", a, {"timew"}, a.TimewEnv()));
    ratios.push_back("timew");
  }
  TurnAbout(state, all, ratios);
}
BENCHMARK(BM_BesideStatusTrueAndTimew)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the exec to the data screen drawn in a pseudo-terminal (its first
// help message is the last thing start-up shows; Esc ends the run untimed),
// beside "timew summary :all" on 500 intervals to its end in the same kind
// of terminal.
void BM_BesideStartUpToDataScreen(benchmark::State& state) {
  Arena a(ksbench::kBaseSlots);
  if (!a.ok) return state.SkipWithError("the data file could not be written");
  Env term{{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
  const Env own = a.ProgramEnv();
  term.insert(own.begin(), own.end());
  std::vector<Contestant> all{
      {"kestrune", [&a, term] {
         return RunInTerminal(a.dir.string(), {a.program, "work"}, term, "Help messages will appear in this space.", "\x1b");
       }, {}}};
  if (OnPath("timew")) {
    Env env = a.TimewEnv();
    env.insert(term.begin(), term.end());
    all.push_back({"timew_summary", [&a, env] {
                     return RunInTerminal(a.dir.string(), {"timew", "summary", ":all"}, env, "", "");
                   }, {}});
  }
  TurnAbout(state, all, {"timew_summary"});
}
BENCHMARK(BM_BesideStartUpToDataScreen)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
