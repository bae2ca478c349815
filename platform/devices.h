// Inside the file table: the port names (LPT1.., COM1..) and opening a
// port's device for output.
#pragma once

#include <string>

#include "platform/files.h"

namespace ks {

// "lpt1".."lpt5", "com1".."com4" with an optional ":"; 0 when not a device.
// Returns the port number, *lpt set for printer ports.
int DeviceNumber(const std::string& name, bool* lpt);

// Opens a port's device for output. A default device must exist and be a
// device (an absent printer is a timeout, never a new file); a path the
// user mapped the port to may be a plain file, created and appended to.
// The open never waits for a modem line or takes the device as the
// program's terminal; a write waits a few seconds at most (WriteAll).
int OpenDevice(FileSystem& fs, const std::string& path, bool userSet, OpenFile& f);

}  // namespace ks
