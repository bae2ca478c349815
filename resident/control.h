// The program's side of resident operation: the F4 handler (prepare, pop
// down, carry on after a pop-up), Esc while resident, and the check for a
// copy that is resident already.
#pragma once

#include <string>

namespace ks {

struct State;
struct Platform;

enum class ResidentStep {
  Stay,    // the program goes on in the foreground
  Gone,    // popped down: the kernel holds the image, this process ends
  Unload,  // unload agreed: the program ends through its exit path
  KernelGone,  // the kernel cannot be reached: the shell ended with it
};

// Set-up calls of the start-up. They stand for DOS mechanics that have no
// counterpart here (refused DOS calls while up, the refusal beep, the mouse
// driver's state, the adapter's fast screen copy): each keeps its place in
// the start-up and does nothing.
void TsrEnableRefusalCodes();
void TsrEnableMouseSave();
void TsrEnableRefusalBeep();
void TsrRequestFastScreenCopy();

// F4 on the data screen.
ResidentStep F4PopDown(State& st, Platform& pf);
// A UI process carries on where the pop-down left off: the return of the
// pop-down with the video mode, the reason and the status.
ResidentStep ResumeAfterPopUp(State& st, Platform& pf, int videoMode, int reason, int status);
// Esc on the data screen while resident: Unload when no job runs in the
// shell, else help 65 is shown and the loop goes on; KernelGone when the
// kernel does not answer.
ResidentStep ResidentEsc(State& st, Platform& pf);

// True when this UI's kernel has closed its socket (it ended).
bool KernelGone(const State& st);
// True when a resident copy of this user answers; its hot key's text and
// terminal are filled in.
bool TsrRegisterInstance(Platform& pf, std::string& label, std::string& terminal);
// The second copy's message: "Already installed; use " + the hot key text on
// row 12, and the terminal the resident copy lives in below it.
void ShowAlreadyInstalled(State& st, Platform& pf, const std::string& label,
                          const std::string& terminal);
// The same message as one line, for a quiet run's standard error.
std::string AlreadyInstalledText(const std::string& label, const std::string& terminal);

}  // namespace ks
