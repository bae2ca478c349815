// A help message shown at once, the answer to a key that means nothing and
// the note for a character the data file cannot hold.
#include "ui/ui.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

void ShowHelpNow(State& st, Platform& pf, int n) {
  SetByte(st.sb, pos::kHelpNumber, static_cast<uint8_t>(n));
  ShowHelp(st, pf);
}

void InvalidKey(State& st, Platform& pf) {
  if (!st.sw.quiet) SetColor(pf.screen, 15, 0);
  ShowHelpNow(st, pf, msg::kInvalidKey);
  if (!st.sw.quiet) SetColorByte(pf, GetByte(st.sb, pos::kColors));
  WarningBeep(st, pf);
}

namespace {

// Says which character was refused, before the reason.
constexpr std::string_view kRefusedNote = " cannot be stored; the data file holds the letters of code page 437";

}  // namespace

void RefusedCharacter(State& st, Platform& pf, const std::string& utf8) {
  if (!st.sw.quiet) {
    SetColor(pf.screen, 15, 0);
    Locate(pf.screen, 22, 1, false);
    Print(pf.screen, std::string(3 * kCols, ' '));
    const int width = 1 + static_cast<int>(kRefusedNote.size());
    Locate(pf.screen, 23, HalfEven((kCols - width) / 2.0), false);
    char32_t c = FirstCodePoint(utf8);
    PrintGlyph(pf.screen, c ? c : U'?');
    Print(pf.screen, kRefusedNote);
    SetColorByte(pf, GetByte(st.sb, pos::kColors));
  }
  // The help area stands as after InvalidKey's message: the refused-key
  // message counts as the one shown, and the next store clears the area.
  SetByte(st.sb, pos::kSavedHelpNumber, static_cast<uint8_t>(msg::kInvalidKey));
  SetByte(st.sb, pos::kHelpNumber, 0);
  SetByte(st.sb, pos::kHelpState, val::kHelpShowing);
  WarningBeep(st, pf);
}

void RefuseKey(State& st, Platform& pf, const std::string& key) {
  if (IsForeign(key)) RefusedCharacter(st, pf, ForeignText(key));
  else InvalidKey(st, pf);
}

}  // namespace ks
