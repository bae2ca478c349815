// Inside the file table: printer commands ("|command") and the timed
// writes of ports, FIFOs and commands, each wait bounded.
#pragma once

#include <cstddef>
#include <string>

#include "platform/files.h"

namespace ks {

// Writes all of data to fd, retrying short writes. A device, FIFO or
// command (pipe) is written without blocking: a closed pipe reports EPIPE
// instead of killing the program, and a write that makes no progress for
// timeoutMs (a printer off line, a serial line without carrier, a command
// or reader that takes nothing) gives ETIMEDOUT rather than waiting for
// ever, as does an end request during the wait. An errno, 0 when all went.
int WriteAll(FileSystem& fs, int fd, const char* data, size_t n, bool device, int timeoutMs);

// Starts a printer command with /bin/sh; the write end of a pipe to its
// standard input goes into f. The command runs in a session of its own with
// its output thrown away, so nothing it says can reach the program's
// terminal, and with the signals the program changed back at their defaults.
int StartCommand(const std::string& command, OpenFile& f);

// Closes a command's pipe and waits for it: a non-zero status failed the
// print. A command that has stopped taking its input (stalled), is still
// running timeoutMs after its input ended, or outlives an end request is
// ended: SIGTERM, then SIGKILL, to its whole process group.
int EndCommand(const OpenFile& f, int timeoutMs);

}  // namespace ks
