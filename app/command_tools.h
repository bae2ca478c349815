// The long options for scripts (--report, --export, --import): they draw
// nothing, need no terminal and end with status 0, or 1 and one line on
// standard error.
#pragma once

#include <string>

#include "export/formats.h"

namespace ks {

struct State;
struct Platform;

// Runs the long option the switches ask for; returns the exit status.
int RunCommandTool(State& st, Platform& pf);

}  // namespace ks
