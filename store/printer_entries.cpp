// The "Printer" choice list's entries for the value chooser.
#include "store/option_lists.h"
#include "store/printer_list.h"

namespace ks {

std::vector<ListEntry> PrinterEntries(const std::string& baseName) {
  std::vector<ListEntry> out;
  for (const PrinterChoice& c : kPrinterChoices)
    out.push_back({c.label ? std::string(c.label) : baseName + ".Rpt", c.code});
  return out;
}

}  // namespace ks
