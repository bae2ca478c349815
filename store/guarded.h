// Guarded file operations: each performs one file or device statement, hands
// back its error number, skips its work when an earlier step of the sequence
// failed, and registers its trace tag through the store's events (nothing
// here draws).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/help_numbers.h"
#include "store/printer_list.h"
#include "store/store_context.h"

namespace ks {

struct State;


void GuardedClose(State& st, const StoreContext& sc, int no);
// Closes the file of a print run (file 4) like GuardedClose, but a failure
// is handed back (when none is pending): a printer command tells whether it
// printed only by its exit status, when its input is closed.
void GuardedClosePrinter(State& st, const StoreContext& sc, int no, int& error);
void GuardedReadRecord(State& st, const StoreContext& sc, std::string& buffer, int no, long rec,
                       int& error);
void GuardedKill(State& st, const StoreContext& sc, const std::string& name, int& error);
// ownName: a name the program made up itself (the report file, the default
// export file), opened never through a link (FileOpenRandom).
void GuardedOpenAppend(State& st, const StoreContext& sc, const std::string& name, int no,
                       int& error, bool ownName = false);
void GuardedOpenOutput(State& st, const StoreContext& sc, const std::string& name, int no,
                       int& error, bool ownName = false);
// mode "r" = read only, anything else = read and write.
void GuardedOpenRandom(State& st, const StoreContext& sc, const std::string& name, int no,
                       const std::string& mode, int recLen, int& error, bool ownName = false);
// One line to file 4: the printer or report file, or (choice "Screen") the
// report file as 80-byte records for the viewer.
// Lines for file no gathered and written in pieces of a few tens of KB:
// one write per piece. For a file that Linux tools read (FileTakesUtf8,
// asked once when the first line comes) the characters above 127 go out as
// UTF-8; widths were counted in characters before. When a piece fails on a file (not a device that
// took nothing), its lines are written one by one up to the one that
// fails, so that the file ends after the last whole line it took.
struct LinePieces {
  static constexpr size_t kPieceBytes = 32 * 1024;
  explicit LinePieces(int file) : no(file) {}
  int no;
  std::string text;          // lines not yet written, each with CR LF
  std::vector<size_t> ends;  // where each of them ends in text
  int kept = 0;              // lines that reached the file
  int utf8 = -1;             // -1 not asked yet, then 0 or 1
  void Add(State& st, const StoreContext& sc, std::string_view line, int& error);
  void Flush(State& st, const StoreContext& sc, int& error);
};

// The width of a printed line (longer lines are cut).
inline constexpr size_t kPrinterLineWidth = 80;
void GuardedPrinterLine(State& st, const StoreContext& sc, uint8_t printerCode,
                        const std::string& line, int& error);
void GuardedWriteRecord(State& st, const StoreContext& sc, const std::string& text, int no,
                        long rec, int& error);
// text and CR LF (or text alone, lineEnd false: lines already joined).
void GuardedPrintLine(State& st, const StoreContext& sc, int no, const std::string& text,
                      int& error, bool lineEnd = true);
// Makes the lines written to file no reach the disk.
void GuardedSync(State& st, const StoreContext& sc, int no, int& error);

}  // namespace ks
