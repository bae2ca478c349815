// Context help: the selected help message on rows 22 to 24, the manual on a
// second F1, and the tidy-up of the help area before a key is handled.
#include "ui/ui.h"
#include "ui/viewer.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

namespace {


void OpenManual(State& st, Platform& pf) {
  // Kept here rather than re-read afterwards: an error message shown inside
  // the viewer selects its own message and must not replace this one.
  uint8_t saved = GetByte(st.sb, pos::kSavedHelpNumber);
  ViewerState v;
  v.fileNo = kHelpFileNo;
  v.letters = kManualBarLetters;
  v.colour = GetByte(st.sb, pos::kColors);
  v.first = GetPair(st.sb, pos::kManualBase);
  v.top = GetPair(st.sb, pos::kManualPosition);
  ManualViewer(st, pf, v);
  SetPair(st.sb, pos::kManualPosition, static_cast<int>(v.top));
  pf.keys->Drain();
  SetByte(st.sb, pos::kHelpNumber, saved);
  SetByte(st.sb, pos::kSavedHelpNumber, 0);
}

}  // namespace

void ShowHelp(State& st, Platform& pf) {
  RoutineTag(st, pf, "FK1");
  int n = GetByte(st.sb, pos::kHelpNumber);
  // The messages for an implausible system date: shown blinking, then the end.
  bool fatal = n == msg::kTimeBackwards || n == msg::kDateTooEarly;
  if (n > 0) {
    if (fatal) {
      uint8_t c = GetByte(st.sb, pos::kColors);
      SetColor(pf.screen, c / 8 + 16, c % 8);
    }
    ShowHelpMessage(st, pf, n);
  } else {
    OpenManual(st, pf);
  }
  if (fatal) PauseAndEnd(st, pf, 3);
  SetByte(st.sb, pos::kHelpState, val::kHelpShowing);
}

void HelpTidy(State& st, Platform& pf) {
  uint8_t state = GetByte(st.sb, pos::kHelpState);
  if (state == val::kHelpShowing) {
    Locate(pf.screen, 22, 1);
    Print(pf.screen, std::string(240, ' '));
    SetByte(st.sb, pos::kHelpState, val::kHelpClear);
    const bool running = GetByte(st.sb, pos::kRecordState) == val::kRecordOpen;
    FunctionKeyBar(st, pf, DataBarLetters(st, kHelpBarLetters, running), GetByte(st.sb, pos::kColors));
  } else if (state == val::kHelpPending) {
    ShowHelp(st, pf);
  }
}

}  // namespace ks
