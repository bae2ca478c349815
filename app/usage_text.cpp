// The usage text shown by "/?" and written as the document file.
#include "app/kestrune.h"

namespace ks {

namespace {

// One entry per line; every line fits in 80 columns.
constexpr const char* kUsageLines[] = {
    "Kestrune - a personal time tracker.   Usage: kestrune [name] [switches]",
    "",
    "  name   the data file without its extension: name.dat holds all records and",
    "         settings.  Without a name the variable KESTRUNE is used, else",
    "         kestrune.dat beside the program (or in ~/.local/share/kestrune when",
    "         the program is installed in a bin directory or its own directory",
    "         cannot be written).",
    "Switches (any order and case, \"/\" or \"-\", combined as in /X/O):",
    "  /?     show this text and end (also --help or -h; --version the version)",
    "  /X     quiet run: load, carry out the other switches, store and end",
    "         without drawing anything (no terminal is needed)",
    "  /P     go resident at once (pop down); no welcome screen",
    "  /M     show the manual after loading",
    "  /O     open a new time record at start, as F5 does",
    "  /K     open a new time record with its keys from KSK1, KSK2 and KSK3",
    "  /N     do not open a record (with /O, /K or \"Open rec on boot\")",
    "  /S     stop every open record whose keys match the non-empty KSK1..KSK3",
    "  /C     close the current record at start, as F6 does; with /O or /K the",
    "         record current before the new one is closed",
    "  /E     when going resident, swap to disk files",
    "  /D     show the routine trace: every step waits for a key",
    "Environment: KESTRUNE (data file name); KSK1, KSK2, KSK3 (primary, secondary",
    "and tertiary key for /K and /S).  On the data screen F5 starts a record, F6",
    "stops it, F1 shows help and Esc stores the records and ends.",
};

}  // namespace

std::vector<std::string> UsageText() {
  std::vector<std::string> lines;
  for (const char* l : kUsageLines) {
    std::string s(l);
    if (s.size() > 80) s.resize(80);
    lines.push_back(TrimRightBlanks(s));
  }
  return lines;
}

}  // namespace ks
