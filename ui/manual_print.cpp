// Printing the manual on the chosen printer, one sheet per manual page, and
// opening that printer as file 4.
#include <cmath>
#include <cstdio>

#include "ui/ui.h"
#include "ui/viewer.h"
#include "store/printer_list.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr int kFooterLine = 58;

bool IsPageBreak(const std::string& rec) {
  return !rec.empty() && static_cast<unsigned char>(rec[0]) > 128;
}

bool IsFooter(const std::string& rec) { return rec.find("* page") != std::string::npos; }

}  // namespace

void OpenPrinter(State& st, Platform& pf, int& error) {
  uint8_t code = GetByte(st.sb, pos::kPrinter);
  std::string name = PrinterLabel(code, st.baseName);
  // The report file's name (base + ".Rpt") is the program's own making.
  const bool ownName = IsReportFileChoice(code);
  GuardedOpenOutput(st, pf, name, kPrinterFileNo, error, ownName);
  if (code == kPrinterScreen) {
    // The output open replaced any old report; the viewer wants records.
    GuardedClose(st, pf, kPrinterFileNo);
    GuardedOpenRandom(st, pf, name, kPrinterFileNo, "w", 80, error, ownName);
  }
}

void PrintManual(State& st, Platform& pf, int& error) {
  uint8_t code = GetByte(st.sb, pos::kPrinter);
  OpenPrinter(st, pf, error);
  long length = FileLength(pf.files, kHelpFileNo);
  long total = length > 0 ? length / 80 : 0;
  long base = GetPair(st.sb, pos::kManualBase);
  Cls(pf.screen);
  int lines = 0;                // lines since the last page break
  bool breakMet = false;        // the title page is printed without padding
  for (long rec = base + 1; rec <= total && error == 0; ++rec) {
    std::string line(80, ' ');
    GuardedReadRecord(st, pf, line, kHelpFileNo, rec, error);
    if (error != 0) break;
    if (IsFooter(line) && breakMet) {
      for (; lines < kFooterLine && error == 0; ++lines) GuardedPrinterLine(st, pf, code, "", error);
    }
    if (IsPageBreak(line)) {
      lines = 0;
      line = "\f";
      breakMet = true;
    }
    GuardedPrinterLine(st, pf, code, line, error);
    ++lines;
    double percent = std::nearbyint(100.0 * static_cast<double>(rec - base) /
                                    static_cast<double>(total - base));
    char text[16];
    std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(percent));
    Locate(pf.screen, 11, 38);
    Print(pf.screen, text);
    FlushProgress(pf);
  }
  GuardedClosePrinter(st, pf, kPrinterFileNo, error);
}

}  // namespace ks
