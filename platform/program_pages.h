// Giving back the pages of the program's own code and constants that a
// long-lived process has mapped but no longer uses.
#pragma once

#include <poll.h>

namespace ks {

// Unmaps the program's own code and constants from this process (a
// process that runs for hours keeps only what it touches afterwards: the
// loader and the start-up mapped far more), and of the tables made
// read-only after relocation the pages relocation never wrote. Nothing is
// lost: those pages were never written and come back from the file at
// their next use. The writable data and the relocated pages stay as they
// are.
void ReleaseProgramPages();

// The same, then poll(fds, n, timeoutMs) at once: nothing of the program
// runs between the two but the few pages of the call itself, which stay
// mapped. A page touched again is mapped with its neighbours (the kernel
// maps around a fault), so any code run after the release, right up to
// the wait, would bring back far more than itself.
int ReleaseProgramPagesAndPoll(pollfd* fds, nfds_t n, int timeoutMs);

}  // namespace ks
