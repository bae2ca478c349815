// The main loop: one key at a time to the handler of that key.
#include "app/kestrune.h"
#include "export/export.h"
#include "ui/ui.h"
#include "options/options.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "resident/control.h"
#include "report/report.h"
#include "datascreen/datascreen.h"
#include "store/store.h"

namespace ks {

namespace {


bool InKeyField(const State& st) { return GetByte(st.sb, pos::kCurrentField) < 4; }

void HelpKey(State& st, Platform& pf) {
  // A second F1 opens the manual over the data screen; the message the
  // first F1 showed is the one F1 shows again after the manual.
  if (GetByte(st.sb, pos::kHelpNumber) == 0) {
    uint8_t explained = GetByte(st.sb, pos::kSavedHelpNumber);
    if (!LeaveDataScreen(st, pf)) return;
    SetByte(st.sb, pos::kSavedHelpNumber, explained);
  }
  FunctionKeyBar(st, pf, SafetyBarLetters(st, kHelpBarLetters), GetByte(st.sb, pos::kColors));
  ShowHelp(st, pf);
  if (GetByte(st.sb, pos::kSavedHelpNumber) == 0) {
    BackToDataScreen(st, pf);
  }
  st.key.clear();  // the help display's own keys are not for the loop
}

// F4: pop down (the first time the program goes resident). Once the kernel
// holds the image this process has nothing left to do.
void PopDownKey(State& st, Platform& pf) {
  if (!LeaveDataScreen(st, pf)) return;
  ResidentStep step = F4PopDown(st, pf);
  if (step == ResidentStep::Gone) EndPoppedDown(st, pf);
  if (step == ResidentStep::KernelGone) KernelGoneEnd(st, pf);
}

void ExportKey(State& st, Platform& pf) {
  if (!LeaveDataScreen(st, pf)) return;
  ComputeAllTotals(st, pf);
  ExportScreen(st, pf);
}

// F9: the Print screen, after the pending field edit is stored.
void ReportKey(State& st, Platform& pf) {
  if (!LeaveDataScreen(st, pf)) return;
  ComputeAllTotals(st, pf);
  ReportSettings(st, pf);
  SetByte(st.sb, pos::kScreenCode, 'M');
}

void ShellKey(State& st, Platform& pf) {
  if (!LeaveDataScreen(st, pf)) return;
  if (pf.display) pf.display->RunShell();
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
  RefreshScreen(st, pf);
}

void TabKey(State& st, Platform& pf) {
  if (InKeyField(st)) CycleKeyValue(st, pf, true);
  else JumpRight(st, pf);
}

void ShiftTabKey(State& st, Platform& pf) {
  if (InKeyField(st)) CycleKeyValue(st, pf, false);
  else JumpLeft(st, pf);
}

void StartKey(State& st, Platform& pf) { StartRecord(st, pf, false); }

struct KeyAction {
  std::string key;
  void (*action)(State&, Platform&);
};

const KeyAction kKeyTable[] = {
    {kKeyUp, KeyUp},
    {kKeyLeft, MoveLeft},
    {kKeyRight, MoveRight},
    {kKeyDown, KeyDown},
    {kKeyIns, ToggleInsert},
    {kKeyDel, DeleteChar},
    {kKeyHome, KeyHome},
    {kKeyEnd, KeyEnd},
    {kKeyPgUp, KeyPgUp},
    {kKeyPgDn, KeyPgDn},
    {kKeyTab, TabKey},
    {kKeyEnter, JumpRight},
    {kKeyShiftTab, ShiftTabKey},
    {kKeyBackspace, BackspaceKey},
    {KeyF(1), HelpKey},
    {KeyF(2), ExportKey},
    {KeyF(4), PopDownKey},
    {KeyF(5), StartKey},
    {KeyF(6), StopRecord},
    {KeyF(7), DeleteOrArm},
    {kKeyShiftF7, PurgeRecords},
    {KeyF(8), NewLine},
    {KeyF(9), ReportKey},
    {KeyF(10), OptionsMenu},
    {kKeyAltF4, ShellKey},
};

bool IsSeparatorKey(const State& st, const std::string& key) {
  if (key.size() != 1) return false;
  int field = GetByte(st.sb, pos::kCurrentField);
  if (field < 1 || field > 9) return false;
  return static_cast<unsigned char>(key[0]) == Ft(st, field, kFtSepChar);
}

void PlaceCursor(State& st, Platform& pf) {
  Locate(pf.screen, GetByte(st.sb, pos::kCursorRow), GetByte(st.sb, pos::kCursorCol), true);
  CursorShape(pf.screen, GetByte(st.sb, pos::kInsertMode), 7);
}

}  // namespace

void DispatchKey(State& st, Platform& pf, const std::string& key) {
  if (key.empty() || key == kKeyEsc) return;
  if (IsSeparatorKey(st, key)) return SeparatorKey(st, pf);
  for (const KeyAction& a : kKeyTable)
    if (a.key == key) return a.action(st, pf);
  TypeChar(st, pf, key);
}

void MainLoop(State& st, Platform& pf) {
  SetByte(st.sb, pos::kScreenCode, 'M');
  int shown = -1;
  while (true) {
    if (st.key == kKeyEsc) {
      // While resident, Esc asks the kernel whether the program may go.
      ResidentStep step = st.resident ? ResidentEsc(st, pf) : ResidentStep::Unload;
      if (step == ResidentStep::Unload) break;
      if (step == ResidentStep::KernelGone) KernelGoneEnd(st, pf);
      st.key.clear();
    }
    PlaceCursor(st, pf);
    std::string key = st.key;
    st.key.clear();
    DispatchKey(st, pf, key);
    // A handler may leave the next key in st.key; otherwise read one.
    if (st.key.empty()) st.key = PollKey(pf);
    if (st.key.empty()) st.key = IdleLoop(st, pf, shown);
  }
  ExitPath(st, pf);
}

void PlaceMainCursor(State& st, Platform& pf) { PlaceCursor(st, pf); }

}  // namespace ks
