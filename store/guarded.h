// Guarded file operations: each performs one file or device statement, hands
// back its error number, skips its work when an earlier step of the sequence
// failed, and registers its trace tag through the store's events (nothing
// here draws).
#pragma once

#include <cstdint>
#include <string>

#include "store/help_numbers.h"
#include "store/printer_list.h"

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
// ownName: a name the program made up itself (the report file, the default
// export file), opened never through a link (FileOpenRandom).
void GuardedOpenAppend(State& st, Platform& pf, const std::string& name, int no, int& error,
                       bool ownName = false);
void GuardedOpenOutput(State& st, Platform& pf, const std::string& name, int no, int& error,
                       bool ownName = false);
// mode "r" = read only, anything else = read and write.
void GuardedOpenRandom(State& st, Platform& pf, const std::string& name, int no,
                       const std::string& mode, int recLen, int& error, bool ownName = false);
// One line to file 4: the printer or report file, or (choice "Screen") the
// report file as 80-byte records for the viewer.
void GuardedPrinterLine(State& st, Platform& pf, uint8_t printerCode, const std::string& line,
                        int& error);
void GuardedWriteRecord(State& st, Platform& pf, const std::string& text, int no, long rec,
                        int& error);
void GuardedPrintLine(State& st, Platform& pf, int no, const std::string& text, int& error);
// Makes the lines written to file no reach the disk.
void GuardedSync(State& st, Platform& pf, int no, int& error);

}  // namespace ks
