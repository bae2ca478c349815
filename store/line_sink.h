// Where a writer's lines go (the report, the export), and what the writer
// asks between records.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

namespace ks {

// Put does nothing once error is set and sets it when the device fails.
struct LineSink {
  virtual ~LineSink() = default;
  virtual void Put(const std::string& line, int& error) = 0;
  // Slot i of n comes next.
  virtual void Progress(int i, int n) { (void)i, (void)n; }
  // Asked after each slot: true stops the run there (a key was pressed).
  virtual bool Stop() { return false; }
  // After the last line: whatever the sink still holds goes out.
  virtual void Flush(int& error) { (void)error; }
  // How many of the lines put reached their destination; -1 when every
  // line put did (a sink that holds nothing back).
  virtual int Kept() const { return -1; }
};

// Lines kept in memory (tests and benchmarks).
struct MemorySink : LineSink {
  std::vector<std::string> lines;
  int failAt = 0;  // when > 0, the line with this number fails with failError
  int failError = kErrDiskFull;
  void Put(const std::string& line, int& error) override {
    if (error != 0) return;
    if (failAt > 0 && static_cast<int>(lines.size()) + 1 == failAt) {
      error = failError;
      return;
    }
    lines.push_back(line);
  }
};

}  // namespace ks
