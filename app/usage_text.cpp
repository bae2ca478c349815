// The usage text shown by "/?" and written as the document file.
#include "app/kestrune.h"
#include "export/formats.h"

namespace ks {

namespace {

// One entry per line; every line fits in 80 columns. The groups of the
// long options are the man page's.
constexpr const char* kUsageLines[] = {
    "Kestrune - a personal time tracker.   Usage: kestrune [name] [switches]",
    "  name   the data file without its extension (name.dat); without one KESTRUNE,",
    "         else ~/.local/share/kestrune, or a kestrune.dat beside the program",
    "Switches (any order and case, \"/\" or \"-\", combined as in /X/O):",
    "  /?     show this text and end (also --help or -h; --version the version)",
    "  /X     quiet run: load, do the other switches, store and end; no terminal",
    "  /P     go resident at once (pop down); no welcome screen",
    "  /M     show the manual after loading",
    "  /O     open a new time record at start, as F5 does",
    "  /K     open a new time record with its keys from KSK1, KSK2 and KSK3",
    "  /N     do not open a record (with /O, /K or \"Open rec on boot\")",
    "  /S     stop every open record whose keys match the non-empty KSK1..KSK3",
    "  /C     close the current record at start (F6); with /O or /K the one before",
    "  /E     when going resident, swap to disk files",
    "  /D     show the routine trace: every step waits for a key",
    "For scripts (nothing drawn, no terminal needed; output to standard output):",
    "  Reports  --report[=FILE] as F9 writes it   --summary[=day|week|month] bars",
    "           --json the summary as JSON   --color=auto|always|never colours",
    "  Records  --export[=FORMAT] F2's layout, @FORMATS@",
    "           --import=FILE json, timew, csv or comma   --purge with --export",
    "  Which    --from=YYYY-MM-DD --to=YYYY-MM-DD   --key1=LOW..HIGH (--key2, --key3)",
    "           --ranges=stored the screens' ranges   --archive with name.arc",
    "  Prompts  --status[=FORMAT] %1 %2 %3 keys %r %e %n %t (see the man page)",
    "Environment: KESTRUNE, KSK1..KSK3 (the keys).  F5 starts, F6 stops, F1 helps.",
};

}  // namespace

// Builds the lines afresh at each call, in the table's order and one string per entry; each passes
// through the same three steps, filling in the format names, cutting to 80 and trimming, on a
// copy, so the table itself stays constant.
std::vector<std::string> UsageText() {
  std::vector<std::string> lines;
  for (const char* l : kUsageLines) {
    std::string s(l);
    // The names come from RecordFormatNames, so this text follows that list without an edit here.
    // The 9 is the length of the marker and must change with it; only the first marker in a line
    // is filled.
    if (size_t at = s.find("@FORMATS@"); at != std::string::npos) s.replace(at, 9, RecordFormatNames());
    // Must follow the replacement, whose length is known only at run time: 42 characters stand
    // before the marker, so names beyond the next 38 are cut off. The size test matters, as a bare
    // resize would pad shorter lines with NUL bytes.
    if (s.size() > 80) s.resize(80);
    // Trimmed last because the cut can itself leave a blank at the end.
    lines.push_back(TrimRightBlanks(s));
  }
  return lines;
}

}  // namespace ks
