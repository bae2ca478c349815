// A test's own world: a temporary directory, a fixed clock, a headless key
// queue, a platform and a program state that use them.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "store/store.h"

namespace kstest {

// How a test sees the program end: the end travels up as this value.
using ProgramEnded = ks::ProgramEnd;

struct World {
  std::filesystem::path dir;                // removed when the world ends
  ks::FixedClock clock;
  ks::HeadlessKeys keys;
  ks::Platform pf;
  ks::State st;
  std::map<std::string, std::string> env;   // the environment the program sees

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // Row text of the headless screen, trailing blanks removed.
  std::string Row(int row) const;
  // The default settings, base name in the temporary directory, field table
  // built and N slots: a fresh data file's state without touching the disk.
  void Defaults(const std::string& base = "kestrune");
  // Loads the data file base + ".dat" as the program's start does (its
  // headers, the start-up values, the field table, the slots); the first
  // error number, or 0.
  int LoadAsAtStart(const std::string& base);
};

// The World's clock starts on 20 December 2026 at 9:00.
inline constexpr int kToday = (2026 - 1980) * 384 + 11 * 32 + 20;
// A time of day in ticks.
constexpr int T(int h, int m) { return h * 180 + m * 3; }

// One record as a test describes it. PutRecord fills slot with it: the text
// fields padded to their widths with pad (blanks, as typed records are; NULs,
// as a record built in memory field by field is), the total only when one is
// given.
struct TestRecord {
  std::string key1 = {}, key2 = {}, key3 = {}, remarks = {};
  int date = 0, start = 0, stop = 0;
  float expense = 0;
  std::optional<int> total = {};
  char pad = ' ';
};
void PutRecord(ks::State& st, int slot, const TestRecord& r);
// The same record as a data file holds it in the default field layout
// (keys of 10, 9 and 5 characters, remarks of 26), the total 0 when none.
std::string PackedRecord(const TestRecord& r);

// Runs fn in a second process and gives back its exit status (128 + the
// signal when it was killed). With asUser, a test run as root runs fn as
// the user nobody, so that file permissions count.
int InChild(const std::function<int()>& fn, bool asUser = false);

// Every byte of a file ("" when it cannot be read).
std::string FileBytes(const std::string& path);

// Path of the HelpStore block the build makes for tests ("" if not built).
std::string HelpStorePath();

}  // namespace kstest
