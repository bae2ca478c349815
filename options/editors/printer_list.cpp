// Labels of the "Printer" choice list, found as the chooser finds its
// entries (from the last entry down, an unknown code as the first entry).
#include "options/editors/printer_list.h"

#include "options/editors/editors.h"

namespace ks {

namespace {

constexpr uint8_t kScreenChoice = 81;

}  // namespace

std::vector<ListEntry> PrinterEntries(const std::string& baseName) {
  std::vector<ListEntry> out;
  for (const PrinterChoice& c : kPrinterChoices)
    out.push_back({c.label ? std::string(c.label) : baseName + ".Rpt", c.code});
  return out;
}

std::string PrinterChoiceLabel(uint8_t code, const std::string& baseName) {
  std::vector<ListEntry> list = PrinterEntries(baseName);
  return list[static_cast<size_t>(FindEntry(list, code))].label;
}

std::string PrinterLabel(uint8_t code, const std::string& baseName) {
  std::vector<ListEntry> list = PrinterEntries(baseName);
  const ListEntry& e = list[static_cast<size_t>(FindEntry(list, code))];
  return e.code == kScreenChoice ? baseName + ".Rpt" : e.label;
}

}  // namespace ks
