// Numbered files as the program uses them (1 executable, 3 data file, 4 a
// report, export or print run, 99 a copy target), with the program's error
// numbers in place of errno. Nothing here throws: every operation returns an
// error number, 0 for success.
#pragma once

#include <cstdio>
#include <functional>
#include <sys/types.h>
#include <map>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace ks {

// Error numbers of the file layer.
enum : int {
  kErrDeviceTimeout = 24,
  kErrBadFileNameOrNumber = 52,
  kErrFileNotFound = 53,
  kErrDeviceIo = 57,
  kErrDiskFull = 61,
  kErrPastEnd = 62,
  kErrBadFileName = 64,
  kErrTooManyFiles = 67,
  kErrPermissionDenied = 70,
  kErrDiskNotReady = 71,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
};

// The program's file numbers.
enum : int {
  kHelpFileNo = 1,     // the executable, open for its HelpStore block
  kDataFileNo = 3,     // the data file while it is open
  kPrinterFileNo = 4,  // a report, export or print run (printer or report file)
  kCopyFileNo = 99,    // the target of a program copy
};

enum class FileMode { Random, Output, Append };

struct OpenFile {
  int fd = -1;
  int command = 0;        // a printer that is a command ("|lp"): its process id
  FileMode mode = FileMode::Random;
  bool readOnly = false;
  bool device = false;    // printer or serial port
  bool timed = false;     // a FIFO or device named as a file: writes are timed
  bool stalled = false;   // a write made no progress in time (a command is ended)
  int recLen = 80;
  long lastRecord = 0;    // record number last read or written
  long long skip = 0;     // bytes of the file before record 1
  std::string path;       // host path (or command) actually opened
  // Bytes read ahead from record 1 on (FileReadAhead), served to the reads
  // until anything is written or the file is closed; aheadWhole: they reach
  // the end of the file.
  std::string ahead;
  bool aheadWhole = false;
  // A file whose bytes cannot change while it is open (the program's own
  // image): the last run of whole records read from it, from byte keptAt
  // of the file, is kept and serves the same reads again (FileKeepReads).
  bool keepReads = false;
  long long keptAt = 0;
  std::string kept;
  // The size the open found (-1: not known); FileLength uses it only for a
  // file whose reads are kept.
  long long openedSize = -1;
};

// The operations the test hook can make fail.
enum class FileFault { OpenOrWrite, Read, SetMode, Sync };

// Closes every file it still holds when it goes.
struct FileTable {
  FileTable() = default;
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;
  ~FileTable();
  std::map<int, OpenFile> open;
  // The file system every file of the table lives on (file_system.h).
  FileSystem* fs = &PosixFiles();
  // Environment for the device mapping (the variables envPrefix + "LPT1"..,
  // + "COM1".., + "A"); "" when unset.
  std::function<std::string(const std::string&)> getenv;
  // The program's prefix of those variables, given by the program; none
  // (the ports' default devices, no drive A) when empty.
  std::string envPrefix;
  // Test hook: when non-zero, an operation of the kind injectOn (on file
  // number injectNo, 0 for any) fails with this errno, once, after
  // injectSkip of them have gone through (by default the next write or
  // open of any file).
  int injectErrno = 0;
  FileFault injectOn = FileFault::OpenOrWrite;
  int injectSkip = 0;
  int injectNo = 0;
  // Test hook: the name endings FileCreateUnique tries (random when unset).
  std::function<std::string()> nameSuffix;
  // Set when a printer command has ended: something other than the
  // screen's renderer may have reached the terminal (the next flush
  // repaints the whole screen and clears it).
  bool terminalTouched = false;
  // How long a write to a port, a FIFO or a printer command may go without
  // progress, and how long a printer command may take to end once its
  // input is closed, before the output fails with 24 (the command is then
  // ended). An end request (hang-up, SIGTERM) cuts every such wait short.
  int deviceWriteTimeoutMs = 5000;
  // False for scratch files that need not survive a crash (a fuzz run): the
  // syncs of files and directories are then left out.
  bool durable = true;
};

// The directory holding path: "." when it has no "/", "/" for the root.
std::string ParentDir(const std::string& path);

// errno (after a failed call on path) to the program's error number; fs
// tells a missing file from a missing directory.
int ErrorFromErrno(int err, const std::string& path, FileSystem& fs = PosixFiles());

// The host path (or "|command") for a program file or device name:
// "Lpt1".."Lpt5", "Com1".."Com4" (any case, optional ":") and "A:..." map
// through the environment; other names are POSIX paths. Returns "" with
// *error = 71 for drive A when no drive is mapped or its directory is absent.
// *userSet (when given) tells a port mapped by the environment from a port's
// default device.
std::string ResolveName(const FileTable& ft, const std::string& name, int* error,
                        bool* userSet = nullptr);

