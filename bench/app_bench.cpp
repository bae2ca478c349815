// Whole-process quiet runs: start-up, a new record, the store and the end of
// the real program ("work /X /O") on a data file of 500 slots.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_world.h"
#include "platform/process.h"
#include "store/store.h"

namespace {

// The program beside the benchmark's build directory, or $KS_BINARY.
std::string ProgramPath() {
  const char* env = std::getenv("KS_BINARY");
  if (env && *env) return env;
  return ks::DirectoryOf(ks::ExecutablePath()) + "../kestrune";
}

int RunQuiet(const std::string& program, const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(program.c_str(), program.c_str(), "work", "/X", "/O", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_QuietOpenOn500Slots(benchmark::State& state) {
  std::string program = ProgramPath();
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("ks_app_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(program, dir / "kestrune",
                             std::filesystem::copy_options::overwrite_existing);
  if (!ksbench::WriteFullFile((dir / "work").string())) {
    state.SkipWithError("the data file could not be written");
    std::filesystem::remove_all(dir);
    return;
  }
  for (auto _ : state) {
    if (RunQuiet((dir / "kestrune").string(), dir.string()) != 0) {
      state.SkipWithError("the program did not end with status 0");
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_QuietOpenOn500Slots)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
