// Guarded file operations: each performs one file or device statement, hands
// back its error number, skips its work when an earlier step of the sequence
// failed, and registers its trace tag. Plus the error message display.
#pragma once

#include <cstdint>
#include <string>

#include "error_ck/help_numbers.h"

namespace ks {

struct State;
struct Platform;

void GuardedClose(State& st, Platform& pf, int no);
// Closes the file of a print run (file 4) like GuardedClose, but a failure
// is handed back (when none is pending): a printer command tells whether it
// printed only by its exit status, when its input is closed.
void GuardedClosePrinter(State& st, Platform& pf, int no, int& error);
void GuardedReadRecord(State& st, Platform& pf, std::string& buffer, int no, long rec, int& error);
void GuardedKill(State& st, Platform& pf, const std::string& name, int& error);
void GuardedOpenAppend(State& st, Platform& pf, const std::string& name, int no, int& error);
void GuardedOpenOutput(State& st, Platform& pf, const std::string& name, int no, int& error);
// mode "r" = read only, anything else = read and write.
void GuardedOpenRandom(State& st, Platform& pf, const std::string& name, int no,
                       const std::string& mode, int recLen, int& error);
// One line to file 4: the printer or report file, or (choice "Screen") the
// report file as 80-byte records for the viewer.
void GuardedPrinterLine(State& st, Platform& pf, uint8_t printerCode, const std::string& line,
                        int& error);
void GuardedWriteRecord(State& st, Platform& pf, const std::string& text, int no, long rec,
                        int& error);
void GuardedPrintLine(State& st, Platform& pf, int no, const std::string& text, int& error);
// Shows the three lines of the help file from record first + 1 on the help
// area (rows 22 to 24).
void ShowHelpLines(State& st, Platform& pf, long first);
// Shows help message n (n > 0) on the help area and notes it as the one
// shown (the message selected before is cleared).
void ShowHelpMessage(State& st, Platform& pf, int n);
// Makes the lines written to file no reach the disk.
void GuardedSync(State& st, Platform& pf, int no, int& error);
// Shows the help message for the error, its number at row 24 column 77, and
// sets error back to 0.
void ShowErrorMessage(State& st, Platform& pf, int& error);
// The help message that explains an error number (31 when none fits).
int ErrorHelpMessage(int error);
// Fills st.storeEvents with the screen's: the store's texts on the status
// line, the sort and load progress, the routine trace, and for a failed
// store the error message and the end.
void ShowStoreWork(State& st);
// Attribute bit 7 means blink.
void EnableBlink(Platform& pf);

// Printer choice codes of the "p" list.
inline constexpr uint8_t kPrinterReportFile = 71;  // "G"
inline constexpr uint8_t kPrinterScreen = 81;      // "Q"

}  // namespace ks