// Random access with fixed-length records; a missing file is created (with
// createMode, less the umask) unless read-only. Only a regular file opens:
// a directory, device, FIFO or socket (also behind a link) is refused with
// 75 before anything is read or written.
// ownName: the program made the name up itself (a report file, the default
// export file, the first-run files), so a link at that name is never
// followed (75) and a new file is created only where no name exists. A name
// the user typed or set keeps following links.
int FileOpenRandom(FileTable& ft, int no, const std::string& name, bool readOnly, int recLen,
                   mode_t createMode = 0666, bool ownName = false);
// Creates a new random file under a name that did not exist: prefix + six
// random letters, with O_EXCL and O_NOFOLLOW (never an existing file or a
// planted link), mode 0600. *made is the name created.
int FileCreateUnique(FileTable& ft, int no, const std::string& prefix, int recLen, std::string* made);
// Sets the permission bits of an open file.
int FileSetMode(FileTable& ft, int no, mode_t mode);
// Makes an open file's contents durable (for a report or export file its
// directory entry too). 0 for printers, serial lines, commands and other
// devices, which hold nothing to sync.
int FileSync(FileTable& ft, int no);
// Reads record rec (1-based) into out (recLen bytes). Past the end: 62.
int FileReadRecord(FileTable& ft, int no, long rec, std::string& out);
// Reads records first .. first + count - 1 in one go (fewer at the end of
// the file); out holds whole records only. None there: 62.
int FileReadSpan(FileTable& ft, int no, long first, long count, std::string& out);
// As FileReadSpan, but served without a copy from the bytes read ahead when
// they hold the records (else read into spare): out then shows them until
// the next write, read-ahead or close of the file.
int FileViewSpan(FileTable& ft, int no, long first, long count, std::string& spare, std::string_view& out);
// Reads up to maxBytes from record 1 on in one go and keeps them for the
// record reads that follow (what they return is what they would read from
// the file); a write through the table or FileForgetAhead lets them go.
int FileReadAhead(FileTable& ft, int no, size_t maxBytes);
void FileForgetAhead(FileTable& ft, int no);
// The same, handing the bytes read ahead (their memory) to the caller.
std::string FileTakeAhead(FileTable& ft, int no);
// Marks a random file as one whose bytes stay as they are while it is open:
// its reads are then kept (a few records' worth) and read again from memory.
int FileKeepReads(FileTable& ft, int no);
// Writes text (cut or padded with spaces to recLen) as record rec.
int FileWriteRecord(FileTable& ft, int no, long rec, const std::string& text);
// Makes record 1 of an open random file start this many bytes into it
// (the HelpStore numbers its records from a point inside the executable).
int FileSkipBytes(FileTable& ft, int no, long long bytes);
// Writes whole records (data's length a multiple of recLen) from record
// first on, in one go.
int FileWriteSpan(FileTable& ft, int no, long first, const std::string& data);
// Length in bytes after the skipped part (-1 when the file is not open).
long FileLength(const FileTable& ft, int no);
// Sequential output (created or emptied) and append (created when missing).
// A port opens its device: a default device (/dev/lp0, /dev/ttyS0, ...)
// must exist as a device, else 24; a path set in the environment is
// appended to and may be created; "|command" runs the command with the
// output on its standard input and its own output thrown away (a command
// that cannot run or ends with a non-zero status fails with 24, at the
// latest when the file is closed; one that has not ended by then within
// the device timeout is ended, with its process group, and fails with 24).
// ownName as for FileOpenRandom (files only; devices and commands are named
// by the user).
int FileOpenOutput(FileTable& ft, int no, const std::string& name, bool ownName = false);
int FileOpenAppend(FileTable& ft, int no, const std::string& name, bool ownName = false);
// Whether what goes to file no is read by Linux tools, which take UTF-8: a
// printer command, a regular file, a FIFO. A character device (a printer
// or serial port) takes the PC's single bytes.
bool FileTakesUtf8(const FileTable& ft, int no);
// Writes text followed by CR LF (or text alone with lineEnd false).
int FilePrintLine(FileTable& ft, int no, const std::string& text, bool lineEnd = true);
int FileClose(FileTable& ft, int no);
void FileCloseAll(FileTable& ft);
bool FileIsOpen(const FileTable& ft, int no);
// Deletes every file matching a name whose last component may hold the
// wildcards * and ? (DOS style, for example base + ".0*"). No match: 53.
int FileKill(FileTable& ft, const std::string& pattern);

}  // namespace ks
