// The resident program measured as a user meets it: the shell's output
// passing through while popped down (against script, also side by side at
// the same moment, and a tmux pane), the keystroke round trip, the kernel's
// memory and idle wake-ups, and the time from the hot key to the drawn data
// screen on a 500-slot file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_process.h"
#include "bench/bench_world.h"
#include "platform/process.h"
#include "resident/serial_ports.h"

namespace {

using ksbench::ProgramPath;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A program in a pseudo-terminal whose output is drained raw.
struct RawTerm {
  int master = -1;
  pid_t pid = -1;
  std::string tail;  // the last bytes read (enough to find a marker)

  bool Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             const std::string& cwd) {
    std::vector<std::string> envText;
    for (const char* keep : {"PATH", "HOME", "USER", "TZ"})
      if (const char* v = std::getenv(keep)) envText.push_back(std::string(keep) + "=" + v);
    envText.push_back("TERM=xterm-256color");
    envText.push_back("LANG=C.UTF-8");
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = args;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return false;
    if (pid == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    return true;
  }
  void Send(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
      ssize_t n = write(master, s.data() + done, s.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // Reads until marker shows in the output; false after timeoutMs.
  bool Until(const std::string& marker, int timeoutMs = 30000) {
    char buf[1 << 16];
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return false;
      tail.append(buf, static_cast<size_t>(n));
      bool found = tail.find(marker) != std::string::npos;
      if (tail.size() > 4096) tail.erase(0, tail.size() - 4096);
      if (found) {
        tail.clear();
        return true;
      }
    }
    return false;
  }
  // Reads until nothing arrives for quietMs.
  void Quiet(int quietMs) {
    char buf[1 << 16];
    while (true) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, quietMs) <= 0) return;
      if (read(master, buf, sizeof buf) <= 0) return;
    }
  }
  void Stop() {
    if (pid > 0) {
      kill(pid, SIGHUP);
      for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) usleep(10'000);
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, WNOHANG);
    }
    if (master >= 0) close(master);
    master = -1;
    pid = -1;
  }
  ~RawTerm() { Stop(); }
};

const std::string kHotKey = "\x1b[1;6P";
const std::string kMarkerCommand = "echo END-$((6*7))";
const std::string kMarker = "END-42";

struct Files {
  fs::path dir;
  std::string plain, colour, redraw;
  Files() {
    dir = fs::temp_directory_path() / ("ks_res_bench_" + std::to_string(getpid()));
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    plain = (dir / "plain.txt").string();
    colour = (dir / "colour.txt").string();
    redraw = (dir / "redraw.txt").string();
    std::ofstream p(plain), c(colour), r(redraw);
    std::string line = "The quick brown fox jumps over the lazy dog, line of plain text 0123456789.\n";
    std::string cline;
    for (int i = 0; i < 12; ++i) cline += "\x1b[3" + std::to_string(i % 8) + "mword" + std::to_string(i) + " ";
    cline += "\x1b[0m\n";
    for (size_t n = 0; n < 50u << 20; n += line.size()) p << line;
    for (size_t n = 0; n < 50u << 20; n += cline.size()) c << cline;
    // A full-screen program drawing its screen afresh, again and again.
    std::string screen = "\x1b[H\x1b[2J";
    for (int row = 1; row <= 24; ++row)
      screen += "\x1b[" + std::to_string(row) + ";1H\x1b[3" + std::to_string(row % 8) + "mrow " + std::to_string(row) +
                " of a screen drawn again and again\x1b[0m";
    for (size_t n = 0; n < 50u << 20; n += screen.size()) r << screen;
    // On disk before anything is measured: write-back during the first
    // runs would slow whichever comes first.
    for (std::ofstream* f : {&p, &c, &r}) f->close();
    for (const std::string& name : {plain, colour, redraw}) {
      int fd = open(name.c_str(), O_RDONLY);
      if (fd >= 0) {
        fsync(fd);
        close(fd);
      }
    }
  }
  ~Files() { fs::remove_all(dir); }
};

Files& TheFiles() {
  static Files f;
  return f;
}

