// The user's terminal as the program's screen and keyboard (ncursesw), and
// the system platform for runs without a terminal.
#pragma once

#include <string>

#include "platform/platform.h"

namespace ks {

// Fills pf for a run on this machine without a terminal: system clock, the
// process environment and the file table. Keys answer
// Esc (nothing is ever typed).
void InitSystemPlatform(Platform& pf);

// Takes the terminal: ncursesw display, keys, hang-up and termination
// signals routed to pf.onHangup, the terminal restored on every way out.
// False with a one-line reason when standard input or output is not a
// terminal or curses cannot start.
bool OpenTerminal(Platform& pf, std::string& error);

// Gives the terminal back (safe to call more than once, or without a terminal).
void CloseTerminal(Platform& pf);

// The bytes that give the terminal back as CloseTerminal does ("" without
// a terminal), for another process to send when this one cannot.
std::string TerminalRestoreBytes(const Platform& pf);

// True when the terminal shows colours (else the program uses video mode 7).
bool TerminalHasColour(const Platform& pf);

}  // namespace ks
