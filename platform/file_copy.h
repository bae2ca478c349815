// What copying the program file asks of the file table beyond records: the
// record numbering of the open source, the same-file test, cutting the
// copy to length, its mode and run bits, and putting the finished copy in
// place of the target.
#pragma once

#include <string>

#include "platform/files.h"

namespace ks {

// Bytes of the open file before its record 1 (0 when not open).
long long FileSkippedBytes(const FileTable& ft, int no);

// True when the file path names (by device and inode, through any link) is
// the running executable or the file open as other.
bool PathIsProgramOrOpen(const FileTable& ft, const std::string& path, int other);

// True when something other than a regular file (a device, a FIFO, a
// directory; also behind a link) has that name. A missing name is not.
bool PathIsSpecial(const FileTable& ft, const std::string& path);

// Gives the open file the permission bits a new file gets (0666 less the
// umask).
int FileSetCreationMode(FileTable& ft, int no);

// Makes the finished copy open as no durable, closes it and renames temp
// over target (a link there is replaced, never followed). On any failure
// temp is removed and target stays as it was.
int FileCommitCopy(FileTable& ft, int no, const std::string& temp, const std::string& target);

// Cuts the open random file to bytes (counted from the start of the file).
// Only a regular file is cut; anything else is left alone.
int FileCutTo(FileTable& ft, int no, long long bytes);

// Gives the regular file open as to the run bits that from has, for each of
// owner, group and others that may read it.
int FileCopyRunBits(FileTable& ft, int from, int to);

}  // namespace ks
