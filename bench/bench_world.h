// The benchmarks' headless world: a fixed clock, a key queue, a platform and
// a program state of 500 slots (or as many as asked, up to the 1,275 the
// file can hold) whose data file lies in a temporary directory.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/calendar.h"
#include "ui/ui.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ksbench {

// The ring size the figures have always been taken at, and the largest.
inline constexpr int kBaseSlots = 500;
inline constexpr int kFullSlots = ks::kMaxSlots;

// The stored date n days after (or before, when negative) y-m-d: the
// records' dates are calendar days, never a packed date plus a count, which
// walks past a month's end into dates no data file holds.
inline int DateAfter(int y, int m, int d, long n) {
  const ks::CivilDate c = ks::CivilFromDays(ks::DaysFromCivil(y, m, d) + n);
  return ks::DayNumber(c.year, c.month, c.day);
}

struct BenchWorld {
  ks::HeadlessKeys keys;
  ks::FixedClock clock;
  ks::Platform pf;
  ks::State st;
  std::filesystem::path dir;

  explicit BenchWorld(int slots = kBaseSlots) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ks-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
      throw std::runtime_error("cannot make a benchmark directory " + tmpl + ": " + std::strerror(errno));
    dir = tmpl;
    clock.Set(2026, 12, 20, 9, 0, 0);
    ks::InitHeadless(pf, keys, clock);
    ks::ShowStoreWork(st);
    st.baseName = (dir / "kestrune").string();
    ks::NewFileDefaults(st);
    ks::ApplyStartupValues(st);
    ks::SetByte(st.sb, ks::pos::kRecordCount5, static_cast<uint8_t>(slots / 5));
    st.slotCount = slots;
    ks::BuildFieldTable(st);
    for (int i = 1; i <= st.slotCount; ++i) st.slot[i] = ks::EmptyRecord();
  }
  ~BenchWorld() {
    ks::FileCloseAll(pf.files);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BenchWorld(const BenchWorld&) = delete;
  BenchWorld& operator=(const BenchWorld&) = delete;
};

// A data file with every one of its slots (500 unless asked) in use, one
// record a quarter of an hour apart, stored as the program stores it.
inline bool WriteFullFile(const std::string& base, int slots = kBaseSlots) {
  ksbench::BenchWorld w(slots);
  w.st.sw.quiet = true;
  w.st.baseName = base;
  ks::NewFileDefaults(w.st);
  ks::SetByte(w.st.sb, ks::pos::kRecordCount5, static_cast<uint8_t>(slots / 5));
  ks::BuildFieldTable(w.st);
  for (int i = 1; i <= w.st.slotCount; ++i) {
    ks::SetField(w.st, i, ks::kFKey1, "Project" + std::to_string(i % 17));
    ks::SetField(w.st, i, ks::kFKey2, "Task" + std::to_string(i % 5));
    ks::SetRecDate(w.st, i, DateAfter(2026, 12, 20, -40 + i / 13));
    int start = (i % 13) * 45 + 8 * 180;
    ks::SetRecStart(w.st, i, start);
    ks::SetRecStop(w.st, i, start + 40);
  }
  ks::MarkChanged(w.st);
  return ks::WriteDataFile(w.st, w.pf, false) == 0;
}

// Today by the machine's clock, as the tm of localtime.
inline std::tm LocalToday() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// A full ring of 1,275 records whose dates end today, the newest running
// since a few minutes past midnight: what --status reads at its busiest.
inline bool WriteFullFileRunningToday(const std::string& base) {
  ksbench::BenchWorld w(kFullSlots);
  w.st.baseName = base;
  ks::NewFileDefaults(w.st);
  ks::SetByte(w.st.sb, ks::pos::kRecordCount5, static_cast<uint8_t>(kFullSlots / 5));
  ks::BuildFieldTable(w.st);
  const std::tm now = LocalToday();
  for (int i = 1; i <= w.st.slotCount; ++i) {
    ks::SetField(w.st, i, ks::kFKey1, "Project" + std::to_string(i % 17));
    ks::SetField(w.st, i, ks::kFKey2, "Task" + std::to_string(i % 5));
    ks::SetRecDate(w.st, i, DateAfter(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, -(w.st.slotCount - i) / 13));
    int start = (i % 13) * 45 + 1;
    ks::SetRecStart(w.st, i, start);
    ks::SetRecStop(w.st, i, i == w.st.slotCount ? 0 : start + 40);
  }
  ks::MarkChanged(w.st);
  return ks::WriteDataFile(w.st, w.pf, false) == 0;
}

// Timewarrior's data file of this month (its name in *month) with count
// intervals, the last one open since 04:00 today.
inline std::string TimewMonthOpen(int count, std::string* month) {
  const std::tm now = LocalToday();
  char name[32];
  std::snprintf(name, sizeof name, "%04d-%02d.data", now.tm_year + 1900, now.tm_mon + 1);
  *month = name;
  std::string text;
  for (int i = 0; i < count; ++i) {
    char line[128];
    int day = 1 + (i * (now.tm_mday - 1)) / count, minute = (i % 20) * 3, hour = i % 4;
    if (i + 1 < count)
      std::snprintf(line, sizeof line, "inc %04d%02d%02dT%02d%02d00Z - %04d%02d%02dT%02d%02d20Z # Project%d Task%d\n",
                    now.tm_year + 1900, now.tm_mon + 1, day, hour, minute, now.tm_year + 1900, now.tm_mon + 1, day,
                    hour, minute + 2, i % 17, i % 5);
    else
      std::snprintf(line, sizeof line, "inc %04d%02d%02dT040000Z # Project%d Task%d\n", now.tm_year + 1900,
                    now.tm_mon + 1, now.tm_mday, i % 17, i % 5);
    text += line;
  }
  return text;
}

}  // namespace ksbench