// The program gone resident in its own terminal: the shell's prompt shows.
struct Resident {
  RawTerm t;
  fs::path dir;
  bool ok = false;
  // com1: the device of the default phone line (Com1); /dev/null is no serial
  // line, so no port is watched.
  explicit Resident(bool fullFile = false, const std::string& com1 = "/dev/null") {
    dir = TheFiles().dir / ("r" + std::to_string(std::rand()));
    fs::create_directories(dir);
    fs::copy_file(ProgramPath(), dir / "kestrune");
    std::string base = (dir / "ks").string();
    if (fullFile && !ksbench::WriteFullFile(base)) return;
    std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", (TheFiles().dir / "run").string()},
                                              {"SHELL", "/bin/sh"},
                                              {"PS1", "$ "},
                                              {"HOME", dir.string()}};
    for (int i = 1; i <= 4; ++i) env["KESTRUNE_COM" + std::to_string(i)] = "/dev/null";
    env["KESTRUNE_COM1"] = com1;
    if (!t.Start({(dir / "kestrune").string(), base}, env, dir.string())) return;
    t.Quiet(1500);
    t.Send("n");  // the welcome screen's question, when it is shown
    t.Quiet(500);
    t.Send("\x1bOS");  // F4
    if (!t.Until("$ ", 10000)) return;
    t.Quiet(300);
    ok = true;
  }
  ~Resident() {
    t.Stop();
    fs::remove_all(dir);
  }
  pid_t Kernel() const { return t.pid; }
};

// User and system CPU seconds of one process (itself, not its children).
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = text.rfind(')');
  if (at == std::string::npos) return 0;
  std::istringstream fields(text.substr(at + 2));
  std::string f;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i)
    if (i == 14 || i == 15) ticks += std::atof(f.c_str());
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void CatThrough(benchmark::State& state, RawTerm& t, const std::string& command, bool once) {
  double cpu = CpuSeconds(t.pid);
  for (auto _ : state) {
    t.Send(command + "\r");
    if (!t.Until(kMarker, 120000)) {
      state.SkipWithError("the output did not come through");
      return;
    }
    if (once) break;
  }
  state.counters["proc_cpu_s_per_50MB"] =
      (CpuSeconds(t.pid) - cpu) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (50 << 20));
}

