// The guarded file operations: one file statement each, skipped when an
// earlier step of the sequence failed, with the error handed back.
#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "store/guarded.h"
#include "platform/files.h"
#include "store/formats.h"
#include "store/store.h"

namespace ks {

namespace {

// The length of every record read or written here; shorter ones are filled with blanks and longer
// ones cut.
constexpr int kBufferLen = 80;

// Runs one statement unless an error is pending; the first failure is kept,
// with the file it concerned (name, when the system named none) and the
// system's text for it.
template <typename Name, typename Statement>
void Guard(State& st, const StoreContext& sc, Name name, int& error, Statement statement) {
  if (error != 0) return;
  FileSystem::Failure& last = sc.files.fs->lastFailure;
  // Cleared first, so that a path or system error left by an earlier statement is not reported for
  // this one.
  last = {};
  int trapped = statement();
  // Only a positive number is a failure; zero or less leaves error and the failure fields of st
  // alone.
  if (trapped <= 0) return;
  error = trapped;
  st.failedError = trapped;
  // name is called only after a failure, and after the statement has run, so it must still be able
  // to give the name then.
  st.failedName = last.path.empty() ? Trim(name()) : last.path;
  st.failedText = last.err != 0 ? std::strerror(last.err) : "";
}

// The name a numbered file was opened with ("" when it is not open).
std::string OpenName(const StoreContext& sc, int no) {
  auto it = sc.files.open.find(no);
  return it == sc.files.open.end() ? std::string() : it->second.path;
}

}  // namespace

// Takes no pending error and does not go through Guard, so the file is closed even after a failed
// step. A failure shows only in the trace, as a second tag in capitals.
void GuardedClose(State& st, const StoreContext& sc, int no) {
  StoreTrace(st, sc, "cl" + NumText(no));
  int trapped = FileClose(sc.files, no);
  if (trapped > 0) StoreTrace(st, sc, "CL" + NumText(no) + NumText(trapped));
}

void GuardedClosePrinter(State& st, const StoreContext& sc, int no, int& error) {
  StoreTrace(st, sc, "cl" + NumText(no));
  // Fetched before the close, because Guard would ask for the name only afterwards, when the file
  // may no longer be listed as open.
  const std::string name = OpenName(sc, no);
  // A separate error number starting at 0 makes Guard run the close even when error is already
  // set; an earlier error is then kept in error.
  int trapped = 0;
  Guard(st, sc, [&] { return name; }, trapped, [&] { return FileClose(sc.files, no); });
  if (trapped <= 0) return;
  StoreTrace(st, sc, "CL" + NumText(no) + NumText(trapped));
  if (error == 0) error = trapped;
}

void GuardedReadRecord(State& st, const StoreContext& sc, std::string& buffer, int no, long rec,
                       int& error) {
  Guard(st, sc, [&] { return OpenName(sc, no); }, error, [&] {
    std::string out;
    int e = FileReadRecord(sc.files, no, rec, out);
    // The caller's buffer changes only after a good read; on failure or a skipped step it keeps
    // its old contents.
    if (e == 0) {
      out.resize(kBufferLen, ' ');
      buffer = out;
    }
    return e;
  });
  // Traced even when the read was skipped, then with the pending error. Reading record 12 of file
  // 1 without error gives "gr 1 12 0", the blanks coming from NumText.
  StoreTrace(st, sc, "gr" + NumText(no) + NumText(rec) + NumText(error));
}

void GuardedKill(State& st, const StoreContext& sc, const std::string& name, int& error) {
  StoreTrace(st, sc, "kf" + name);
  Guard(st, sc, [&] { return name; }, error, [&] { return FileKill(sc.files, name); });
  StoreTrace(st, sc, "KF" + name + NumText(error));
}

void GuardedOpenAppend(State& st, const StoreContext& sc, const std::string& name, int no,
                       int& error, bool ownName) {
  // The file is opened under the trimmed name, while the trace shows the name as it was passed.
  Guard(st, sc, [&] { return name; }, error, [&] { return FileOpenAppend(sc.files, no, Trim(name), ownName); });
  StoreTrace(st, sc, "oa" + name + NumText(no) + NumText(error));
}

void GuardedOpenOutput(State& st, const StoreContext& sc, const std::string& name, int no,
                       int& error, bool ownName) {
  Guard(st, sc, [&] { return name; }, error, [&] { return FileOpenOutput(sc.files, no, Trim(name), ownName); });
  StoreTrace(st, sc, "oo" + name + NumText(no) + NumText(error));
}

void GuardedOpenRandom(State& st, const StoreContext& sc, const std::string& name, int no,
                       const std::string& mode, int recLen, int& error, bool ownName) {
  Guard(st, sc, [&] { return name; }, error, [&] {
    return FileOpenRandom(sc.files, no, Trim(name), mode == "r", recLen, 0666, ownName);
  });
  StoreTrace(st, sc, "or" + name + NumText(no) + mode + NumText(error));
}

void GuardedWriteRecord(State& st, const StoreContext& sc, const std::string& text, int no,
                        long rec, int& error) {
  Guard(st, sc, [&] { return OpenName(sc, no); }, error, [&] {
    std::string record = text.substr(0, std::min<size_t>(text.size(), kBufferLen));
    record.resize(kBufferLen, ' ');
    return FileWriteRecord(sc.files, no, rec, record);
  });
  StoreTrace(st, sc, "PR" + NumText(no) + NumText(rec) + NumText(error));
}

void GuardedPrintLine(State& st, const StoreContext& sc, int no, const std::string& text,
                      int& error, bool lineEnd) {
  Guard(st, sc, [&] { return OpenName(sc, no); }, error, [&] { return FilePrintLine(sc.files, no, text, lineEnd); });
  StoreTrace(st, sc, "wr" + NumText(no) + NumText(error));
}

void GuardedSync(State& st, const StoreContext& sc, int no, int& error) {
  Guard(st, sc, [&] { return OpenName(sc, no); }, error, [&] { return FileSync(sc.files, no); });
  StoreTrace(st, sc, "fy" + NumText(no) + NumText(error));
}

// Gathers the line and writes only once the piece is full, so the caller must call Flush after the
// last line. With an error pending the line is dropped and not counted.
void LinePieces::Add(State& st, const StoreContext& sc, std::string_view line, int& error) {
  if (error != 0) return;
  if (utf8 < 0) utf8 = FileTakesUtf8(sc.files, no) ? 1 : 0;
  if (utf8) text += Cp437TextToUtf8(line);
  else text.append(line);
  text += "\r\n";
  // The offset just past the line's CR LF, which is also where the next line starts; Flush cuts
  // the piece at these offsets.
  ends.push_back(text.size());
  if (text.size() >= kPieceBytes) Flush(st, sc, error);
}

void LinePieces::Flush(State& st, const StoreContext& sc, int& error) {
  if (error == 0 && !text.empty()) {
    GuardedPrintLine(st, sc, no, text, error, false);
    if (error == 0) {
      kept += static_cast<int>(ends.size());
    } else if (error != kErrDeviceTimeout) {
      // Guard skips everything while an error is set, so it must be cleared before the lines can
      // be tried singly. After a device timeout it stays set and nothing is retried.
      error = 0;
      size_t from = 0;
      for (size_t e : ends) {
        // With ends 10 and 25 this writes bytes 0..9, then 10..24, each with its CR LF. The first
        // failure stops the loop and stays in error for the caller.
        GuardedPrintLine(st, sc, no, text.substr(from, e - from), error, false);
        if (error != 0) break;
        ++kept;
        from = e;
      }
    }
  }
  // Emptied in every case: lines that could not be written are dropped, not kept for a later
  // Flush, and kept tells how many got through.
  text.clear();
  ends.clear();
}

}  // namespace ks
