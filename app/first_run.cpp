// First-run files beside the program: the document file and the "ks" script (plain line ends).
#include <sys/stat.h>

#include "app/kestrune.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

// A free file number for the short writes here (file 4 is not in use yet at
// start-up).
static constexpr int kFirstRunFile = 4;

static std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

static void WriteDocument(State& st, Platform& pf) {
  std::string name = st.progDir + kProgramName + "doc";
  if (FileOpenOutput(pf.files, kFirstRunFile, name, true) != 0) return;
  for (const std::string& line : UsageText())
    FilePrintLine(pf.files, kFirstRunFile, line + "\n", false);
  FileClose(pf.files, kFirstRunFile);
}

static bool MissingOrEmpty(const std::string& path) {
  struct stat sb {};
  return stat(path.c_str(), &sb) != 0 || sb.st_size == 0;
}

static void WriteScript(State& st, Platform& pf) {
  std::string name = st.progDir + "ks";
  if (!MissingOrEmpty(name)) return;
  std::string program = st.exePath.empty() ? st.progDir + "kestrune" : st.exePath;
  std::string text = "#!/bin/sh\nexec " + ShellQuoted(program) + " \"$@\"\n";
  // A script needs plain line ends, so it is written as one text without the
  // file layer's CR LF.
  // Names of the program's own making: never written through a planted link.
  if (FileOpenOutput(pf.files, kFirstRunFile, name, true) != 0) return;
  FilePrintLine(pf.files, kFirstRunFile, text, false);
  // Run bits wherever the file may be read (the creation mask already
  // chose), given to the file just written and to nothing a name leads to.
  const auto& open = pf.files.open.at(kFirstRunFile);
  struct stat sb {};
  if (fstat(open.fd, &sb) == 0 && S_ISREG(sb.st_mode))
    FileSetMode(pf.files, kFirstRunFile, (sb.st_mode | ((sb.st_mode & 0444) >> 2)) & 07777);
  FileClose(pf.files, kFirstRunFile);
}

void WriteFirstRunFiles(State& st, Platform& pf) {
  // An installed program leaves its directory alone.
  if (!ProgramDirHoldsData(st.progDir)) return;
  // Failures here are of no consequence to the run and are not reported.
  WriteDocument(st, pf);
  WriteScript(st, pf);
}

}  // namespace ks