void BM_ResidentCat(benchmark::State& state) {
  const std::string& file = state.range(0) ? TheFiles().colour : TheFiles().plain;
  Resident r;
  if (!r.ok) return state.SkipWithError("the program did not go resident");
  CatThrough(state, r.t, "cat " + file + "; " + kMarkerCommand, false);
}
BENCHMARK(BM_ResidentCat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ScriptCat(benchmark::State& state) {
  const std::string& file = state.range(0) ? TheFiles().colour : TheFiles().plain;
  double cpu = 0;
  for (auto _ : state) {
    RawTerm t;
    t.Start({"/usr/bin/script", "-qfc", "cat " + file + "; " + kMarkerCommand, "/dev/null"}, {},
            TheFiles().dir.string());
    if (!t.Until(kMarker, 120000)) return state.SkipWithError("script gave nothing");
    cpu += CpuSeconds(t.pid);  // script's relay, read before it is reaped
  }
  state.counters["proc_cpu_s_per_50MB"] = cpu / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (50 << 20));
}
BENCHMARK(BM_ScriptCat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double Smallest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double Largest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// The program and script relay the same file (plain text, colours, screens
// drawn afresh) at the same moment, each to a
// reader of its own: whatever load the machine is under meets both, so the
// ratio of the two throughputs holds steadier than that of runs made one
// after the other. throughput_ratio is the program's over script's;
// cpu_ratio is the kernel's CPU over script's relay's.
void BM_ResidentBesideScriptCat(benchmark::State& state) {
  const std::string& file = state.range(0) == 2 ? TheFiles().redraw : state.range(0) ? TheFiles().colour : TheFiles().plain;
  const std::string command = "cat " + file + "; " + kMarkerCommand;
  Resident r;
  if (!r.ok) return state.SkipWithError("the program did not go resident");
  double ratios = 0, cpuRatios = 0, kernelCpu = 0, scriptCpu = 0, kernelRate = 0, scriptRate = 0;
  for (auto _ : state) {
    double scriptSeconds = -1, scriptOwnCpu = 0;
    std::thread beside([&] {
      RawTerm t;
      auto start = Clock::now();
      if (!t.Start({"/usr/bin/script", "-qfc", command, "/dev/null"}, {}, TheFiles().dir.string())) return;
      if (!t.Until(kMarker, 120000)) return;
      scriptSeconds = SecondsSince(start);
      scriptOwnCpu = CpuSeconds(t.pid);  // read before it is reaped
    });
    double cpu = CpuSeconds(r.Kernel());
    auto start = Clock::now();
    r.t.Send(command + "\r");
    bool got = r.t.Until(kMarker, 120000);
    double seconds = SecondsSince(start);
    double ownCpu = CpuSeconds(r.Kernel()) - cpu;
    beside.join();
    if (!got || scriptSeconds <= 0) return state.SkipWithError("the output did not come through");
    ratios += scriptSeconds / seconds;
    cpuRatios += scriptOwnCpu > 0 ? ownCpu / scriptOwnCpu : 0;
    kernelCpu += ownCpu;
    scriptCpu += scriptOwnCpu;
    kernelRate += 50 / seconds;
    scriptRate += 50 / scriptSeconds;
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["throughput_ratio"] = ratios / n;
  state.counters["cpu_ratio"] = cpuRatios / n;
  state.counters["kernel_MBps"] = kernelRate / n;
  state.counters["script_MBps"] = scriptRate / n;
  state.counters["kernel_cpu_s_per_50MB"] = kernelCpu / n;
  state.counters["script_cpu_s_per_50MB"] = scriptCpu / n;
}
BENCHMARK(BM_ResidentBesideScriptCat)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5)->ComputeStatistics("min", Smallest)->ComputeStatistics("max", Largest)->ReportAggregatesOnly(true);

void BM_TmuxPaneCat(benchmark::State& state) {
  const std::string& file = state.range(0) ? TheFiles().colour : TheFiles().plain;
  std::string server = "ksbench" + std::to_string(getpid());
  for (auto _ : state) {
    RawTerm t;
    t.Start({"/usr/bin/tmux", "-L", server, "-f", "/dev/null", "new-session",
             "cat " + file + "; " + kMarkerCommand + "; sleep 5"},
            {}, TheFiles().dir.string());
    bool got = t.Until(kMarker, 120000);
    std::string kill = "tmux -L " + server + " kill-server 2>/dev/null";
    if (std::system(kill.c_str()) < 0) {}
    if (!got) return state.SkipWithError("tmux gave nothing");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (50 << 20));
}
BENCHMARK(BM_TmuxPaneCat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void RoundTrips(benchmark::State& state, RawTerm& t) {
  t.Send("stty raw -echo; cat\r");
  t.Quiet(300);
  for (auto _ : state) {
    t.Send("x");
    if (!t.Until("x", 2000)) return state.SkipWithError("no echo");
  }
}

void BM_ResidentKeystrokeRoundTrip(benchmark::State& state) {
  Resident r;
  if (!r.ok) return state.SkipWithError("the program did not go resident");
  RoundTrips(state, r.t);
}
BENCHMARK(BM_ResidentKeystrokeRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ScriptKeystrokeRoundTrip(benchmark::State& state) {
  RawTerm t;
  t.Start({"/usr/bin/script", "-qfc", "/bin/sh", "/dev/null"}, {{"PS1", "$ "}}, TheFiles().dir.string());
  t.Quiet(300);
  RoundTrips(state, t);
}
BENCHMARK(BM_ScriptKeystrokeRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

long StatusField(pid_t pid, const std::string& file, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  long total = 0;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) total += std::atol(line.c_str() + field.size());
  return total;
}

// Memory while popped down and left alone a second (the kernel gives back
// what start-up used once the shell is quiet): proportional set size, with
// the resident size.
void BM_ResidentKernelMemory(benchmark::State& state) {
  Resident r;
  if (!r.ok) return state.SkipWithError("the program did not go resident");
  r.t.Quiet(1000);
  for (auto _ : state) {
    state.counters["PSS_kB"] = static_cast<double>(StatusField(r.Kernel(), "smaps_rollup", "Pss:"));
    state.counters["VmRSS_kB"] = static_cast<double>(StatusField(r.Kernel(), "status", "VmRSS:"));
  }
}
BENCHMARK(BM_ResidentKernelMemory)->Iterations(1);

// The same on a 500-slot file after a pop-up and pop-down (the kernel holds
// the program's image), left alone a second.
void BM_ResidentKernelMemoryOn500Slots(benchmark::State& state) {
  Resident r(true);
  if (!r.ok) return state.SkipWithError("the program did not go resident");
  r.t.Send(kHotKey);
  if (!r.t.Until("Quit", 5000)) return state.SkipWithError("no pop-up");
  r.t.Quiet(100);
  r.t.Send("\x1bOS");
  r.t.Quiet(1000);
  for (auto _ : state) {
    state.counters["PSS_kB"] = static_cast<double>(StatusField(r.Kernel(), "smaps_rollup", "Pss:"));
    state.counters["VmRSS_kB"] = static_cast<double>(StatusField(r.Kernel(), "status", "VmRSS:"));
  }
}
BENCHMARK(BM_ResidentKernelMemoryOn500Slots)->Iterations(1);

// Three 100 MB floods through the popped-down program, then idle: the
// kernel's memory against script's shell relay in the same run.
void Floods(RawTerm& t) {
  const std::string& f = TheFiles().colour;
  for (int i = 0; i < 3; ++i) {
    t.Send("cat " + f + " " + f + "; " + kMarkerCommand + "\r");
    if (!t.Until(kMarker, 240000)) return;
    t.Quiet(300);
  }
}

// Read right after the last flood, and again once the kernel has been left
// alone two seconds (it gives back what the floods brought a second after
// the shell went quiet).
void BM_ResidentKernelMemoryAfterFloods(benchmark::State& state) {
  Resident r;
  if (!r.ok) return state.SkipWithError("the program did not go resident");
  for (auto _ : state) {
    Floods(r.t);
    state.counters["PSS_kB"] = static_cast<double>(StatusField(r.Kernel(), "smaps_rollup", "Pss:"));
    state.counters["VmRSS_kB"] = static_cast<double>(StatusField(r.Kernel(), "status", "VmRSS:"));
    r.t.Quiet(2000);
    state.counters["PSS_alone_kB"] = static_cast<double>(StatusField(r.Kernel(), "smaps_rollup", "Pss:"));
    state.counters["VmRSS_alone_kB"] = static_cast<double>(StatusField(r.Kernel(), "status", "VmRSS:"));
  }
}
BENCHMARK(BM_ResidentKernelMemoryAfterFloods)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScriptMemoryAfterFloods(benchmark::State& state) {
  RawTerm t;
  t.Start({"/usr/bin/script", "-qfc", "/bin/sh", "/dev/null"}, {{"PS1", "$ "}}, TheFiles().dir.string());
  t.Quiet(500);
  for (auto _ : state) {
    Floods(t);
    state.counters["VmRSS_kB"] = static_cast<double>(StatusField(t.pid, "status", "VmRSS:"));
  }
  t.Stop();
}
BENCHMARK(BM_ScriptMemoryAfterFloods)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Context switches of every thread of the process.
long WakeUps(pid_t pid) {
  long total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string t = "task/" + task.path().filename().string() + "/status";
    total += StatusField(pid, t, "voluntary_ctxt_switches:") + StatusField(pid, t, "nonvoluntary_ctxt_switches:");
  }
  return total;
}

void IdleWakeUps(benchmark::State& state, Resident& r) {
  if (!r.ok) return state.SkipWithError("the program did not go resident");
  for (auto _ : state) {
    long before = WakeUps(r.Kernel());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    long after = WakeUps(r.Kernel());
    state.counters["wakeups_per_minute"] = static_cast<double>(after - before) * 20.0;
  }
}

// Wake-ups while popped down with nothing to do (no time-out, no port).
void BM_ResidentIdleWakeUps(benchmark::State& state) {
  Resident r;
  IdleWakeUps(state, r);
}
BENCHMARK(BM_ResidentIdleWakeUps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the phone line watched on a real serial line
// (KESTRUNE_BENCH_SERIAL, else /dev/ttyS0); skipped without one.
void BM_ResidentIdleWakeUpsWatchingAPhoneLine(benchmark::State& state) {
  const char* dev = std::getenv("KESTRUNE_BENCH_SERIAL");
  std::string device = dev && *dev ? dev : "/dev/ttyS0";
  int fd = ks::OpenModemLines(device);
  if (fd < 0) return state.SkipWithError("no serial line to watch");
  close(fd);
  Resident r(false, device);
  IdleWakeUps(state, r);
}
BENCHMARK(BM_ResidentIdleWakeUpsWatchingAPhoneLine)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the hot key's last byte to the data screen's key bar on a 500-slot
// file, each pop-up well after the last pop-down.
void BM_ResidentPopUpOn500Slots(benchmark::State& state) {
  Resident r(true);
  if (!r.ok) return state.SkipWithError("the program did not go resident");
  for (auto _ : state) {
    r.t.Send(kHotKey);
    if (!r.t.Until("Quit", 5000)) return state.SkipWithError("no pop-up");
    state.PauseTiming();
    r.t.Quiet(100);
    r.t.Send("\x1bOS");
    r.t.Quiet(300);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ResidentPopUpOn500Slots)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// From the pop-down key's last byte to the shell's prompt repainted.
void BM_ResidentPopDownOn500Slots(benchmark::State& state) {
  Resident r(true);
  if (!r.ok) return state.SkipWithError("the program did not go resident");
  for (auto _ : state) {
    state.PauseTiming();
    r.t.Send(kHotKey);
    if (!r.t.Until("Quit", 5000)) return state.SkipWithError("no pop-up");
    r.t.Quiet(100);
    state.ResumeTiming();
    r.t.Send("\x1bOS");
    // The shell's state given back: the cursor after the prompt, its pen and
    // visibility (the terminal keeps the main screen itself).
    if (!r.t.Until("\r\x1b[2C\x1b[0m\x1b[?25h", 5000)) return state.SkipWithError("no pop-down");
    state.PauseTiming();
    r.t.Quiet(300);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ResidentPopDownOn500Slots)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
