// One line of printed output to file 4: a printer, the report file, or the
// report file as 80-byte records for the screen viewer.
#include "store/guarded.h"
#include "platform/files.h"
#include "store/formats.h"
#include "store/store.h"

namespace ks {

namespace {


// The record after the one last read or written (1 for a fresh file).
long NextRecord(const FileTable& files) {
  auto it = files.open.find(kPrinterFileNo);
  return it == files.open.end() ? 1 : it->second.lastRecord + 1;
}

}  // namespace

void GuardedPrinterLine(State& st, const StoreContext& sc, uint8_t printerCode,
                        const std::string& line, int& error) {
  if (error == 0) {
    if (printerCode != kPrinterScreen) {
      int trapped = FilePrintLine(sc.files, kPrinterFileNo, line.substr(0, kPrinterLineWidth));
      if (trapped > 0) error = trapped;
    } else {
      std::string text = line == "\f" ? std::string() : line;
      GuardedWriteRecord(st, sc, text, kPrinterFileNo, NextRecord(sc.files), error);
    }
  }
  StoreTrace(st, sc, "pl" + NumText(error));
}

}  // namespace ks
