// The TSR Control screen: the hot key (hold-down keys and the key picker),
// the phone line, boot pop-down, pop-up record and the idle time-out.
#include "options/options.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// The scan code the keyboard gives a letter key.
uint8_t LetterScan(char c) { return static_cast<uint8_t>(AltScanCode(c)); }

}  // namespace

// Left and Right in KeyPicker step through this order. Entry 0 must stay "None" with code 0, since
// FindKeyChoice falls back to index 0 for a code it can't find.
const KeyChoice kKeyChoices[37] = {
    {"None", 0},
    {"F1", kScanF1},     {"F2", kScanF2},     {"F3", kScanF3},     {"F4", kScanF4},     {"F5", kScanF5},
    {"F6", kScanF6},     {"F7", kScanF7},     {"F8", kScanF8},     {"F9", kScanF9},     {"F10", kScanF10},
    {"a", LetterScan('a')}, {"b", LetterScan('b')}, {"c", LetterScan('c')}, {"d", LetterScan('d')},
    {"e", LetterScan('e')}, {"f", LetterScan('f')}, {"g", LetterScan('g')}, {"h", LetterScan('h')},
    {"i", LetterScan('i')}, {"j", LetterScan('j')}, {"k", LetterScan('k')}, {"l", LetterScan('l')},
    {"m", LetterScan('m')}, {"n", LetterScan('n')}, {"o", LetterScan('o')}, {"p", LetterScan('p')},
    {"q", LetterScan('q')}, {"r", LetterScan('r')}, {"s", LetterScan('s')}, {"t", LetterScan('t')},
    {"u", LetterScan('u')}, {"v", LetterScan('v')}, {"w", LetterScan('w')}, {"x", LetterScan('x')},
    {"y", LetterScan('y')}, {"z", LetterScan('z')},
};

namespace {

// Must equal the bound of kKeyChoices, because the search and the stepping both index up to it.
constexpr int kChoices = 37;

void ShowChoice(State& st, Platform& pf, int row, int col, int i) {
  if (st.sw.quiet) return;
  Locate(pf.screen, row, col, false);
  // The 25 blanks wipe what a longer label left behind: "a" drawn over "F10" would otherwise read
  // "a10".
  Print(pf.screen, std::string(kKeyChoices[i].label) + std::string(25, ' '));
}

// KeyPicker works on the local copy v, so the choice reaches the settings only through the SetByte
// after it returns. That write happens in each mode, so a stored code that isn't in the list
// becomes 0 here.
std::string PressKeyRow(State& st, Platform& pf, const RowDesc& row, int mode) {
  uint8_t v = GetByte(st.sb, row.at);
  std::string key = KeyPicker(st, pf, row.row, kValueCol, v, mode);
  SetByte(st.sb, row.at, v);
  return key;
}

// The rows come from the settings table; the key is picked by its own editor.
constexpr SettingRowHook kHooks[] = {{.at = pos::kPressKey, .edit = PressKeyRow}};
constexpr auto kRows = OptionScreenRows<val::kScreenTsrControl>(kHooks);

const ScreenDesc kScreen{.code = val::kScreenTsrControl, .title = "TSR", .help = msg::kTsrScreen, .rows = kRows, .tag = "0cT",
                         .mayLeave = HotKeyChosen, .spareRow = 2};

}  // namespace

int FindKeyChoice(uint8_t code) {
  for (int i = kChoices - 1; i >= 0; --i)
    if (kKeyChoices[i].code == code) return i;
  return 0;
}

// Look-up returns the label and draws nothing; any other mode but edit draws once and returns "".
// Edit mode loops on Left and Right and hands the first other key back to the caller, with value
// already holding the entry shown.
std::string KeyPicker(State& st, Platform& pf, int row, int col, uint8_t& value, int mode) {
  int i = FindKeyChoice(value);
  value = kKeyChoices[i].code;
  if (mode == kModeLookUp) return kKeyChoices[i].label;
  if (mode != kModeEdit) {
    ShowChoice(st, pf, row, col, i);
    return "";
  }
  EditorKeyBar(st, pf, "M1ensw");
  for (;;) {
    ShowChoice(st, pf, row, col, i);
    std::string key = WaitKey(pf);
    if (key == kKeyRight) i = NextEntry(i, kChoices);
    else if (key == kKeyLeft) i = PreviousEntry(i, kChoices);
    else return key;
    value = kKeyChoices[i].code;
  }
}

// Row and column are 0 because KeyPicker places nothing on the screen in look-up mode. It may
// change press, but that is a local copy, so the stored byte stays as it is.
std::string HotKeyLookUpLabel(State& st, Platform& pf) {
  uint8_t hold = GetByte(st.sb, pos::kHoldDownKeys);
  uint8_t press = GetByte(st.sb, pos::kPressKey);
  return OptionChooser(st, pf, listid::kHoldDownKeys, 0, 0, hold, kModeLookUp) + " + " +
         KeyPicker(st, pf, 0, 0, press, kModeLookUp);
}

// One nonzero byte is enough, so hold-down keys alone or a press key alone pass. With both 0 the
// help number is stored first, as ShowHelp is given no number of its own, and the result is false.
bool HotKeyChosen(State& st, Platform& pf) {
  if (GetByte(st.sb, pos::kHoldDownKeys) != 0 || GetByte(st.sb, pos::kPressKey) != 0) return true;
  SetByte(st.sb, pos::kHelpNumber, msg::kNoHotKey);
  ShowHelp(st, pf);
  return false;
}

const ScreenDesc& TsrControlScreen() { return kScreen; }

}  // namespace ks
