// The data screen's key table: one key at a time to the handler of that
// key; the keys that open another screen say so to the loop above.
#include "datascreen/datascreen.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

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

// F4: pop down (the first time the program goes resident).
KeyReaction PopDownKey(State& st, Platform& pf) {
  if (!LeaveDataScreen(st, pf)) return KeyReaction::kNone;
  return KeyReaction::kPopDown;
}

// F2 and F9: the export and Print screens read the stored totals.
KeyReaction ExportKey(State& st, Platform& pf) {
  if (!LeaveDataScreen(st, pf)) return KeyReaction::kNone;
  ComputeAllTotals(st, pf);
  return KeyReaction::kExport;
}

KeyReaction ReportKey(State& st, Platform& pf) {
  if (!LeaveDataScreen(st, pf)) return KeyReaction::kNone;
  ComputeAllTotals(st, pf);
  return KeyReaction::kReport;
}

// F10: the options menu stores the pending edit itself.
KeyReaction OptionsKey(State&, Platform&) { return KeyReaction::kOptions; }

Redraw ShellKey(State& st, Platform& pf) {
  if (!LeaveDataScreen(st, pf)) return Redraw::kNothing;
  if (pf.display) pf.display->RunShell();
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
  return Redraw::kRefresh;
}

void TabKey(State& st, Platform& pf) {
  if (InKeyField(st)) CycleKeyValue(st, pf, true);
  else JumpRight(st, pf);
}

void ShiftTabKey(State& st, Platform& pf) {
  if (InKeyField(st)) CycleKeyValue(st, pf, false);
  else JumpLeft(st, pf);
}

Redraw StartKey(State& st, Platform& pf) { return StartRecord(st, pf, false); }

struct KeyAction {
  std::string key;
  KeyReaction (*action)(State&, Platform&);
};

// A handler that keeps to the data screen and draws what it changed.
template <void (*Handler)(State&, Platform&)>
KeyReaction Stay(State& st, Platform& pf) {
  Handler(st, pf);
  return KeyReaction::kNone;
}

// A handler that keeps to the data screen and says what is to be redrawn:
// done here, once, after it.
template <Redraw (*Handler)(State&, Platform&)>
KeyReaction Drawn(State& st, Platform& pf) {
  ApplyRedraw(st, pf, Handler(st, pf));
  return KeyReaction::kNone;
}

const KeyAction kKeyTable[] = {
    {kKeyUp, Drawn<KeyUp>},
    {kKeyLeft, Stay<MoveLeft>},
    {kKeyRight, Stay<MoveRight>},
    {kKeyDown, Drawn<KeyDown>},
    {kKeyIns, Stay<ToggleInsert>},
    {kKeyDel, Stay<DeleteChar>},
    {kKeyHome, Drawn<KeyHome>},
    {kKeyEnd, Drawn<KeyEnd>},
    {kKeyPgUp, Drawn<KeyPgUp>},
    {kKeyPgDn, Drawn<KeyPgDn>},
    {kKeyTab, Stay<TabKey>},
    {kKeyEnter, Stay<JumpRight>},
    {kKeyShiftTab, Stay<ShiftTabKey>},
    {kKeyBackspace, Stay<BackspaceKey>},
    {KeyF(1), Stay<HelpKey>},
    {KeyF(2), ExportKey},
    {KeyF(4), PopDownKey},
    {KeyF(5), Drawn<StartKey>},
    {KeyF(6), Drawn<StopRecord>},
    {KeyF(7), Drawn<DeleteOrArm>},
    {kKeyShiftF7, Drawn<PurgeRecords>},
    {KeyF(8), Drawn<NewLine>},
    {KeyF(9), ReportKey},
    {KeyF(10), OptionsKey},
    {kKeyAltF4, Drawn<ShellKey>},
};

bool IsSeparatorKey(const State& st, const std::string& key) {
  if (key.size() != 1) return false;
  int field = GetByte(st.sb, pos::kCurrentField);
  if (field < 1 || field > 9) return false;
  return static_cast<unsigned char>(key[0]) == FieldAttr(st, field, kFtSepChar);
}

}  // namespace

KeyReaction DataScreenKey(State& st, Platform& pf, const std::string& key) {
  if (key.empty() || key == kKeyEsc) return KeyReaction::kNone;
  if (IsPaste(key)) {
    PasteIntoField(st, pf, PastedText(key), PasteRefused(key));
    return KeyReaction::kNone;
  }
  if (IsSeparatorKey(st, key)) return Stay<SeparatorKey>(st, pf);
  for (const KeyAction& a : kKeyTable)
    if (a.key == key) return a.action(st, pf);
  TypeChar(st, pf, key);
  return KeyReaction::kNone;
}

void PlaceDataCursor(State& st, Platform& pf) {
  Locate(pf.screen, GetByte(st.sb, pos::kCursorRow), GetByte(st.sb, pos::kCursorCol), true);
  CursorShape(pf.screen, GetByte(st.sb, pos::kInsertMode), 7);
}

}  // namespace ks
