// Context help: the selected help message on rows 22 to 24, the manual on a
// second F1, and the tidy-up of the help area before a key is handled.
#include "app/kestrune.h"
#include "error_ck/error_ck.h"
#include "help/help.h"
#include "platform/platform.h"
#include "store/store.h"
#include "utility/utility.h"

namespace ks {

namespace {

constexpr int kHelpFile = 1;
// Messages for an implausible system date: shown blinking, then the end.
constexpr int kTimeBackwards = 10;
constexpr int kDateTooEarly = 58;
constexpr const char* kManualLetters = "MnsudfpHE9";
constexpr const char* kClearedBarLetters = "12Q45790nsewudHEIDT";

void OpenManual(State& st, Platform& pf) {
  // Kept here rather than re-read afterwards: an error message shown inside
  // the viewer selects its own message and must not replace this one.
  uint8_t saved = GetByte(st.sb, pos::kSavedHelpNumber);
  ViewerState v;
  v.fileNo = kHelpFile;
  v.letters = kManualLetters;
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
  bool fatal = n == kTimeBackwards || n == kDateTooEarly;
  if (n > 0) {
    if (fatal) {
      uint8_t c = GetByte(st.sb, pos::kColors);
      SetColor(pf.screen, c / 8 + 16, c % 8);
    }
    ShowHelpLines(st, pf, GetPair(st.sb, pos::kHelpBase) + 3L * n - 3);
    SetByte(st.sb, pos::kSavedHelpNumber, static_cast<uint8_t>(n));
    SetByte(st.sb, pos::kHelpNumber, 0);
  } else {
    OpenManual(st, pf);
  }
  if (fatal) PauseAndEnd(st, pf, 3);
  SetByte(st.sb, pos::kHelpState, 's');
}

void ShowHelpLines(State& st, Platform& pf, long first) {
  for (int k = 1; k <= 3; ++k) {
    // A record the file does not hold shows as a blank line.
    std::string buffer(80, ' ');
    int error = 0;
    GuardedReadRecord(st, pf, buffer, kHelpFile, first + k, error);
    Locate(pf.screen, 21 + k, 1);
    Print(pf.screen, buffer);
  }
}

void HelpTidy(State& st, Platform& pf) {
  uint8_t state = GetByte(st.sb, pos::kHelpState);
  if (state == 's') {
    Locate(pf.screen, 22, 1);
    Print(pf.screen, std::string(240, ' '));
    SetByte(st.sb, pos::kHelpState, ' ');
    std::string letters = kClearedBarLetters;
    if (GetByte(st.sb, pos::kRecordState) == 'o') letters += '6';
    FunctionKeyBar(st, pf, SafetyBarLetters(st, letters), GetByte(st.sb, pos::kColors));
  } else if (state == 'h') {
    ShowHelp(st, pf);
  }
}

}  // namespace ks
