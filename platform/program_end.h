// How the program ends: the end is a value (its exit status) that travels
// up, unwinding every caller on its way, to the one place that ends the
// process (RunProgram), which gives the terminal and the lock back and
// returns the status. Nothing below it exits, and nothing carries on after
// an end.
#pragma once

namespace ks {

struct ProgramEnd {
  int status = 0;
};

// Ends the program with the status: never returns to its caller.
[[noreturn]] inline void EndProgram(int status) { throw ProgramEnd{status}; }

}  // namespace ks
