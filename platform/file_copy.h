// What copying the program file asks of the file table beyond records: the
// record numbering of the open source, the same-file test, cutting the
// target to length and carrying the run bits over.
#pragma once

#include <string>

#include "platform/files.h"

namespace ks {

// Bytes of the open file before its record 1 (0 when not open).
long long FileSkippedBytes(const FileTable& ft, int no);

// True when the file open as no is (by device and inode, through any link)
// the running executable or the file open as other.
bool FileIsProgramOrOpen(const FileTable& ft, int no, int other);

// Cuts the open random file to bytes (counted from the start of the file).
// Only a regular file is cut; anything else is left alone.
int FileCutTo(FileTable& ft, int no, long long bytes);

// Gives the regular file open as to the run bits that from has, for each of
// owner, group and others that may read it.
int FileCopyRunBits(FileTable& ft, int from, int to);

}  // namespace ks
