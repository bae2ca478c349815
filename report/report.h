// Reports: the Print screen with its ranges and options, and the report
// writer that turns the ring and the settings into lines for a sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ks {

struct State;
struct Platform;
struct RowDesc;

// Where the report's lines go. Put does nothing once error is set and sets
// it when the device fails.
struct ReportSink {
  virtual ~ReportSink() = default;
  virtual void Put(const std::string& line, int& error) = 0;
};

// Lines to file 4 through the guarded printer line (device, report file,
// or the report file as 80-byte records for "Screen").
struct PrinterSink : ReportSink {
  State& st;
  Platform& pf;
  uint8_t code;
  PrinterSink(State& s, Platform& p, uint8_t c) : st(s), pf(p), code(c) {}
  void Put(const std::string& line, int& error) override;
};

// Lines kept in memory (tests and benchmarks).
struct MemorySink : ReportSink {
  std::vector<std::string> lines;
  int failAt = 0;         // when > 0, the line with this number fails
  int failError = 61;
  void Put(const std::string& line, int& error) override;
};

inline constexpr const char* kReportTitle = "Kestrune Time Report";
inline constexpr char kFormFeed = '\f';
// Counted lines a printer page takes before a new heading.
inline constexpr int kPageLines = 55;

// The column string: the screen start columns of fields 1 to 9 as codes.
std::string ColumnString(const State& st);
// The report unit: 3 x "Time unit" when either the report's or the data
// screen's total time format is "Units"; otherwise 0.
double ReportUnit(const State& st);

// Writes one report over the ring (already sorted by the report's Total and
// Subtotal fields) to the sink. Returns the error number (0 = none). A key
// pressed during the run stops it after the current record; the key is
// consumed and *stopped (when given) is set.
int GenerateReport(State& st, Platform& pf, const std::string& columns, ReportSink& sink,
                   bool* stopped = nullptr);

// The report run of the Print screen's F9: sorts the ring by the report's
// fields, opens the chosen device as file 4, writes the report, shows it in
// the viewer for "Screen", closes the device. Returns the error number.
int PrintReport(State& st, Platform& pf);

// F9 on the data screen: the Print screen until Esc, then the data screen.
void ReportSettings(State& st, Platform& pf);

// The Print screen's rows, and the name of KeyField k as its rows show it.
std::string PrintKeyName(const State& st, int k);

}  // namespace ks
