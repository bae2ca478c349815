// The report's lines on their way to file 4 (a device, a printer command,
// the report file or "Screen"), with the run's progress on the screen and
// the look for a key that stops it.
#include "platform/platform.h"
#include "report/report.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

void PrinterSink::Put(const std::string& line, int& error) {
  if (error != 0) return;
  if (code == kPrinterScreen) {
    GuardedPrinterLine(st, pf, code, line, error);
    return;
  }
  // Lines for a device or the report file go out in pieces.
  pieces.Add(st, pf, std::string_view(line).substr(0, kPrinterLineWidth), error);
}

void PrinterSink::Flush(int& error) {
  if (code != kPrinterScreen) pieces.Flush(st, pf, error);
}

// Where the run shows how far it has come.
constexpr int kProgressRow = 19;
constexpr int kProgressCol = 38;

void PrinterSink::Progress(int i, int n) {
  if (st.sw.quiet) return;
  Locate(pf.screen, kProgressRow, kProgressCol, false);
  Print(pf.screen, SortProgressText(i, n));
  FlushProgress(pf);
}

bool PrinterSink::Stop() { return KeyPressedDuringRun(pf, lastLook); }

}  // namespace ks
