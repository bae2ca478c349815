// The error message: the help message chosen by the error number, with the
// number in the corner of the help area; and the blink switch of the screen.
#include <algorithm>
#include <cstdio>

#include "ui/ui.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

namespace {

// Columns 1..75 of the last help line; the error number stands at 77.
constexpr size_t kFailureWidth = 75;

}  // namespace

std::string FailureLine(const std::string& name, const std::string& text, size_t width) {
  const std::string tail = text.empty() ? std::string() : ": " + text;
  std::string shown = name;
  // A long path loses its start: the file's own name and the text stay.
  if (shown.size() + tail.size() > width) {
    const size_t room = width > tail.size() + 3 ? width - tail.size() - 3 : 0;
    shown = "..." + shown.substr(shown.size() - std::min(room, shown.size()));
  }
  std::string line = (shown + tail).substr(0, width);
  line.resize(width, ' ');
  return line;
}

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
  if (st.failedError == error && !st.failedName.empty()) {
    // What really failed (the file or device and the system's text) takes
    // the place of the message's last line.
    Locate(pf.screen, 24, 1);
    Print(pf.screen, FailureLine(HostTextToCp437(st.failedName), HostTextToCp437(st.failedText),
                                 kFailureWidth));
  }
  st.failedError = 0;
  char number[16];
  std::snprintf(number, sizeof number, "%3d", error);
  Locate(pf.screen, 24, 77);
  Print(pf.screen, std::string(number).substr(0, 4));  // never past column 80
  error = 0;
}

void EnableBlink(Platform& pf) { pf.screen.blinkEnabled = true; }

}  // namespace ks
