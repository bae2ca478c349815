// What the program costs while it is left alone: the real program on its
// data screen in a pseudo-terminal, its wake-ups per minute counted by the
// kernel (voluntary context switches: each one is a sleep that ended).
// The window lasts KS_IDLE_SECONDS seconds (30 unless set).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_process.h"
#include "platform/process.h"

namespace {

using ksbench::ProgramPath;

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The process's context switches so far (voluntary + involuntary), -1 when
// they cannot be read.
long long Switches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  long long total = -1;
  while (std::getline(in, line)) {
    if (line.find("ctxt_switches:") == std::string::npos) continue;
    total = (total < 0 ? 0 : total) + std::atoll(line.substr(line.find(':') + 1).c_str());
  }
  return total;
}

// Reads the program's output for ms milliseconds, or until text appears;
// true when it appeared.
bool ReadFor(int master, std::string& seen, int ms, const std::string& text = "") {
  long long until = NowMs() + ms;
  while (true) {
    if (!text.empty() && seen.find(text) != std::string::npos) return true;
    long long left = until - NowMs();
    if (left <= 0) return false;
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
  }
}

void BM_IdleDataScreenWakeupsPerMinute(benchmark::State& state) {
  const char* env = std::getenv("KS_IDLE_SECONDS");
  int seconds = env && std::atoi(env) > 0 ? std::atoi(env) : 30;
  std::string program = ProgramPath();
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("ks_idle_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Its own copy, so the first-run files land beside it, not in the build.
  std::filesystem::copy_file(program, dir / "kestrune", std::filesystem::copy_options::overwrite_existing);
  program = (dir / "kestrune").string();
  for (auto _ : state) {
    int master = -1;
    struct winsize ws = {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
      state.SkipWithError("no pseudo-terminal");
      break;
    }
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(120);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      execl(program.c_str(), program.c_str(), "work", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string seen;
    if (ReadFor(master, seen, 10000, "Welcome to Kestrune!")) {
      ssize_t w = write(master, "n", 1);
      (void)w;
    }
    // Settled on the data screen: everything drawn, the first look done.
    ReadFor(master, seen, 1500);
    long long before = Switches(pid);
    ReadFor(master, seen, seconds * 1000);
    long long after = Switches(pid);
    ssize_t w = write(master, "\x1b", 1);
    (void)w;
    ReadFor(master, seen, 2000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    if (before < 0 || after < 0) {
      state.SkipWithError("the program's context switches could not be read");
      break;
    }
    state.counters["wakeups_per_min"] = static_cast<double>(after - before) * 60.0 / seconds;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IdleDataScreenWakeupsPerMinute)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
