// Copying the program to drive A: whole 80-byte records from the open program
// file into a new file beside the target, the percentage on row 21, the copy
// made a working program (exact length, run bits) and put in the target's
// place only when whole; never over the program itself.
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
// The copy in the making is named target + this + six random letters.
constexpr const char* kTempMark = ".tmp-";

// The target as the user knows it: the directory KESTRUNE_A names.
std::string ShownTarget(Platform& pf) {
  std::string root = pf.files.getenv ? pf.files.getenv("KESTRUNE_A") : std::string();
  if (root.empty()) root = "$KESTRUNE_A";
  if (root.back() != '/') root += '/';
  return root + kTargetLeaf;
}

// A path cut to width characters: its end, which names the file, after
// "..." (a long KESTRUNE_A must not run over the rows below).
std::string EndThatFits(const std::string& path, int width) {
  size_t w = static_cast<size_t>(width);
  if (path.size() <= w) return path;
  return "..." + path.substr(path.size() - (w - 3));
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
  std::string target;
  if (error == 0) target = ResolveName(pf.files, kTargetName, &error);
  // Writing the copy over the program it is made from would destroy it,
  // and only a regular file (or a new name) is ever replaced.
  if (error == 0 && (PathIsProgramOrOpen(pf.files, target, kHelpFileNo) || PathIsSpecial(pf.files, target)))
    error = kErrPathFileAccess;
  // The copy is made beside the target under a new name and takes the
  // target's place only when it is whole: a copy that fails half way
  // leaves the previous copy as it was.
  std::string temp;
  if (error == 0) error = FileCreateUnique(pf.files, kCopyFileNo, target + kTempMark, kRecLen, &temp);
  RoutineTag(st, pf, "or" + std::string(kTargetName) + NumText(kCopyFileNo) + "w" + NumText(error));

  if (error == 0) {
    FileSkipBytes(pf.files, kHelpFileNo, 0);
    long count = (length + kRecLen - 1) / kRecLen;
    std::string shown;
    for (long r = 1; r <= count; ++r) {
      std::string record;
      GuardedReadRecord(st, pf, record, kHelpFileNo, r, error);
      GuardedWriteRecord(st, pf, record, kCopyFileNo, r, error);
      if (error != 0) break;
      ShowPercent(pf, r, count, shown);
    }
    FileSkipBytes(pf.files, kHelpFileNo, skip);
    // The copy ends where the program ends, with the mode a new file gets
    // and the program's run bits.
    if (error == 0) error = FileCutTo(pf.files, kCopyFileNo, length);
    if (error == 0) error = FileSetCreationMode(pf.files, kCopyFileNo);
    if (error == 0) error = FileCopyRunBits(pf.files, kHelpFileNo, kCopyFileNo);
    if (error == 0) {
      error = FileCommitCopy(pf.files, kCopyFileNo, temp, target);
    } else {
      FileClose(pf.files, kCopyFileNo);
      FileKill(pf.files, temp);
    }
  }

  if (error == 0) {
    Locate(pf.screen, kMessageRow, kMessageCol);
    Print(pf.screen, "    ");
  } else {
    Locate(pf.screen, kMessageRow, kMessageCol);
    Print(pf.screen, EndThatFits(ShownTarget(pf), kCols - kMessageCol + 1));
    ShowErrorMessage(st, pf, error);
  }
  GuardedClose(st, pf, kCopyFileNo);
}

}  // namespace ks
