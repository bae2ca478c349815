// Reports: the Print screen with its ranges and options, and the report
// writer that turns the ring and the settings into lines for a sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "store/guarded.h"
#include "store/line_sink.h"

namespace ks {

struct State;
struct Platform;
struct RowDesc;
struct SettingsBlock;

// Where the report's lines go: the writers' one sink shape.
using ReportSink = LineSink;

// Lines to file 4: a device, a printer command or the report file in
// pieces of a few tens of KB, or (choice "Screen") the report file as
// 80-byte records. The progress shows at row 19; a key is looked for at
// most every 10 ms.
struct PrinterSink : ReportSink {
  State& st;
  Platform& pf;
  uint8_t code;
  LinePieces pieces{kPrinterFileNo};
  long long lastLook = -1;   // when the keyboard was last looked at
  PrinterSink(State& s, Platform& p, uint8_t c) : st(s), pf(p), code(c) {}
  void Put(const std::string& line, int& error) override;
  void Progress(int i, int n) override;
  bool Stop() override;
  void Flush(int& error) override;
};

inline constexpr const char* kReportTitle = "Kestrune Time Report";
inline constexpr char kFormFeed = '\f';
// Counted lines a printer page takes before a new heading.
inline constexpr int kPageLines = 55;

// Whether "Billing rate" bills at all (a constant rate or a key's).
bool BillingSet(const State& st);
// The billing amount of record rec for units ticks, as the report adds it
// to "Total Billed": the rate per hour times the hours.
float BillingAmount(const State& st, int rec, float units);
// Money as the report's group lines show it: the settings' digits,
// thousands delimiter, decimal character and currency symbol.
std::string MoneyText(const SettingsBlock& sb, double x);

// The column string: the screen start columns of fields 1 to 9 as codes.
std::string ColumnString(const State& st);
// The report unit: 3 x "Time unit" when either the report's or the data
// screen's total time format is "Units"; otherwise 0.
double ReportUnit(const State& st);

// What a report takes besides the settings: the column string, today and
// the time of day for its heading.
struct ReportSetup {
  std::string columns;  // screen start columns of fields 1..9 as codes
  int today = 0;        // DayNumber
  std::string time;     // "hh:mm"
};
ReportSetup ReportSetupNow(const State& st, Platform& pf);

// Writes one report over the ring (already sorted by the report's Total and
// Subtotal fields) to the sink. Returns the error number (0 = none). When
// the sink's Stop says so the run ends after the current record and
// *stopped (when given) is set.
int GenerateReport(const State& st, const ReportSetup& setup, ReportSink& sink,
                   bool* stopped = nullptr);
// The same with today and the time from the clock.
int GenerateReport(const State& st, Platform& pf, const std::string& columns, ReportSink& sink,
                   bool* stopped = nullptr);

// The records in use (date set) that the report's ranges leave out.
int RecordsOutsideReportRanges(const State& st);

// The report run of the Print screen's F9: sorts the ring by the report's
// fields, opens the chosen device as file 4, writes the report, shows it in
// the viewer for "Screen", closes the device. Returns the error number.
int PrintReport(State& st, Platform& pf);

// F9 on the data screen: the Print screen until Esc, then the data screen.
void ReportSettings(State& st, Platform& pf);

// The Print screen's rows, and the name of KeyField k as its rows show it.
std::string PrintKeyName(const State& st, int k);

}  // namespace ks
