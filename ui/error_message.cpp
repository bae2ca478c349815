// The error message: the help message chosen by the error number, with the
// number in the corner of the help area; and the blink switch of the screen.
#include <cstdio>

#include "ui/ui.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

void ShowHelpLines(State& st, Platform& pf, long first) {
  for (int k = 1; k <= 3; ++k) {
    // A record the file does not hold shows as a blank line.
    std::string buffer(80, ' ');
    int error = 0;
    GuardedReadRecord(st, pf, buffer, kHelpFileNo, first + k, error);
    Locate(pf.screen, 21 + k, 1);
    Print(pf.screen, buffer);
  }
}

void ShowHelpMessage(State& st, Platform& pf, int n) {
  ShowHelpLines(st, pf, GetPair(st.sb, pos::kHelpBase) + 3L * n - 3);
  SetByte(st.sb, pos::kSavedHelpNumber, static_cast<uint8_t>(n));
  SetByte(st.sb, pos::kHelpNumber, 0);
}

void ShowErrorMessage(State& st, Platform& pf, int& error) {
  RoutineTag(st, pf, "erm" + NumText(error));
  const int n = ErrorHelpMessage(error);
  SetByte(st.sb, pos::kHelpNumber, static_cast<uint8_t>(n));
  WarningBeep(st, pf);
  // As F1 shows the selected message (an error's message never ends the
  // program).
  RoutineTag(st, pf, "FK1");
  ShowHelpMessage(st, pf, n);
  SetByte(st.sb, pos::kHelpState, val::kHelpShowing);
  char number[16];
  std::snprintf(number, sizeof number, "%3d", error);
  Locate(pf.screen, 24, 77);
  Print(pf.screen, std::string(number).substr(0, 4));  // never past column 80
  error = 0;
}

void EnableBlink(Platform& pf) { pf.screen.blinkEnabled = true; }

}  // namespace ks
