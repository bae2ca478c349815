// The "Printer" choice list: device codes, their labels and the report file.
#pragma once

#include <cstdint>
#include <string>

namespace ks {

// One entry of the list, in list order. A null label stands for the report
// file (base name + ".Rpt").
struct PrinterChoice {
  uint8_t code;
  const char* label;
};

inline constexpr PrinterChoice kPrinterChoices[] = {
    {51, "Lpt1"}, {52, "Lpt2"}, {53, "Lpt3"}, {54, "Lpt4"}, {55, "Lpt5"},
    {61, "Com1"}, {62, "Com2"}, {63, "Com3"}, {64, "Com4"},
    {71, nullptr}, {81, "Screen"},
};

// Printer choice codes of the "p" list.
inline constexpr uint8_t kPrinterReportFile = 71;  // "G"
inline constexpr uint8_t kPrinterScreen = 81;      // "Q"

// The name to open for a printer code (label look-up mode): the port name,
// or the report file for the file and "Screen" choices. A code that is not
// in the list is taken as the first entry.
std::string PrinterLabel(uint8_t code, const std::string& baseName);
// True when the choice writes the report file base + ".Rpt" ("Screen" too).
bool IsReportFileChoice(uint8_t code);

// The label shown on a settings screen: as above, but "Screen" for the
// screen choice.
std::string PrinterChoiceLabel(uint8_t code, const std::string& baseName);

}  // namespace ks
