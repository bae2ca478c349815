// Copying the program to drive A: whole 80-byte records from the open program
// file, the percentage on row 21, the target made a working program (exact
// length, run bits) and never the program itself.
#include "options/copy_program.h"

#include <cstdio>
#include <string>

#include "ui/ui.h"
#include "platform/file_copy.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr int kRecLen = 80;
// The stored program name without its dot, on drive A.
constexpr const char* kTargetName = "A:kestrune";
constexpr const char* kTargetLeaf = "kestrune";
constexpr int kMessageRow = 21;
constexpr int kMessageCol = 30;

// The target as the user knows it: the directory KESTRUNE_A names.
std::string ShownTarget(Platform& pf) {
  std::string root = pf.files.getenv ? pf.files.getenv("KESTRUNE_A") : std::string();
  if (root.empty()) root = "$KESTRUNE_A";
  if (root.back() != '/') root += '/';
  return root + kTargetLeaf;
}

// "###%" for record r of count, drawn and sent to the terminal only when it
// changes, so a long copy shows its progress without a flush per record.
void ShowPercent(Platform& pf, long r, long count, std::string& shown) {
  double percent = RoundHalfEven(100.0 * static_cast<double>(r) / static_cast<double>(count));
  char text[16];
  std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(percent));
  if (shown == text) return;
  shown = text;
  Locate(pf.screen, kMessageRow, kMessageCol);
  Print(pf.screen, shown);
  FlushScreen(pf);
}

}  // namespace

void CopyProgram(State& st, Platform& pf) {
  FunctionKeyBar(st, pf, "", GetByte(st.sb, pos::kColors));
  int error = 0;
  long length = FileLength(pf.files, kHelpFileNo);
  long long skip = FileSkippedBytes(pf.files, kHelpFileNo);
  // Records are counted from the start of the file while copying; the help
  // records' own numbering is put back before any message is read.
  if (length >= 0) length += static_cast<long>(skip);
  if (length <= 0) error = kErrFileNotFound;
  GuardedOpenRandom(st, pf, kTargetName, kCopyFileNo, "w", kRecLen, error);
  // Writing the copy over the program it is made from would destroy it.
  bool refused = error == 0 && FileIsProgramOrOpen(pf.files, kCopyFileNo, kHelpFileNo);
  if (refused) error = kErrPathFileAccess;

  long written = 0;
  if (error == 0) {
    FileSkipBytes(pf.files, kHelpFileNo, 0);
    long count = (length + kRecLen - 1) / kRecLen;
    std::string shown;
    for (long r = 1; r <= count; ++r) {
      std::string record;
      GuardedReadRecord(st, pf, record, kHelpFileNo, r, error);
      GuardedWriteRecord(st, pf, record, kCopyFileNo, r, error);
      if (error != 0) break;
      written = r;
      ShowPercent(pf, r, count, shown);
    }
    FileSkipBytes(pf.files, kHelpFileNo, skip);
  }

  // The copy ends where the program ends: a longer file it replaced would
  // keep records after the help block, which is found from the end. An
  // untouched old file stays as it was.
  if (!refused && written > 0) {
    long long copied = static_cast<long long>(written) * kRecLen;
    int cut = FileCutTo(pf.files, kCopyFileNo, copied < length ? copied : length);
    if (error == 0) error = cut;
    if (error == 0) error = FileCopyRunBits(pf.files, kHelpFileNo, kCopyFileNo);
  }

  if (error == 0) {
    Locate(pf.screen, kMessageRow, kMessageCol);
    Print(pf.screen, "    ");
  } else {
    Locate(pf.screen, kMessageRow, kMessageCol);
    Print(pf.screen, ShownTarget(pf));
    ShowErrorMessage(st, pf, error);
  }
  GuardedClose(st, pf, kCopyFileNo);
}

}  // namespace ks
