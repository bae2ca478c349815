// Signals while the terminal is ours: hang-up and termination requests and
// resizes are only noted (the key wait acts on them, woken through a pipe);
// fatal signals give the terminal back before the program dies. Once the
// program has begun to end, end requests stay noted only until it exits.
#pragma once

#include <string>
#include <termios.h>

namespace ks {

// Installs the handlers; restoreBytes and mode are what the fatal-signal
// handler writes to fd and sets on it (async-signal-safe calls only).
void InstallTerminalSignals(int fd, const std::string& restoreBytes, const termios& mode);
// Writes the restore bytes and mode once (async-signal-safe); for the
// fatal-signal handler and a sanitizer's death callback.
void EmergencyRestore();
// Puts back the dispositions found at install time (hang-up and
// termination requests stay noted only once HoldEndRequests was called).
void RemoveTerminalSignals();

// From the start of the program's end on: SIGHUP, SIGTERM, SIGINT and SIGQUIT
// are only noted, whether or not the terminal is still ours, so that a
// second hang-up (the kernel's and the shell's) cannot cut the store short.
void HoldEndRequests();

// The read end of a pipe that each noted signal writes a byte to, so a wait
// in poll() wakes for it without a race (-1 before InstallTerminalSignals);
// DrainSignalWake empties it.
int SignalWakeFd();
void DrainSignalWake();

// The signal that asked the program to end (SIGHUP, SIGTERM, SIGINT,
// SIGQUIT), 0 when none; also set when the terminal stops answering.
int PendingHangup();
void NoteHangup(int sig);
void ClearHangup();

// True once after each resize (SIGWINCH).
bool TakeResize();

// Interrupt and quit are ignored while a child (the user's shell) runs,
// as system() does; the second call puts the handlers back.
void IgnoreInterruptsForChild();
void RestoreInterruptsAfterChild();
// In the child before exec: every signal the program changed back to its default.
void ResetSignalsForExec();

}  // namespace ks
