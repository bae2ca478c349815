// The ways the program ends: the exit path, the timed end and the hang-up.
#include <algorithm>
#include <cstdio>

#include "app/kestrune.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "datascreen/datascreen.h"
#include "resident/control.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

void FatalMessage(Platform& pf, int row, const std::string& text) {
  std::string t = text.size() > 80 ? text.substr(0, 80) : text;
  int col = t.size() >= 80 ? 1 : static_cast<int>(RoundHalfEven((80.0 - t.size()) / 2));
  Locate(pf.screen, row, col < 1 ? 1 : col, false);
  Print(pf.screen, t);
}

namespace {

// The exit path up to the end itself: the store, the files closed and the
// farewell.
void StoreAndSayFarewell(State& st, Platform& pf) {
  // From here on a hang-up or an end request cannot cut the store short.
  if (pf.beginEnd) pf.beginEnd();
  RoutineTag(st, pf, "XD");
  if (!st.sw.quiet) StoreField(st, pf);
  StoreDataFile(st, pf);
  FileCloseAll(pf.files);
  StatusLine(st, pf, kFarewellText);
  // The terminal's own screen comes back at once and would hide the status
  // line: the farewell is left on it instead.
  if (pf.display && !st.sw.quiet) {
    CloseTerminal(pf);
    // Padded to the width, so that a terminal without its own screen (vt100)
    // shows no remnant of the key bar behind the farewell.
    std::printf("\r%-79s\n", kFarewellText);
  }
}

}  // namespace

void ExitPath(State& st, Platform& pf) {
  StoreAndSayFarewell(st, pf);
  PauseAndEnd(st, pf, 0);
}

int QuietRunEnd(State& st, Platform& pf) {
  StoreAndSayFarewell(st, pf);
  // What the end without a pause does, short of handing the end up.
  FlushScreen(pf);
  st.dataLock.Release();
  return st.exitStatus;
}

void KernelGoneEnd(State& st, Platform& pf) {
  if (pf.beginEnd) pf.beginEnd();
  StoreField(st, pf);
  int error = StoreDataFile(st, pf);
  FileCloseAll(pf.files);
  CloseTerminal(pf);
  std::fprintf(stderr, "%s; %s\n", kKernelGoneText,
               error == 0 ? "your time records are stored." : "the data file could not be stored.");
  EndProgram(error == 0 ? 0 : 1);
}

void HangupEnd(State& st, Platform& pf) {
  // Further hang-ups (the kernel's, the shell's) and end requests are only
  // noted from now on: the store below runs to its end.
  if (pf.beginEnd) pf.beginEnd();
  pf.endRequested = true;
  // Nobody is looking any more: store without drawing or waiting for keys
  // (a failed store ends at once, with status 1). The terminal is given
  // back after the store.
  pf.display = nullptr;
  st.sw.quiet = true;
  st.sw.debug = false;
  // Before start-up has read the slots there is nothing of this session to
  // keep, and a store would write empty slots over the file's records.
  if (st.slotsRead) {
    if (st.storeRowEdit) st.storeRowEdit(st);
    StoreField(st, pf);
    StoreDataFile(st, pf);
  }
  FileCloseAll(pf.files);
  CloseTerminal(pf);
  if (st.resident && KernelGone(st)) std::fprintf(stderr, "%s.\n", kKernelGoneText);
  PauseAndEnd(st, pf, 0);
}

}  // namespace ks
