// Labels of the "Printer" choice list.
#include "store/printer_list.h"

#include <iterator>

namespace ks {

static const PrinterChoice& FindChoice(uint8_t code) {
  // Searched from the last entry down; an unknown code is the first entry.
  for (auto it = std::rbegin(kPrinterChoices); it != std::rend(kPrinterChoices); ++it)
    if (it->code == code) return *it;
  return kPrinterChoices[0];
}

std::string PrinterChoiceLabel(uint8_t code, const std::string& baseName) {
  const PrinterChoice& c = FindChoice(code);
  return c.label ? std::string(c.label) : baseName + ".Rpt";
}

std::string PrinterLabel(uint8_t code, const std::string& baseName) {
  if (IsReportFileChoice(code)) return baseName + ".Rpt";
  return FindChoice(code).label;
}

bool IsReportFileChoice(uint8_t code) {
  const PrinterChoice& c = FindChoice(code);
  return c.label == nullptr || c.code == 81;
}

}  // namespace ks
