// A lock that keeps a second copy of the program off the same data file. It
// is held on a file beside the data file (base + ".lck"), so it is not lost
// when a store renames a new data file over the old one.
#pragma once

#include <string>

namespace ks {

// Takes the lock for the data file dataPath (a path ending in ".dat" or any
// other name; the lock file is that name without ".dat" + ".lck"). Returns a
// handle (>= 0) or -1 with a one-line message naming the file: held by
// another run, or the lock file cannot be made.
int AcquireDataLock(const std::string& dataPath, std::string& message);
// Gives the lock back (the lock file stays; it holds nothing).
void ReleaseDataLock(int handle);
// The lock file's name for a data file.
std::string DataLockName(const std::string& dataPath);

}  // namespace ks
