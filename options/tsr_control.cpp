// The TSR Control screen: the hot key (hold-down keys and the key picker),
// the phone line, boot pop-down, pop-up record and the idle time-out.
#include "options/options.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

const KeyChoice kKeyChoices[37] = {
    {"None", 0}, {"F1", 59}, {"F2", 60}, {"F3", 61}, {"F4", 62}, {"F5", 63}, {"F6", 64},
    {"F7", 65},  {"F8", 66}, {"F9", 67}, {"F10", 68}, {"a", 30}, {"b", 48}, {"c", 46},
    {"d", 32},   {"e", 18},  {"f", 33},  {"g", 34},  {"h", 35},  {"i", 23},  {"j", 36},
    {"k", 37},   {"l", 38},  {"m", 50},  {"n", 49},  {"o", 24},  {"p", 25},  {"q", 16},
    {"r", 19},   {"s", 31},  {"t", 20},  {"u", 22},  {"v", 47},  {"w", 17},  {"x", 45},
    {"y", 21},   {"z", 44},
};

namespace {

constexpr int kChoices = 37;

void ShowChoice(State& st, Platform& pf, int row, int col, int i) {
  if (st.sw.quiet) return;
  Locate(pf.screen, row, col, false);
  Print(pf.screen, std::string(kKeyChoices[i].label) + std::string(25, ' '));
}

std::string PressKeyRow(State& st, Platform& pf, const RowDesc& row, int mode) {
  uint8_t v = GetByte(st.sb, row.at);
  std::string key = KeyPicker(st, pf, row.row, kValueCol, v, mode);
  SetByte(st.sb, row.at, v);
  return key;
}

const RowDesc kRows[] = {
    {.row = 3, .label = "Hold down key(s)", .at = pos::kHoldDownKeys, .kind = RowKind::kChooser,
     .list = listid::kHoldDownKeys, .help = msg::kHoldDownKey},
    {.row = 4, .label = "Press key", .at = pos::kPressKey, .kind = RowKind::kSpecial, .help = msg::kPressKey,
     .edit = PressKeyRow},
    {.row = 5, .label = "Phone line", .at = pos::kPhoneLine, .kind = RowKind::kChooser,
     .list = listid::kPhoneLine, .help = msg::kPhoneLine},
    {.row = 6, .label = "Boot pop down", .at = pos::kBootPopDown, .kind = RowKind::kChooser,
     .list = listid::kYesNo, .help = msg::kBootPopDown},
    {.row = 7, .label = "Pop up open rec", .at = pos::kPopUpOpenRec, .kind = RowKind::kChooser,
     .list = listid::kYesNo, .help = msg::kPopUpOpenRec},
    {.row = 8, .label = "Time out pop up", .at = pos::kTimeOutPopUp, .kind = RowKind::kStepper,
     .min = 0, .max = 60, .step = 1, .help = msg::kTimeOutPopUp},
};

const ScreenDesc kScreen{.code = val::kScreenTsrControl, .title = "TSR", .help = msg::kTsrScreen, .rows = kRows, .tag = "0cT",
                         .mayLeave = HotKeyChosen, .spareRow = 2};

}  // namespace

int FindKeyChoice(uint8_t code) {
  for (int i = kChoices - 1; i >= 0; --i)
    if (kKeyChoices[i].code == code) return i;
  return 0;
}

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

std::string HotKeyLookUpLabel(State& st, Platform& pf) {
  uint8_t hold = GetByte(st.sb, pos::kHoldDownKeys);
  uint8_t press = GetByte(st.sb, pos::kPressKey);
  return OptionChooser(st, pf, listid::kHoldDownKeys, 0, 0, hold, kModeLookUp) + " + " +
         KeyPicker(st, pf, 0, 0, press, kModeLookUp);
}

bool HotKeyChosen(State& st, Platform& pf) {
  if (GetByte(st.sb, pos::kHoldDownKeys) != 0 || GetByte(st.sb, pos::kPressKey) != 0) return true;
  SetByte(st.sb, pos::kHelpNumber, msg::kNoHotKey);
  ShowHelp(st, pf);
  return false;
}

const ScreenDesc& TsrControlScreen() { return kScreen; }

}  // namespace ks
